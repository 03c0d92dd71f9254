#include "report/report_pipeline.h"

#include "core/report_formats.h"
#include "report/directory_size_writer.h"
#include "report/file_report_writer.h"
#include "report/growth_writer.h"
#include "report/machine_report.h"
#include "scan/deletion_candidates_scan.h"
#include "scan/directory_size_scan.h"
#include "scan/file_listing_scan.h"
#include "scan/growth_scan.h"
#include "scan/large_files_scan.h"
#include "scan/ncdu_tree_scan.h"
#include "scan/time_range_scan.h"

namespace quillory {

namespace {

template <class Scan>
std::unique_ptr<ScanBase> MakeScan(ReportContext& context) {
    return std::make_unique<Scan>(context);
}

template <class Writer, class Scan>
WriteOutcome WriteText(ReportContext& context, const ScanBase& scan) {
    return Writer(context, static_cast<const Scan&>(scan)).Write();
}

// What each kind is made of here: the scanner that walks for it and the writer of
// its text forms (the forms programs read take the scan's records instead).
struct KindParts {
    ReportKind Kind;
    std::unique_ptr<ScanBase> (*Scan)(ReportContext&);
    WriteOutcome (*Write)(ReportContext&, const ScanBase&);
};

constexpr KindParts kKindParts[] = {
    {ReportKind::FileListing, MakeScan<FileListingScan>, WriteText<FileReportWriter, FileScan>},
    {ReportKind::DirectorySize, MakeScan<DirectorySizeScan>, WriteText<DirectorySizeWriter, DirectorySizeScan>},
    {ReportKind::LargeFiles, MakeScan<LargeFilesScan>, WriteText<FileReportWriter, FileScan>},
    {ReportKind::DeletionCandidates, MakeScan<DeletionCandidatesScan>, WriteText<FileReportWriter, FileScan>},
    {ReportKind::TimeRange, MakeScan<TimeRangeScan>, WriteText<FileReportWriter, FileScan>},
    {ReportKind::Growth, MakeScan<GrowthScan>, WriteText<GrowthWriter, GrowthScan>},
};

// A value outside the enumeration gets File Listing's parts, as its row elsewhere.
const KindParts& PartsOf(ReportKind kind) {
    for (const KindParts& parts : kKindParts)
        if (parts.Kind == kind) return parts;
    return kKindParts[0];
}

}  // namespace

std::unique_ptr<ScanBase> CreateScanner(ReportContext& context) {
    // An ncdu export lists every file, which no report kind keeps.
    if (context.Options.Common(context.Kind()).ReportFormat == ReportFormat::NcduExport &&
        FormatWrites(ReportFormat::NcduExport, context.Kind()))
        return std::make_unique<NcduTreeScan>(context);
    return PartsOf(context.Kind()).Scan(context);
}

WriteOutcome WriteReport(ReportContext& context, std::unique_ptr<ScanBase>& scanner, std::string* recordingProblem) {
    std::optional<WriteOutcome> machine = WriteMachineReport(context, *scanner);
    const WriteOutcome outcome = machine ? *machine : PartsOf(context.Kind()).Write(context, *scanner);
    if (outcome.Status == WriteStatus::Written && context.Control.TerminationSignal() == 0) {
        std::string problem = scanner->RecordHistory();
        if (recordingProblem) *recordingProblem = std::move(problem);
    }
    if (outcome.Status != WriteStatus::Declined) scanner.reset();
    return outcome;
}

ReportResult ProduceReport(ReportContext& context) {
    std::unique_ptr<ScanBase> scanner = CreateScanner(context);
    ReportResult result;
    result.UnreadableDirectories = scanner->GetUnreadableDirectories();
    result.Unreadable = scanner->GetUnreadable();
    result.HistoryProblem = scanner->GetHistoryProblem();
    if (auto* growth = dynamic_cast<const GrowthScan*>(scanner.get())) {
        result.GrewTooMuch = growth->GrewTooMuch();
        result.HistoryNeeded = true;
        result.FileSystemChange = growth->FileSystemChange();
    }
    std::string recordingProblem;
    result.Write = WriteReport(context, scanner, &recordingProblem);
    if (!recordingProblem.empty())
        result.HistoryProblem = result.HistoryProblem.empty() ? recordingProblem
                                                              : result.HistoryProblem + "; " + recordingProblem;
    return result;
}

}  // namespace quillory

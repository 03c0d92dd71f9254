#include "report/report_pipeline.h"

#include "core/report_formats.h"
#include "platform/termination.h"
#include "report/directory_size_writer.h"
#include "report/file_report_writer.h"
#include "report/fleet_writer.h"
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

std::unique_ptr<ScanBase> CreateScanner(ReportContext& context) {
    // An ncdu export lists every file, which no report kind keeps.
    if (context.Options.Common(context.Kind()).ReportFormat == ReportFormat::NcduExport &&
        FormatWrites(ReportFormat::NcduExport, context.Kind()))
        return std::make_unique<NcduTreeScan>(context);
    switch (context.Kind()) {
    case ReportKind::DirectorySize: return std::make_unique<DirectorySizeScan>(context);
    case ReportKind::LargeFiles: return std::make_unique<LargeFilesScan>(context);
    case ReportKind::DeletionCandidates: return std::make_unique<DeletionCandidatesScan>(context);
    case ReportKind::TimeRange: return std::make_unique<TimeRangeScan>(context);
    case ReportKind::Growth:
        if (WantsFleetSummary(context.Options.Growth)) return std::make_unique<FleetScan>(context);
        return std::make_unique<GrowthScan>(context);
    case ReportKind::FileListing: break;
    }
    return std::make_unique<FileListingScan>(context);
}

WriteOutcome WriteReport(ReportContext& context, std::unique_ptr<ScanBase>& scanner, std::string* recordingProblem) {
    WriteOutcome outcome;
    if (std::optional<WriteOutcome> machine = WriteMachineReport(context, *scanner)) {
        outcome = *machine;
    } else if (context.Kind() == ReportKind::DirectorySize) {
        outcome = DirectorySizeWriter(context, static_cast<const DirectorySizeScan&>(*scanner)).Write();
    } else if (const auto* fleet = dynamic_cast<const FleetScan*>(scanner.get())) {
        outcome = WriteFleetSummary(context, *fleet);
    } else if (context.Kind() == ReportKind::Growth) {
        outcome = GrowthWriter(context, static_cast<const GrowthScan&>(*scanner)).Write();
    } else {
        outcome = FileReportWriter(context, static_cast<const FileScan&>(*scanner)).Write();
    }
    if (outcome.Status == WriteStatus::Written && TerminationSignal() == 0) {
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
    if (auto* fleet = dynamic_cast<const FleetScan*>(scanner.get())) {
        result.HistoryNeeded = true;
        result.Grown = fleet->GrownTooMuch();
        result.GrewTooMuch = !result.Grown.empty();
    }
    std::string recordingProblem;
    result.Write = WriteReport(context, scanner, &recordingProblem);
    if (!recordingProblem.empty())
        result.HistoryProblem = result.HistoryProblem.empty() ? recordingProblem
                                                              : result.HistoryProblem + "; " + recordingProblem;
    return result;
}

}  // namespace quillory

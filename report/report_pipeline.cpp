#include "report/report_pipeline.h"

#include "platform/termination.h"
#include "report/directory_size_writer.h"
#include "report/file_report_writer.h"
#include "report/growth_writer.h"
#include "scan/deletion_candidates_scan.h"
#include "scan/directory_size_scan.h"
#include "scan/file_listing_scan.h"
#include "scan/growth_scan.h"
#include "scan/large_files_scan.h"
#include "scan/time_range_scan.h"

namespace quillory {

std::unique_ptr<ScanBase> CreateScanner(ReportContext& context) {
    switch (context.Kind()) {
    case ReportKind::DirectorySize: return std::make_unique<DirectorySizeScan>(context);
    case ReportKind::LargeFiles: return std::make_unique<LargeFilesScan>(context);
    case ReportKind::DeletionCandidates: return std::make_unique<DeletionCandidatesScan>(context);
    case ReportKind::TimeRange: return std::make_unique<TimeRangeScan>(context);
    case ReportKind::Growth: return std::make_unique<GrowthScan>(context);
    case ReportKind::FileListing: break;
    }
    return std::make_unique<FileListingScan>(context);
}

WriteOutcome WriteReport(ReportContext& context, std::unique_ptr<ScanBase>& scanner, std::string* recordingProblem) {
    WriteOutcome outcome;
    if (context.Kind() == ReportKind::DirectorySize) {
        outcome = DirectorySizeWriter(context, static_cast<const DirectorySizeScan&>(*scanner)).Write();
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
    std::string recordingProblem;
    result.Write = WriteReport(context, scanner, &recordingProblem);
    if (!recordingProblem.empty())
        result.HistoryProblem = result.HistoryProblem.empty() ? recordingProblem
                                                              : result.HistoryProblem + "; " + recordingProblem;
    return result;
}

}  // namespace quillory

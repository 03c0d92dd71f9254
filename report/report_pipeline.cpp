#include "report/report_pipeline.h"

#include "core/globals.h"
#include "report/directory_size_writer.h"
#include "report/file_report_writer.h"
#include "scan/deletion_candidates_scan.h"
#include "scan/directory_size_scan.h"
#include "scan/file_listing_scan.h"
#include "scan/large_files_scan.h"
#include "scan/time_range_scan.h"

namespace quillory {

std::unique_ptr<ScanBase> CreateScanner(ReportKind kind) {
    switch (kind) {
    case ReportKind::DirectorySize: return std::make_unique<DirectorySizeScan>();
    case ReportKind::LargeFiles: return std::make_unique<LargeFilesScan>();
    case ReportKind::DeletionCandidates: return std::make_unique<DeletionCandidatesScan>();
    case ReportKind::TimeRange: return std::make_unique<TimeRangeScan>();
    case ReportKind::FileListing: break;
    }
    return std::make_unique<FileListingScan>();
}

WriteOutcome WriteReport(ReportKind kind, std::unique_ptr<ScanBase>& scanner) {
    WriteOutcome outcome;
    if (kind == ReportKind::DirectorySize) {
        outcome = DirectorySizeWriter(static_cast<const DirectorySizeScan&>(*scanner)).Write();
    } else {
        outcome = FileReportWriter(kind, static_cast<const FileScan&>(*scanner)).Write();
    }
    if (outcome.Status != WriteStatus::Declined) scanner.reset();
    return outcome;
}

ReportResult ProduceReport() {
    ReportKind kind = Run().ReportKind;
    std::unique_ptr<ScanBase> scanner = CreateScanner(kind);
    ReportResult result;
    result.UnreadableDirectories = scanner->GetUnreadableDirectories();
    result.Unreadable = scanner->GetUnreadable();
    result.Write = WriteReport(kind, scanner);
    return result;
}

}  // namespace quillory

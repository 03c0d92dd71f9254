#include "core/report_options.h"

namespace quillory {

CommonReportOptions& ReportOptions::Common(ReportKind kind) {
    switch (kind) {
    case ReportKind::DirectorySize: return DirectorySize;
    case ReportKind::LargeFiles: return LargeFiles;
    case ReportKind::DeletionCandidates: return DeletionCandidates;
    case ReportKind::TimeRange: return TimeRange;
    case ReportKind::FileListing: break;
    }
    return FileListing;
}

void ReportOptions::SetBaseDirectoryOfAll(const std::string& dir) {
    FileListing.BaseDirectory = dir;
    DirectorySize.BaseDirectory = dir;
    LargeFiles.BaseDirectory = dir;
    DeletionCandidates.BaseDirectory = dir;
    TimeRange.BaseDirectory = dir;
}

const char* ReportTitle(ReportKind kind) {
    switch (kind) {
    case ReportKind::DirectorySize: return "Quillory Directory Size Report";
    case ReportKind::LargeFiles: return "Quillory Large Files Report";
    case ReportKind::DeletionCandidates: return "Quillory Deletion Candidates Report";
    case ReportKind::TimeRange: return "Quillory Time Range Report";
    case ReportKind::FileListing: break;
    }
    return "Quillory File Listing";
}

const char* BatchCode(ReportKind kind) {
    switch (kind) {
    case ReportKind::DirectorySize: return "DS";
    case ReportKind::LargeFiles: return "LF";
    case ReportKind::DeletionCandidates: return "DC";
    case ReportKind::TimeRange: return "TR";
    case ReportKind::FileListing: break;
    }
    return "FL";
}

}  // namespace quillory

#include "core/report_options.h"

#include "core/report_kinds.h"

namespace quillory {

CommonReportOptions& ReportOptions::Common(ReportKind kind) {
    switch (kind) {
    case ReportKind::DirectorySize: return DirectorySize;
    case ReportKind::LargeFiles: return LargeFiles;
    case ReportKind::DeletionCandidates: return DeletionCandidates;
    case ReportKind::TimeRange: return TimeRange;
    case ReportKind::Growth: return Growth;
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
    Growth.BaseDirectory = dir;
}

const char* ReportTitle(ReportKind kind) { return KindRow(kind).Title; }

const char* BatchCode(ReportKind kind) { return KindRow(kind).Code; }

}  // namespace quillory

/*
 * Answers each per-kind question through the kind table: a kind's options record, report title and
 * settings-file code all come from its row in kReportKinds.
 */
#include "core/report_options.h"

#include "core/report_kinds.h"

namespace quillory {

// A kind outside the enumeration falls back to KindRow's first row, so it gets the File Listing
// record.
CommonReportOptions& ReportOptions::Common(ReportKind kind) { return KindRow(kind).Options(*this); }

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

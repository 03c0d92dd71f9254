// One row per report kind: every text that names a kind, so that the places that
// show, read or write kinds look them up here instead of each switching on the kind.
#pragma once

#include <array>

#include "core/report_options.h"

namespace quillory {

struct ReportKindRow {
    ReportKind Kind;
    const char* Code;              // the settings file's ReportType value and key prefix
    const char* Name;              // "Large Files": profile section, file and dialog names
    const char* Title;             // first line of its reports
    const char* CancellationLine;  // the window's text after a very large report was declined
    const char* Prompt;            // status-bar prompt, then tooltip, of its new-report command
};

// In the order of File > New and the toolbar.
inline constexpr std::array<ReportKindRow, 6> kReportKinds{{
    {ReportKind::FileListing, "FL", "File Listing", "Quillory File Listing", "File Listing cancelled.",
     "Create a new file listing\nFile Listing"},
    {ReportKind::DirectorySize, "DS", "Directory Size", "Quillory Directory Size Report",
     "Directory Size Report cancelled.", "Create a new directory size report\nDirectory Size Report"},
    {ReportKind::LargeFiles, "LF", "Large Files", "Quillory Large Files Report", "Large Files Report cancelled.",
     "Create a new large files report\nLarge Files Report"},
    {ReportKind::DeletionCandidates, "DC", "Deletion Candidates", "Quillory Deletion Candidates Report",
     "Deletion Candidates Report cancelled.", "Create a new deletion candidates report\nDeletion Candidates Report"},
    {ReportKind::TimeRange, "TR", "Time Range", "Quillory Time Range Report", "Time Range Report cancelled.",
     "Create a new time range report\nTime Range Report"},
    {ReportKind::Growth, "GR", "Growth", "Quillory Growth Report", "Growth Report cancelled.",
     "Create a new growth report\nGrowth Report"},
}};

// The row of kind; a value outside the enumeration gets File Listing's, as everywhere
// such a stored value is read.
const ReportKindRow& KindRow(ReportKind kind);

}  // namespace quillory

// One row per report kind: every text that names a kind and the facts of it that
// the window and the writers share, so that the places that show, read or write
// kinds look them up here instead of each switching on the kind. The parts that make
// a report of a kind are rows of their own layers, keyed by the kind: its scanner,
// text writer, records, metrics and what a run needs of it
// (report/report_kind_parts.h), its options dialog (ui/dialogs/report_options_dlgs.cpp)
// and its glyph (ui/common/pictures.cpp); a seventh kind is a row in each and its
// own files.
#pragma once

#include <array>

#include "core/report_options.h"

namespace quillory {

// The kind's record of options in the whole set.
template <auto Record>
CommonReportOptions& RecordOf(ReportOptions& options) {
    return options.*Record;
}

struct ReportKindRow {
    ReportKind Kind;
    CommonReportOptions& (*Options)(ReportOptions&);
    const char* Code;              // the settings file's ReportType value and key prefix
    const char* Name;              // "Large Files": profile section, file and dialog names
    const char* Title;             // first line of its reports
    const char* CancellationLine;  // the window's text after a very large report was declined
    const char* Prompt;            // status-bar prompt, then tooltip, of its new-report command
    const char* Choice;            // Report Selection: the button,
    const char* ChoiceExplanation; // the text beside it
    const char* ChoiceHelp;        // and its What's This
    bool MapsSpace;                // its base's recorded scans can be shown as a space map
};

// In the order of File > New and the toolbar.
inline constexpr std::array<ReportKindRow, 6> kReportKinds{{
    {ReportKind::FileListing, RecordOf<&ReportOptions::FileListing>,
     "FL", "File Listing", "Quillory File Listing", "File Listing cancelled.",
     "Create a new file listing\nFile Listing", "File Listing",
     "<-- Generate a listing of files based on your specifications.",
     "Lists the files of a directory (and, if you like, its subdirectories) that match a file type you "
     "choose, with the columns you choose.", false},
    {ReportKind::DirectorySize, RecordOf<&ReportOptions::DirectorySize>,
     "DS", "Directory Size", "Quillory Directory Size Report",
     "Directory Size Report cancelled.", "Create a new directory size report\nDirectory Size Report",
     "Directory Size Report", "<-- Find out how much disk space each directory is occupying.",
     "Shows the space each directory takes, either one line per top-level directory with everything below "
     "it, or one line for every directory of the tree.", true},
    {ReportKind::LargeFiles, RecordOf<&ReportOptions::LargeFiles>,
     "LF", "Large Files", "Quillory Large Files Report", "Large Files Report cancelled.",
     "Create a new large files report\nLarge Files Report", "Large Files Report",
     "<-- List all files larger than a given size.",
     "Lists the files whose size is equal to or greater than a size you give.", false},
    {ReportKind::DeletionCandidates, RecordOf<&ReportOptions::DeletionCandidates>,
     "DC", "Deletion Candidates", "Quillory Deletion Candidates Report",
     "Deletion Candidates Report cancelled.", "Create a new deletion candidates report\nDeletion Candidates Report",
     "Deletion Candidates Report", "<-- Find out which files you may be able to delete.",
     "Lists temporary files, backups and other files that you may be able to delete.", false},
    {ReportKind::TimeRange, RecordOf<&ReportOptions::TimeRange>,
     "TR", "Time Range", "Quillory Time Range Report", "Time Range Report cancelled.",
     "Create a new time range report\nTime Range Report", "Time Range Report",
     "<-- List files within a given date/time range.",
     "Lists the files whose last-modified, last-accessed or creation time lies between two dates and times.", false},
    {ReportKind::Growth, RecordOf<&ReportOptions::Growth>,
     "GR", "Growth", "Quillory Growth Report", "Growth Report cancelled.",
     "Create a new growth report\nGrowth Report", "Growth Report",
     "<-- See what grew since the last scan, and who owns the space.",
     "Scans a directory, compares it with an earlier scan of it from the history and shows the directories, "
     "large files and owners whose space changed.", true},
}};

// The row of kind; a value outside the enumeration gets File Listing's, as everywhere
// such a stored value is read.
const ReportKindRow& KindRow(ReportKind kind);

}  // namespace quillory

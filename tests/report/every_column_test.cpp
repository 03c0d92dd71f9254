// Every column switched on, in both forms, for the file reports and for Directory
// Size: titles, underlines, cells and their order.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "report/text_format.h"
#include "support/report_harness.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::ExpectLines;
using testing::ReportHarness;
using testing::TempTree;
using testing::UtcTime;

// The file system sets birth times itself: the expected cell is read here.
std::string CreatedCell(const TextStyle& style, const std::string& path) {
    // When the call fails, or when the file system leaves STATX_BTIME out of stx_mask, the report
    // is expected to print the unknown-time cell.
    struct statx sx;
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
        return FormatFileTime(style, kUnknownFileTime);
    return FormatFileTime(style, FileTimeFromSeconds(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec));
}

// The report is expected to print the effective user's name, or "(deleted)" when that uid has no
// passwd entry.
std::string OwnerName() {
    const passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "(deleted)";
}

// The same template fills the file-listing and directory-size options because both use these
// member names. The leading "=" in Notes shows up in tab form as "'=audit".
template <typename Options>
void EveryColumn(Options& o) {
    o.OutputSequenceNo = o.OutputComputerName = o.OutputDateCreated = o.OutputDateModified = true;
    o.OutputDateAccessed = o.OutputSize = o.OutputCompressedSize = o.OutputCompressionRatio = true;
    o.OutputAttributes = o.OutputOwner = o.OutputName = true;
    o.Notes = "=audit";
}

// The lines of a report from its column-title line on, the header being tested elsewhere.
std::vector<std::string> FromTitles(std::vector<std::string> lines, const std::string& firstTitle) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(firstTitle, 0) == 0) return {lines.begin() + i, lines.end()};
    return lines;
}

// Mode 0444 shows as R next to the archive flag A. With compressed size equal to size, the ratio
// is 0%.
TEST(EveryColumn, FileReportInBothForms) {
    TempTree tree;
    tree.File("d/x.txt", 1234, UtcTime(2026, 12, 1, 9, 30), 0444)
        .Times("d/x.txt", UtcTime(2026, 12, 1, 9, 30), UtcTime(2026, 12, 2, 10, 45));
    ReportHarness harness;
    auto& o = harness.Options().FileListing;
    o.BaseDirectory = tree.Path("d");
    EveryColumn(o);
    o.ShowDirectories = true;
    harness.Options().General.DateFormat = DateFormat::YMD;
    const std::string created = CreatedCell(harness.Style(), tree.Path("d/x.txt"));
    const std::string owner = OwnerName();
    // The owner column is at least five wide to fit "OWNER": "ann" becomes "ann  " under five
    // dashes, and a longer name widens the column.
    const std::string ownerCell = LeftJustify(owner, std::max<size_t>(owner.size(), 5));
    const std::string ownerDashes(std::max<size_t>(owner.size(), 5), '-');
    ExpectLines({"SEQ  COMPUTER  CREATED           LAST MODIFIED     LAST ACCESSED      SIZE  COMP SIZE  COMP%  ATTRIB  " +
                     LeftJustify("OWNER", ownerCell.size()) + "  FILE NAME",
                 "---  --------  ----------------  ----------------  ----------------  -----  ---------  -----  ------  " +
                     ownerDashes + "  --------------------",
                 "",
                 tree.Path("d"),
                 "  1  PC1       " + created + "  2026/12/01 09:30  2026/12/02 10:45  1,234      1,234    0%      RA   " +
                     ownerCell + "  x.txt",
                 "---  --------  ----------------  ----------------  ----------------  -----  ---------  -----  ------  " +
                     ownerDashes + "  --------------------",
                 "",
                 "                     1,234 TOTAL SIZE",
                 "                     1,234 TOTAL SIZE (COMPRESSED)",
                 "                        0% OVERALL COMPRESSION RATIO",
                 "                         1 FILES",
                 "                         0 DIRECTORIES"},
                FromTitles(harness.Produce(ReportKind::FileListing), "SEQ"));

    // The same harness is produced again in tab form, with no totals lines. Cells follow a
    // different order than the regular columns: names and owner first, then sizes, then times,
    // then four flag cells where only R/O and Arc are filled.
    o.ReportFormat = ReportFormat::TabDelimited;
    ExpectLines({"Seq\tNotes\tComputer\tDirectory\tFile Name\tOwner\tSize\tCompressed Size\tComp Ratio\tCreated\t"
                 "Last Modified\tLast Accessed\tHid\tSys\tR/O\tArc",
                 "1\t'=audit\tPC1\t" + tree.Path("d") + "\tx.txt\t" + owner + "\t1,234\t1,234\t 0%\t" + created +
                     "\t2026/12/01 09:30\t2026/12/02 10:45\t\t\tR\tA"},
                harness.Produce(ReportKind::FileListing));
}

TEST(EveryColumn, DirectorySizeInBothForms) {
    TempTree tree;
    tree.File("d/x.txt", 1000, UtcTime(2026, 12, 1, 9, 30)).File("d/sub/y.txt", 3000, UtcTime(2026, 12, 1, 9, 30));
    // Access time ahead of the change time, so that listing the folder (relatime)
    // leaves it as it is.
    tree.Times("d/sub", UtcTime(2026, 12, 3, 8, 0), UtcTime(2030, 1, 2, 3, 4));
    ReportHarness harness;
    auto& o = harness.Options().DirectorySize;
    o.BaseDirectory = tree.Path("d");
    o.ReportType = DirectoryReportType::Detailed;
    EveryColumn(o);
    o.OutputFileCount = o.OutputPercentages = true;
    harness.Options().General.DateFormat = DateFormat::YMD;
    // The subdirectory's birth time is read because lines[2] (the base, whose times the test
    // doesn't fix) is skipped.
    const std::string created = CreatedCell(harness.Style(), tree.Path("d/sub"));
    const std::string owner = OwnerName();
    const std::string ownerCell = LeftJustify(owner, std::max<size_t>(owner.size(), 5));
    const std::string ownerDashes(std::max<size_t>(owner.size(), 5), '-');
    // The FILES and TOTAL SIZE cells each span their percent column, which gives the 14 and 19
    // dashes.
    const std::string dashes = "---  --------  ----------------  ----------------  ----------------  --------------  "
                               "-------------------  ---------------  -----  " + ownerDashes + "  --------------------";
    const std::vector<std::string> lines = FromTitles(harness.Produce(ReportKind::DirectorySize), "SEQ");
    // The title, the dashes and the base line come before the /sub line at index 3, so fewer lines
    // would make the slicing below invalid.
    ASSERT_GE(lines.size(), 5u);
    // The base directory's own line carries the times of the folder the test made.
    ExpectLines({"SEQ  COMPUTER  CREATED           LAST MODIFIED     LAST ACCESSED     FILES      (%)  "
                 "TOTAL SIZE      (%)  COMPRESSED SIZE  COMP%  " + LeftJustify("OWNER", ownerCell.size()) + "  DIRECTORY",
                 dashes},
                {lines[0], lines[1]});
    // /sub holds 1 of 2 files (50%) and 3,000 of 4,000 bytes (75%). The totals cover both
    // directories.
    ExpectLines({"  2  PC1       " + created + "  2026/12/03 08:00  2030/01/02 03:04      1   50.00%       "
                 "3,000   75.00%            3,000    0%   " + ownerCell + "  /sub",
                 dashes, "", "                     4,000 TOTAL SIZE", "                     4,000 TOTAL SIZE (COMPRESSED)",
                 "                        0% OVERALL COMPRESSION RATIO", "                         2 FILES",
                 "                         2 DIRECTORIES PROCESSED"},
                {lines.begin() + 3, lines.end()});

    // Tab form gives only a title line and one line per directory. tab[1] is the base, whose times
    // are not fixed, so only tab[2] is compared. The owner comes before the sizes here and the
    // file count comes last.
    o.ReportFormat = ReportFormat::TabDelimited;
    const std::vector<std::string> tab = harness.Produce(ReportKind::DirectorySize);
    ASSERT_EQ(tab.size(), 3u);
    EXPECT_EQ(tab[0], "Seq\tNotes\tComputer\tDirectory\tOwner\tTotal Size\tSize %\tCompressed Size\tComp Ratio\t"
                      "Created\tLast Modified\tLast Accessed\tFiles\tFiles %");
    EXPECT_EQ(tab[2], "2\t'=audit\tPC1\t" + tree.Path("d/sub") + "\t" + owner + "\t3,000\t 75.00%\t3,000\t 0%\t" + created +
                          "\t2026/12/03 08:00\t2030/01/02 03:04\t1\t 50.00%");
}

}  // namespace
}  // namespace quillory

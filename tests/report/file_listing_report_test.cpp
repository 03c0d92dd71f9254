// Whole File Listing reports compared line by line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "report/text_format.h"
#include "support/context_test.h"
#include "support/report_harness.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::Concat;
using testing::ExpectLines;
using testing::SharedHeader;
using testing::TempTree;
using testing::UtcTime;

// Two files under Temp, with big.dat made read-only (0444) so that its attribute cell shows R.
class FileListingReport : public testing::ReportTest<> {
protected:
    void SetUp() override {
        tree.Dir("Temp")
            .File("Temp/a.txt", 1234, UtcTime(2026, 12, 1, 9, 30))
            .File("Temp/big.dat", 123456, UtcTime(2026, 11, 30, 17, 5), 0444);
        base = tree.Path("Temp");
        Options().FileListing.BaseDirectory = base;
    }
    TempTree tree;
    std::string base;
};

// The size column is as wide as its widest cell, "123,456", and the total is 1,234 + 123,456 =
// 124,690.
TEST_F(FileListingReport, RegularFormWithDefaultColumns) {
    auto expected = Concat(SharedHeader("Quillory File Listing", base),
                           {"Search criteria.. All files (*.*)",
                            "Subdirectories... Not searched",
                            "Hidden files..... Not shown",
                            "System files..... Not shown",
                            "Directories...... Not shown",
                            "Sorted by........ Name in ascending order",
                            "",
                            "LAST MODIFIED        SIZE  ATTRIB  FILE NAME",
                            "----------------  -------  ------  --------------------",
                            "",
                            base,
                            "12/01/2026 09:30    1,234      A   a.txt",
                            "11/30/2026 17:05  123,456     RA   big.dat",
                            "----------------  -------  ------  --------------------",
                            "",
                            "                   124,690 TOTAL SIZE",
                            "                         2 FILES"});
    ExpectLines(expected, harness.Produce(ReportKind::FileListing));
}

// A second Produce on the same harness gives only the item lines, so the titles are written once
// per harness, not once per report.
TEST_F(FileListingReport, TabDelimitedWritesTitlesOnlyOncePerRun) {
    Options().FileListing.ReportFormat = ReportFormat::TabDelimited;
    std::vector<std::string> items = {base + "\ta.txt\t1,234\t12/01/2026 09:30\t\t\t\tA",
                                      base + "\tbig.dat\t123,456\t11/30/2026 17:05\t\t\tR\tA"};
    ExpectLines(Concat({"Directory\tFile Name\tSize\tLast Modified\tHid\tSys\tR/O\tArc"}, items),
                harness.Produce(ReportKind::FileListing));
    ExpectLines(items, harness.Produce(ReportKind::FileListing));
}

// With no matches the banner replaces the item lines and the size column shrinks to its title's
// width. The searched count of 2 is the two files visited in Temp.
TEST_F(FileListingReport, NoItemsBannerAndRunningTimes) {
    Options().FileListing.FileType = "Text files (*.log)";
    Options().General.ShowRunningTimes = true;
    auto expected = Concat(SharedHeader("Quillory File Listing", base),
                           {"Search criteria.. Text files (*.log)",
                            "Subdirectories... Not searched",
                            "Hidden files..... Not shown",
                            "System files..... Not shown",
                            "Directories...... Not shown",
                            "Sorted by........ Name in ascending order",
                            "",
                            "LAST MODIFIED     SIZE  ATTRIB  FILE NAME",
                            "----------------  ----  ------  --------------------",
                            "",
                            "***************************************************",
                            "* Found no files that met your selection criteria *",
                            "***************************************************",
                            "",
                            "----- Report Running Times -----",
                            "2 Files and Directories Searched",
                            "",
                            "Search Time: 00:00:00",
                            "  Sort Time: 00:00:00",
                            "Report Time: 00:00:00",
                            " Total Time: 00:00:00",
                            "--------------------------------"});
    ExpectLines(expected, harness.Produce(ReportKind::FileListing));
}

// .hidden is not shown by default, which leaves 3 files. Within each group the <DIR> line comes
// before the files even though it is smaller than big.dat under size-descending order. /sub's own
// files form a group of their own, and the sequence numbers continue across groups.
TEST_F(FileListingReport, GroupedBySubdirectoryWithDirectoriesAndEveryColumn) {
    tree.File("Temp/sub/z.log", 5, UtcTime(2026, 1, 2, 3, 4))
        .File("Temp/sub/.hidden", 7)
        .Times("Temp/sub", UtcTime(2026, 2, 3, 4, 5), UtcTime(2026, 2, 3, 4, 5));
    auto& o = Options().FileListing;
    o.IncludeSubdirectories = true;
    o.ShowDirectories = true;
    o.OutputSequenceNo = true;
    o.OutputDateModified = false;
    o.OutputAttributes = false;
    o.OutputCompressedSize = true;
    o.OutputCompressionRatio = true;
    o.SortBy = SortKey::Size;
    o.SortOrder = SortOrder::Descending;
    // A folder's size is the file system's own (4,096 on ext4, less on tmpfs).
    struct stat sub;
    ASSERT_EQ(stat(tree.Path("Temp/sub").c_str(), &sub), 0);
    const std::string subSize = FormatCount(CurrentStyle(), sub.st_size);
    auto lines = harness.Produce(ReportKind::FileListing);
    // Skips 12 lines so that the comparison starts at the "Sorted by" line.
    std::vector<std::string> body(lines.begin() + 12, lines.end());
    ExpectLines({"Sorted by........ Size in descending order",
                 "",
                 "SEQ     SIZE  COMP SIZE  COMP%  FILE NAME",
                 "---  -------  ---------  -----  --------------------",
                 "",
                 base,
                 "  1  " + RightJustify(subSize, 7) + "  " + RightJustify(subSize, 9) + "    0%   <DIR> sub",
                 "  2  123,456    123,456    0%   big.dat",
                 "  3    1,234      1,234    0%   a.txt",
                 "",
                 base + "/sub",
                 "  4        5          5    0%   z.log",
                 "---  -------  ---------  -----  --------------------",
                 "",
                 RightJustify(FormatCount(CurrentStyle(), 124695 + sub.st_size), 26) + " TOTAL SIZE",
                 RightJustify(FormatCount(CurrentStyle(), 124695 + sub.st_size), 26) + " TOTAL SIZE (COMPRESSED)",
                 "                        0% OVERALL COMPRESSION RATIO",
                 "                         3 FILES",
                 "                         1 DIRECTORIES"},
                body);
}

}  // namespace
}  // namespace quillory

// Whole Directory Size reports compared line by line.
#include <gtest/gtest.h>

#include "report/directory_size_writer.h"
#include "support/context_test.h"
#include "support/report_harness.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::Concat;
using testing::ExpectLines;
using testing::ReportHarness;
using testing::SharedHeader;
using testing::TempTree;

// count files adding up to exactly total bytes (sparse, so they take no room).
void Files(TempTree& tree, const std::string& dir, int count, uint64_t total) {
    // Every file but the last gets the quotient and the last takes the remainder, e.g. 120 files
    // for 3,456,789 bytes is 119 files of 28,806 and one of 28,875. count must be above zero.
    uint64_t each = total / count;
    for (int i = 0; i < count; ++i) {
        uint64_t size = i + 1 < count ? each : total - each * (count - 1);
        tree.File(dir + "/f" + std::to_string(i) + ".dat", size);
    }
}

// Each top-level subdirectory is one line counting its whole subtree, and the base's own files are
// shown as "/". Sum: 12,345 + 3,456,789 + 987,654,321 = 991,123,455 bytes in 3 + 120 + 1,204 =
// 1,327 files.
TEST(DirectorySizeReport, SummaryOfBaseAndTwoSubdirectories) {
    TempTree tree;
    Files(tree, "Data", 3, 12345);
    Files(tree, "Data/Docs", 120, 3456789);
    Files(tree, "Data/Music", 1204, 987654321);
    ReportHarness harness;
    const std::string base = tree.Path("Data");
    harness.Options().DirectorySize.BaseDirectory = base;
    auto expected = Concat(SharedHeader("Quillory Directory Size Report", base),
                           {"Report type...... High-level directory summary",
                            "Sorted by........ Name in ascending order",
                            "",
                            base,
                            "",
                            "FILES   TOTAL SIZE  DIRECTORY",
                            "-----  -----------  --------------------",
                            "    3       12,345  /",
                            "  120    3,456,789  /Docs",
                            "1,204  987,654,321  /Music",
                            "-----  -----------  --------------------",
                            "",
                            "               991,123,455 TOTAL SIZE",
                            "                     1,327 FILES",
                            "                         3 DIRECTORIES PROCESSED"});
    ExpectLines(expected, harness.Produce(ReportKind::DirectorySize));
}

// Tree with one directory per level: Base (100 bytes), A (200), B (300), C (400 + 1,000), so 2,000
// bytes in 5 files.
class DirectorySizeTree : public testing::ReportTest<> {
protected:
    void SetUp() override {
        tree.File("Base/top.txt", 100).File("Base/A/a.txt", 200).File("Base/A/B/b.txt", 300);
        tree.File("Base/A/B/C/c1.txt", 400).File("Base/A/B/C/c2.txt", 1000);
        Options().DirectorySize.BaseDirectory = tree.Path("Base");
    }
    // Skips the first 12 lines, which hold the shared header, the settings lines and the base
    // path. These tests expect the column titles to come next.
    std::vector<std::string> Body(ReportKind kind = ReportKind::DirectorySize) {
        auto lines = harness.Produce(kind);
        return {lines.begin() + 12, lines.end()};
    }
    TempTree tree;
};

// Detailed mode counts only each directory's own files. C has 2 of 5 files, which is 40%, and
// 1,400 of 2,000 bytes, which is 70%. Depth 0 prints "/" and depth 1 prints "/A"; from depth 2 on,
// a space and one dot per level replace the slash.
TEST_F(DirectorySizeTree, DetailedListsEveryDirectoryInPreOrderWithItsOwnFiles) {
    auto& o = Options().DirectorySize;
    o.ReportType = DirectoryReportType::Detailed;
    o.OutputPercentages = true;
    o.OutputSequenceNo = true;
    ExpectLines({"SEQ  FILES      (%)  TOTAL SIZE      (%)  DIRECTORY",
                 "---  --------------  -------------------  --------------------",
                 "  1      1   20.00%         100    5.00%  /",
                 "  2      1   20.00%         200   10.00%  /A",
                 "  3      1   20.00%         300   15.00%   ..B",
                 "  4      2   40.00%       1,400   70.00%   ...C",
                 "---  --------------  -------------------  --------------------",
                 "",
                 "                     2,000 TOTAL SIZE",
                 "                         5 FILES",
                 "                         4 DIRECTORIES PROCESSED"},
                Body());
}

// A's line folds in B and C: 200 + 300 + 400 + 1,000 = 1,900 bytes in 4 files. Only the base and A
// are counted as processed.
TEST_F(DirectorySizeTree, SummaryCountsWholeSubtreesIntoTopLevelItems) {
    Options().DirectorySize.OutputName = false;
    ExpectLines({"FILES  TOTAL SIZE",
                 "-----  ----------",
                 "    1         100",
                 "    4       1,900",
                 "-----  ----------",
                 "",
                 "                     2,000 TOTAL SIZE",
                 "                         5 FILES",
                 "                         2 DIRECTORIES PROCESSED"},
                Body());
}

// In tab form each directory's full path is written instead of the indented name, counts follow
// sizes, and the percent cells keep their padding ("  5.00%"). The order is fixed without sorting
// only because each level has a single directory.
TEST_F(DirectorySizeTree, TabDelimitedPutsSizesBeforeDatesAndCountLast) {
    auto& o = Options().DirectorySize;
    o.ReportFormat = ReportFormat::TabDelimited;
    o.ReportType = DirectoryReportType::Detailed;
    o.OutputPercentages = true;
    o.Notes = "weekly";
    o.SortBy = DirectorySortKey::NotSorted;
    const std::string base = tree.Path("Base");
    ExpectLines({"Notes\tDirectory\tTotal Size\tSize %\tFiles\tFiles %",
                 "weekly\t" + base + "\t100\t  5.00%\t1\t 20.00%",
                 "weekly\t" + base + "/A\t200\t 10.00%\t1\t 20.00%",
                 "weekly\t" + base + "/A/B\t300\t 15.00%\t1\t 20.00%",
                 "weekly\t" + base + "/A/B/C\t1,400\t 70.00%\t2\t 40.00%"},
                harness.Produce(ReportKind::DirectorySize));
}

// The sixth line from the end is the item line, followed by the dashes, a blank line and the three
// totals.
TEST(DirectorySizeReport, EmptyBaseStillListsItsOwnItem) {
    TempTree tree;
    tree.Dir("Empty");
    ReportHarness harness;
    harness.Options().DirectorySize.BaseDirectory = tree.Path("Empty");
    auto lines = harness.Produce(ReportKind::DirectorySize);
    EXPECT_EQ(lines.back(), "                         1 DIRECTORIES PROCESSED");
    EXPECT_EQ(lines[lines.size() - 6], "    0           0  /");
}

// Depth 2 gives " .." and depth 3 would give " ..."; the depth-35 case checks a long run of dots.
TEST(DirectorySizeIndent, DepthsPrintSlashOrDots) {
    struct Case {
        uint32_t depth;
        const char* name;
        const char* expected;
    } cases[] = {{0, "", "/"}, {1, "Windows", "/Windows"}, {2, "System", " ..System"}, {35, "deep", " " "..............................deep"}};
    for (const Case& c : cases) {
        EXPECT_EQ(DirectorySizeWriter::IndentedName(c.depth, c.name), c.expected) << c.depth;
    }
}

}  // namespace
}  // namespace quillory

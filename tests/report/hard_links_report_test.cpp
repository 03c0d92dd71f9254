// Files with several names (hard links): space counted once by default, at every
// name when asked; every name listed either way.
#include <gtest/gtest.h>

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

// Every file gets this modification time, so the Large Files listing shows a fixed date.
constexpr int64_t kTime = 1765000000;  // 2025/12/06 05:46:40 UTC

// Two names of one file in one folder; seven snapshot folders sharing one file,
// each with one file of its own; a name in the base whose other name lies outside.
class HardLinkTree : public testing::ReportTest<> {
protected:
    // Sizes: 1,000,000 for the pair, and 500,000 for the shared file under seven names. The
    // own.txt files take 100 × (day + 1) bytes, which is 100 through 700 and 2,800 in all.
    // inside.dat has 70,000 bytes and its other name outside the base.
    void SetUp() override {
        tree.File("Base/pair/a.dat", 1000000, kTime).HardLink("Base/pair/b.dat", "Base/pair/a.dat");
        tree.File("Base/snapshots/daily.0/shared.dat", 500000, kTime);
        for (int day = 0; day < 7; ++day) {
            const std::string folder = "Base/snapshots/daily." + std::to_string(day);
            // Day 0 creates the shared file and days 1 to 6 link to it, so the loop must begin at
            // day 0.
            if (day > 0) tree.HardLink(folder + "/shared.dat", "Base/snapshots/daily.0/shared.dat");
            tree.File(folder + "/own.txt", 100 * (day + 1), kTime);
        }
        // The outside file exists first, so the name in the base can be linked to it.
        tree.File("Outside/original.dat", 70000, kTime).HardLink("Base/inside.dat", "Outside/original.dat");
        base = tree.Path("Base");
        Options().SetBaseDirectoryOfAll(base);
    }
    TempTree tree;
    std::string base;
};

// Counted once, /snapshots is 500,000 + 2,800 = 502,800, and the total is 70,000 + 1,000,000 +
// 502,800 = 1,572,800. At each name, /snapshots is 7 × 500,000 + 2,800. FILES stays 17 (1 + 2 +
// 14) either way, because every name is counted. inside.dat stays 70,000 because only one of its
// names lies in the base.
TEST_F(HardLinkTree, DirectorySizeSummaryCountsEachFileOnceOrEveryName) {
    const struct {
        HardLinkCount count;
        const char* header;
        std::vector<std::string> body;
    } cases[] = {
        {HardLinkCount::Once,
         "Hard links....... Counted once",
         {"FILES  TOTAL SIZE  DIRECTORY",
          "-----  ----------  --------------------",
          "    1      70,000  /",
          "    2   1,000,000  /pair",
          "   14     502,800  /snapshots",
          "-----  ----------  --------------------",
          "",
          "                 1,572,800 TOTAL SIZE",
          "                        17 FILES",
          "                         3 DIRECTORIES PROCESSED"}},
        {HardLinkCount::Each,
         "Hard links....... Counted at each name",
         {"FILES  TOTAL SIZE  DIRECTORY",
          "-----  ----------  --------------------",
          "    1      70,000  /",
          "    2   2,000,000  /pair",
          "   14   3,502,800  /snapshots",
          "-----  ----------  --------------------",
          "",
          "                 5,572,800 TOTAL SIZE",
          "                        17 FILES",
          "                         3 DIRECTORIES PROCESSED"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        // The same fixture runs a fresh report for each choice, and SCOPED_TRACE labels any
        // failure with that case's header.
        Options().General.CountHardLinks = c.count;
        auto expected = Concat(SharedHeader("Quillory Directory Size Report", base),
                               {c.header, "Report type...... High-level directory summary",
                                "Sorted by........ Name in ascending order", "", base, ""});
        ExpectLines(Concat(expected, c.body), harness.Produce(ReportKind::DirectorySize));
    }
}

// The first of the seven snapshot folders the walk meets, in the order the file
// system lists them, carries the shared file; the others only their own.
TEST_F(HardLinkTree, DetailedSnapshotsCarryTheSharedFileAtTheFirstFolderMet) {
    Options().DirectorySize.ReportType = DirectoryReportType::Detailed;
    Options().DirectorySize.OutputName = true;
    const auto lines = harness.Produce(ReportKind::DirectorySize);
    // Finds the line ending with that folder's name and reports whether it holds "500,", the
    // shared file's 500,000 bytes. The comma keeps daily.4's own 500 bytes from matching.
    const auto carrying = [&](int day) {
        const std::string name = "..daily." + std::to_string(day);
        for (const std::string& line : lines)
            if (line.size() > name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0)
                return line.find("500,") != std::string::npos;
        // A missing line fails the test and counts as not carrying.
        ADD_FAILURE() << "no line for " << name;
        return false;
    };
    int carriers = 0;
    for (int day = 0; day < 7; ++day) carriers += carrying(day);
    EXPECT_EQ(carriers, 1);
    // The detailed total equals the summary's once-counted total.
    EXPECT_EQ(lines.end()[-3], "                 1,572,800 TOTAL SIZE");
}

// A list report shows every name with its size; only its total follows the choice.
TEST_F(HardLinkTree, LargeFilesListsEveryNameAndTotalsTheSpaceOnce) {
    // The text feeds the header and the byte count does the selecting. Only the two pair names
    // reach 1,000,000, since inside.dat and shared.dat are smaller.
    auto& o = Options().LargeFiles;
    o.FileSize = "1,000,000";
    o.FileSizeBytes = 1000000;
    o.IncludeSubdirectories = true;
    const struct {
        HardLinkCount count;
        const char* header;
        const char* total;
    } cases[] = {
        {HardLinkCount::Once, "Hard links....... Counted once", "                 1,000,000 TOTAL SIZE"},
        {HardLinkCount::Each, "Hard links....... Counted at each name", "                 2,000,000 TOTAL SIZE"},
    };
    // Both names are listed in each case, so FILES is 2; only the total changes, 1,000,000 against
    // 2,000,000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        Options().General.CountHardLinks = c.count;
        auto expected = Concat(SharedHeader("Quillory Large Files Report", base),
                               {c.header,
                                "Search criteria.. File size equal to or greater than 1,000,000",
                                "Subdirectories... Searched",
                                "Hidden files..... Not shown",
                                "System files..... Not shown",
                                "Sorted by........ Name in ascending order",
                                "",
                                "LAST MODIFIED          SIZE  ATTRIB  FILE NAME",
                                "----------------  ---------  ------  --------------------",
                                "",
                                base + "/pair",
                                "12/06/2025 05:46  1,000,000      A   a.dat",
                                "12/06/2025 05:46  1,000,000      A   b.dat",
                                "----------------  ---------  ------  --------------------",
                                "",
                                c.total,
                                "                         2 FILES"});
        ExpectLines(expected, harness.Produce(ReportKind::LargeFiles));
    }
}

// Without files of several names among those counted, the header is as it always was.
TEST_F(HardLinkTree, HeaderSaysNothingWhenNoCountedFileHasSeveralNames) {
    Options().FileListing.FileType = "Texts (*.txt)";
    Options().FileListing.BaseDirectory = tree.Path("Base/snapshots/daily.3");
    const auto lines = harness.Produce(ReportKind::FileListing);
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[7], "Search criteria.. Texts (*.txt)");
    EXPECT_EQ(lines.end()[-2], "                       400 TOTAL SIZE");
}

}  // namespace
}  // namespace quillory

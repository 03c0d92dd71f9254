// The header lines and totals of the Large Files, Deletion Candidates and Time
// Range reports, each in one whole report.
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

// Three files with set sizes and times under Data, with every report's base directory pointed
// there.
class FileKindsReport : public testing::ReportTest<> {
protected:
    void SetUp() override {
        tree.File("Data/big.iso", 7000000, UtcTime(2026, 12, 13, 12, 0))
            .File("Data/small.bak", 10, UtcTime(2026, 12, 1, 8, 0))
            .File("Data/old.tmp", 5000000, UtcTime(2026, 11, 2, 8, 0));
        base = tree.Path("Data");
        Options().SetBaseDirectoryOfAll(base);
    }
    TempTree tree;
    std::string base;
};

// FileSize is the text shown in the criteria line, and FileSizeBytes is set to the same amount.
// The limit is inclusive: old.tmp at exactly 5,000,000 is listed and small.bak is not. Sorted by
// size descending: 7,000,000 then 5,000,000, for a total of 12,000,000.
TEST_F(FileKindsReport, LargeFiles) {
    auto& o = Options().LargeFiles;
    o.FileSize = "5.000.000";
    o.FileSizeBytes = 5000000;
    o.IncludeSubdirectories = true;
    o.SortBy = SortKey::Size;
    o.SortOrder = SortOrder::Descending;
    auto expected = Concat(SharedHeader("Quillory Large Files Report", base),
                           {"Search criteria.. File size equal to or greater than 5.000.000",
                            "Subdirectories... Searched",
                            "Hidden files..... Not shown",
                            "System files..... Not shown",
                            "Sorted by........ Size in descending order",
                            "",
                            "LAST MODIFIED          SIZE  ATTRIB  FILE NAME",
                            "----------------  ---------  ------  --------------------",
                            "",
                            base,
                            "12/13/2026 12:00  7,000,000      A   big.iso",
                            "11/02/2026 08:00  5,000,000      A   old.tmp",
                            "----------------  ---------  ------  --------------------",
                            "",
                            "                12,000,000 TOTAL SIZE",
                            "                         2 FILES"});
    ExpectLines(expected, harness.Produce(ReportKind::LargeFiles));
}

TEST_F(FileKindsReport, DeletionCandidates) {
    auto& o = Options().DeletionCandidates;
    o.Gid = o.Fts = false;
    o.OutputAttributes = false;
    o.SortBy = SortKey::NotSorted;
    // The sort order is set outside the named values, and the header is still expected to read
    // "(Not sorted)" with no order word.
    o.SortOrder = static_cast<SortOrder>(5);
    auto lines = harness.Produce(ReportKind::DeletionCandidates);
    auto expected = Concat(SharedHeader("Quillory Deletion Candidates Report", base),
                           {"Search criteria.. *.tmp *.bak ~*.* *.zip",
                            "Subdirectories... Not searched",
                            "Sorted by........ (Not sorted)",
                            "",
                            "LAST MODIFIED          SIZE  FILE NAME",
                            "----------------  ---------  --------------------"});
    // Only the header part is compared, because the item lines come in walk order.
    ExpectLines(expected, std::vector<std::string>(lines.begin(), lines.begin() + expected.size()));
    // Walk order is the file system's: only the totals are fixed.
    ExpectLines({"----------------  ---------  --------------------", "", "                 5,000,010 TOTAL SIZE",
                 "                         2 FILES"},
                std::vector<std::string>(lines.end() - 4, lines.end()));
}

// Both ends of the range are inclusive: small.bak sits exactly on DateFrom and big.iso exactly on
// DateTo, while old.tmp (November 2) falls outside. Directories are shown, but there are none, so
// the count is 0.
TEST_F(FileKindsReport, TimeRange) {
    Options().General.DateFormat = DateFormat::YMD;
    auto& o = Options().TimeRange;
    o.DateFrom = UtcTime(2026, 12, 1, 8, 0);
    o.DateTo = UtcTime(2026, 12, 13, 12, 0);
    o.ShowDirectories = true;
    o.OutputSize = false;
    auto expected = Concat(SharedHeader("Quillory Time Range Report", base),
                           {"Search criteria.. Last Modified",
                            "                  between 2026/12/01 08:00",
                            "                      and 2026/12/13 12:00",
                            "Subdirectories... Not searched",
                            "Hidden files..... Not shown",
                            "System files..... Not shown",
                            "Directories...... Shown",
                            "Sorted by........ Name in ascending order",
                            "",
                            "LAST MODIFIED     ATTRIB  FILE NAME",
                            "----------------  ------  --------------------",
                            "",
                            base,
                            "2026/12/13 12:00      A   big.iso",
                            "2026/12/01 08:00      A   small.bak",
                            "----------------  ------  --------------------",
                            "",
                            "                         2 FILES",
                            "                         0 DIRECTORIES"});
    ExpectLines(expected, harness.Produce(ReportKind::TimeRange));
}

}  // namespace
}  // namespace quillory

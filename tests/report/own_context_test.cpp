// Reports of contexts of their own: two in one process, with different options and
// run facts, one after the other or at once, each as if it were alone.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "core/globals.h"
#include "report/report_pipeline.h"
#include "support/report_harness.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::Concat;
using testing::ExpectLines;
using testing::ReportHarness;
using testing::SharedHeader;
using testing::TempTree;
using testing::UtcTime;

// Three files with fixed modification times. The 7,000,000-byte and 5,000,000-byte files reach the
// five-million bound, and the 10-byte file reaches only the ten-byte bound.
class OwnContext : public ::testing::Test {
protected:
    void SetUp() override {
        tree.File("Data/big.iso", 7000000, UtcTime(2026, 12, 13, 12, 0))
            .File("Data/small.bak", 10, UtcTime(2026, 12, 1, 8, 0))
            .File("Data/old.tmp", 5000000, UtcTime(2026, 11, 2, 8, 0));
        base = tree.Path("Data");
        // Large files from five million bytes, largest first, in the US conventions.
        LargeFilesOptions& big = largest.Options.LargeFiles;
        big.BaseDirectory = base;
        // FileSize is the text shown in the header and FileSizeBytes is the number compared; both
        // are set here so that they agree.
        big.FileSize = "5,000,000";
        big.FileSizeBytes = 5000000;
        big.SortBy = SortKey::Size;
        big.SortOrder = SortOrder::Descending;
        // Every file from ten bytes by name, in the German ones (and days first).
        LargeFilesOptions& all = every.Options.LargeFiles;
        all.BaseDirectory = base;
        all.FileSize = "10";
        all.FileSizeBytes = 10;
        all.SortBy = SortKey::Name;
        all.SortOrder = SortOrder::Ascending;
        // Only every's run facts use a comma and a point. largest keeps the defaults, which give
        // 7,000,000 in its expected lines.
        every.Run.DecimalSeparator = ",";
        every.Run.ThousandsSeparator = ".";
    }

    // The total is 7,000,000 + 5,000,000 = 12,000,000; small.bak falls below the bound.
    std::vector<std::string> Largest() const {
        return Concat(SharedHeader("Quillory Large Files Report", base),
                      {"Search criteria.. File size equal to or greater than 5,000,000",
                       "Subdirectories... Not searched",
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
    }
    // Expects days first, so each test sets every's date format to DMY before producing. Ascending
    // by name orders big.iso, old.tmp, small.bak, and the total is 7,000,000 + 5,000,000 + 10 =
    // 12,000,010.
    std::vector<std::string> Every() const {
        return Concat(SharedHeader("Quillory Large Files Report", base),
                      {"Search criteria.. File size equal to or greater than 10",
                       "Subdirectories... Not searched",
                       "Hidden files..... Not shown",
                       "System files..... Not shown",
                       "Sorted by........ Name in ascending order",
                       "",
                       "LAST MODIFIED          SIZE  ATTRIB  FILE NAME",
                       "----------------  ---------  ------  --------------------",
                       "",
                       base,
                       "13/12/2026 12:00  7.000.000      A   big.iso",
                       "02/11/2026 08:00  5.000.000      A   old.tmp",
                       "01/12/2026 08:00         10      A   small.bak",
                       "----------------  ---------  ------  --------------------",
                       "",
                       "                12.000.010 TOTAL SIZE",
                       "                         3 FILES"});
    }

    TempTree tree;
    std::string base;
    // Each context owns its options, run facts and control. A harness made from a Context sees
    // changes made to it later, as the DMY setting in the tests shows.
    OwnedReportContext largest;
    OwnedReportContext every;
};

TEST_F(OwnContext, TwoReportsTakeTurnsWithoutTouchingEachOther) {
    ReportHarness first(largest.Context);
    ReportHarness second(every.Context);
    every.Options.General.DateFormat = DateFormat::DMY;
    // Two alternating rounds show that producing one report leaves nothing behind that changes the
    // other's next one.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectLines(Largest(), first.Produce(ReportKind::LargeFiles));
        ExpectLines(Every(), second.Produce(ReportKind::LargeFiles));
    }
    // Nor the process's own state.
    EXPECT_EQ(Options().LargeFiles.BaseDirectory, ReportOptions{}.LargeFiles.BaseDirectory);
    EXPECT_EQ(quillory::Run().ReportWorkFile, "");
}

// A harness made without a context starts from a fresh one, so that a test cannot see
// what another test's harness was told.
TEST_F(OwnContext, AHarnessMadeWithoutAContextHasAFreshOneOfItsOwn) {
    {
        ReportHarness first;
        // Copies largest's options into this harness's own context.
        first.Options().LargeFiles = largest.Options.LargeFiles;
        ExpectLines(Largest(), first.Produce(ReportKind::LargeFiles));
    }
    ReportHarness second;
    // A new harness starts from default options, not from what the first harness was given.
    EXPECT_EQ(second.Options().LargeFiles.BaseDirectory, ReportOptions{}.LargeFiles.BaseDirectory);
    EXPECT_EQ(second.Options().LargeFiles.FileSizeBytes, ReportOptions{}.LargeFiles.FileSizeBytes);
    EXPECT_EQ(Options().LargeFiles.BaseDirectory, ReportOptions{}.LargeFiles.BaseDirectory);
    EXPECT_EQ(quillory::Run().ReportWorkFile, "");
}

TEST_F(OwnContext, TwoReportsRunAtOnce) {
    ReportHarness first(largest.Context);
    ReportHarness second(every.Context);
    every.Options.General.DateFormat = DateFormat::DMY;
    // One vector per thread: the other thread fills only made[1] and this one only made[0], so no
    // vector is written by both.
    std::vector<std::vector<std::string>> made[2];
    std::thread other([&] {
        for (int i = 0; i < 20; ++i) made[1].push_back(second.Produce(ReportKind::LargeFiles));
    });
    for (int i = 0; i < 20; ++i) made[0].push_back(first.Produce(ReportKind::LargeFiles));
    // All 40 reports are checked only after the join.
    other.join();
    for (const auto& lines : made[0]) ExpectLines(Largest(), lines);
    for (const auto& lines : made[1]) ExpectLines(Every(), lines);
}

// A signal seen through one report's control stops that report alone.
TEST_F(OwnContext, ATerminationRequestStopsOnlyTheReportItReaches) {
    // The control keeps the address of this SIGTERM value, so the value lives for the whole test;
    // only largest's control reaches it.
    const std::atomic<int> terminated{SIGTERM};
    largest.Control.Termination = &terminated;
    ReportHarness second(every.Context);
    every.Options.General.DateFormat = DateFormat::DMY;
    ReportHarness first(largest.Context);
    largest.Run.ReportKind = ReportKind::LargeFiles;
    // ProduceReport runs largest's context directly, with the kind set on its run facts, and must
    // not end in Written.
    EXPECT_NE(ProduceReport(largest.Context).Write.Status, WriteStatus::Written);
    // every's report, whose control does not carry that value, is still complete.
    ExpectLines(Every(), second.Produce(ReportKind::LargeFiles));
}

}  // namespace
}  // namespace quillory

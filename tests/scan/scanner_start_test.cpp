// A scanner is made first and run when told: the window hands it its hooks in
// between, so making one must read nothing, and running it twice must not count twice.
#include <gtest/gtest.h>

#include <memory>

#include "core/report_context.h"
#include "core/report_kinds.h"
#include "report/report_kind_parts.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::TempTree;

TEST(ScannerStart, MakingOneReadsNothingAndItsScanRunsOnce) {
    TempTree tree, state;
    tree.File("a/one.bak", 1000).File("two.tmp", 20).File("three.txt", 300);
    for (const ReportKindRow& row : kReportKinds) {
        SCOPED_TRACE(row.Name);
        OwnedReportContext own;
        own.Options.SetBaseDirectoryOfAll(tree.Root());
        own.Options.General.HistoryFile = state.Path("history.db");
        own.Run.ReportKind = row.Kind;
        own.Control.Now = [] { return int64_t{1800000000}; };
        // What a scan resets and sets, at values no scan leaves.
        own.Control.EntriesSeen = 777;
        own.Statistics.SearchStartTime = 5;

        std::unique_ptr<ScanBase> scanner = PartsOf(row.Kind).MakeScanner(own.Context);
        EXPECT_EQ(own.Control.EntriesSeen.load(), 777u);
        EXPECT_EQ(own.Statistics.SearchStartTime, 5);
        EXPECT_EQ(scanner->GetFileSystemName(), "");

        scanner->Scan();
        const uint64_t seen = own.Control.EntriesSeen.load();
        const uint64_t total = scanner->GetTotalSize();
        EXPECT_TRUE(seen > 0 && seen < 777) << seen << ": counted afresh";
        EXPECT_EQ(own.Statistics.SearchStartTime, 1800000000);
        EXPECT_NE(scanner->GetFileSystemName(), "");

        own.Statistics.SearchStartTime = 5;
        scanner->Scan();
        EXPECT_EQ(own.Control.EntriesSeen.load(), seen);
        EXPECT_EQ(own.Statistics.SearchStartTime, 5);
        EXPECT_EQ(scanner->GetTotalSize(), total);
    }
}

}  // namespace
}  // namespace quillory

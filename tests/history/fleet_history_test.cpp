// The Fleet summary read from either store: the same report from a file and from a
// database that several hosts record into.
#include <gtest/gtest.h>

#include <memory>

#include "history/fleet_summary.h"
#include "history/history_fixture.h"
#include "support/context_test.h"
#include "support/fleet_fixture.h"
#include "support/report_harness.h"

namespace quillory {
namespace {

using testing::FreshHistory;
using testing::StoreKind;

class FleetOnStores : public testing::ReportTest<::testing::TestWithParam<StoreKind>> {
protected:
    void SetUp() override {
        history = std::make_unique<FreshHistory>(GetParam());
        HistoryStore store;
        ASSERT_EQ(history->Open(store), "");
        ASSERT_EQ(testing::RecordFleet(store), "");
        GeneralOptions& general = Options().General;
        general.HistoryFile = GetParam() == StoreKind::Sqlite ? history->Location() : "";
        general.HistoryDatabase = GetParam() == StoreKind::Postgres ? history->Location() : "";
        Options().Growth.BaseDirectory = "";
        Options().Growth.Hosts = "*";
    }

    std::unique_ptr<FreshHistory> history;
};

INSTANTIATE_TEST_SUITE_P(Sqlite, FleetOnStores, ::testing::Values(StoreKind::Sqlite), testing::StoreKindName);
INSTANTIATE_TEST_SUITE_P(Postgres, FleetOnStores, ::testing::Values(StoreKind::Postgres), testing::StoreKindName);

TEST_P(FleetOnStores, ReportsEveryHostAndBase) {
    const std::vector<std::string> header = {
        "Quillory Growth Report",
        "Monday, December 14, 2026  10:05",
        "Computer (OS).... PC1 (Linux Test 1 6.1)",
        "",
        "Fleet summary.... Every host",
        "Base directory... Every base",
        "History.......... " + history->Name(),
        "Directory walk... None: read from the history of scans",
        "Compared with.... The scan before the latest one of each host and base",
        "Top directories.. Up to 3 per base that grew most (whole subtree)",
        "",
    };
    testing::ExpectLines(testing::Concat(header, testing::FleetTable()), harness.Produce(ReportKind::Growth));
}

// A dozen hosts recording the same base in turns: each is compared with its own scan
// before, whatever order the hosts recorded in.
TEST_P(FleetOnStores, ManyHostsEachComparedWithItsOwnScanBefore) {
    HistoryStore store;
    ASSERT_EQ(history->Open(store), "");
    constexpr int kHosts = 12;
    for (int round = 0; round < 2; ++round)
        for (int h = kHosts - 1; h >= 0; --h) {
            RecordedScan scan = testing::MadeScan("/srv/many", 1800000000 + round * 86400 + h, 3);
            scan.Summary.Host = "node" + std::to_string(100 + h);
            // Each host's tree grows by its number of kilobytes in d2.
            if (round == 1) {
                scan.Directories[2].Size += 1000 * static_cast<uint64_t>(h);
                scan.Summary.Size += 1000 * static_cast<uint64_t>(h);
            }
            ASSERT_EQ(store.Record(scan), "");
        }
    FleetRequest request;
    request.Base = "/srv/many";
    std::vector<FleetEntry> entries;
    ASSERT_EQ(SummarizeFleet(store, request, entries), "");
    ASSERT_EQ(entries.size(), static_cast<size_t>(kHosts));
    for (int h = 0; h < kHosts; ++h) {
        const FleetEntry& entry = entries[h];
        SCOPED_TRACE(entry.Host);
        EXPECT_EQ(entry.Host, "node" + std::to_string(100 + h));
        ASSERT_TRUE(entry.Last && entry.Before && entry.Totals);
        EXPECT_EQ(entry.Last->Time - entry.Before->Time, 86400);
        EXPECT_EQ(entry.Totals->Change, 1000 * h);
        ASSERT_EQ(entry.TopDirectories.size(), h == 0 ? 0u : 1u);
        if (h > 0) {
            EXPECT_EQ(entry.TopDirectories[0].Path, "d2");
        }
    }
}

}  // namespace
}  // namespace quillory

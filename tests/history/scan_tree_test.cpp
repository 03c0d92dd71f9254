// A recorded scan read as a tree: subtree sizes summed from the per-directory rows,
// the earlier scan matched by path, and the history read back for the pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "history/history_fixture.h"
#include "history/history_store.h"
#include "history/scan_tree.h"

namespace quillory {
namespace {

using testing::FreshHistory;
using testing::StoreKind;

// Every scan built here has base "/srv" and host "h", so scans differ only by time and rows; each
// row gives a path, its file count and its own size first, the fields the cases below check.
RecordedScan ScanOf(const std::vector<RecordedDirectory>& dirs, int64_t time = 1000) {
    RecordedScan scan;
    scan.Summary.Base = "/srv";
    scan.Summary.Host = "h";
    scan.Summary.Time = time;
    scan.Directories = RecordedDirectories::FromPaths(dirs);
    return scan;
}

// Searches linearly and throws instead of returning a dummy, so a path missing from the tree fails
// the test with its name in the message.
const ScanTreeNode& NodeOf(const ScanTree& tree, const std::string& path) {
    for (const ScanTreeNode& node : tree.Nodes)
        if (node.Path == path) return node;
    throw std::runtime_error("no node " + path);
}

TEST(ScanTree, SumsSubtreesAndComparesWithTheEarlierScan) {
    // "b/orphan/x" has no recorded parent: it hangs below "b". Names are bytes.
    const std::string odd = std::string("we\xff\n", 4);
    // Worked sums: "a" is 100 + 1000 = 1100 over 2 + 3 = 5 files, and the base is 10 + 1100 + 0 +
    // 5 + 7 = 1122 over 8 files; the fourth column of "b/orphan/x" differs from its own size and
    // does not enter Size.
    const RecordedScan now = ScanOf({{"", 1, 10, 10},
                                     {"a", 2, 100, 100},
                                     {"a/deep", 3, 1000, 1000},
                                     {"b", 0, 0, 0},
                                     {"b/orphan/x", 1, 5, 8},
                                     {odd, 1, 7, 7}});
    // Earlier sizes are summed the same way, base 10 + 50 + 2000 + 9 = 2069; "gone" exists only in
    // this scan, so it adds to the earlier total but gets no node of its own.
    const RecordedScan then = ScanOf({{"", 1, 10, 10}, {"a", 1, 50, 50}, {"a/deep", 1, 2000, 2000}, {"gone", 1, 9, 9}}, 500);
    const ScanTree tree = BuildScanTree(now, &then);
    // Six rows give six nodes: no node is made for the unrecorded "b/orphan", and "gone" adds
    // none.
    ASSERT_EQ(tree.Nodes.size(), 6u);
    const struct {
        std::string Path;
        uint64_t Size, Files, OwnSize;
        bool InEarlier;
        uint64_t EarlierSize;
        std::string Parent;
    } cases[] = {
        {"", 1122, 8, 10, true, 2069, ""},
        {"a", 1100, 5, 100, true, 2050, ""},
        {"a/deep", 1000, 3, 1000, true, 2000, "a"},
        {"b", 5, 1, 0, false, 0, ""},
        {"b/orphan/x", 5, 1, 5, false, 0, "b"},
        {odd, 7, 1, 7, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        const ScanTreeNode& node = NodeOf(tree, c.Path);
        EXPECT_EQ(node.Size, c.Size);
        EXPECT_EQ(node.Files, c.Files);
        EXPECT_EQ(node.OwnSize, c.OwnSize);
        EXPECT_EQ(node.InEarlier, c.InEarlier);
        EXPECT_EQ(node.EarlierSize, c.EarlierSize);
        // The base's expected parent is "" too, so its Parent index must lead back to the base
        // itself.
        EXPECT_EQ(tree.Nodes[node.Parent].Path, c.Parent);
    }
    // Name is the last path component, even when the directory hangs below a more distant
    // ancestor.
    EXPECT_EQ(NodeOf(tree, "b/orphan/x").Name, "x");
    // The base's children, largest first.
    ASSERT_EQ(tree.ChildStart[1] - tree.ChildStart[0], 3u);
    EXPECT_EQ(tree.Nodes[tree.ChildList[0]].Path, "a");
    EXPECT_EQ(tree.Nodes[tree.ChildList[1]].Path, odd);
    EXPECT_EQ(tree.Nodes[tree.ChildList[2]].Path, "b");
}

TEST(ScanTree, KeepsTheLargestSizeWhenSubtreesAddUpPast64Bits) {
    // Each row alone fits in 64 bits, but max - 5 twice does not; the base's total is expected to
    // stop at the maximum instead of wrapping round to a small number.
    const uint64_t big = std::numeric_limits<uint64_t>::max() - 5;
    const ScanTree tree = BuildScanTree(ScanOf({{"a", 1, big, big}, {"b", 1, big, big}}), nullptr);
    // Nodes[0] is the base, built even though no "" row was recorded.
    EXPECT_EQ(tree.Nodes[0].Size, std::numeric_limits<uint64_t>::max());
    // With no earlier scan passed, no node can be InEarlier.
    EXPECT_FALSE(tree.Nodes[0].InEarlier);
}

// The pictures read a history file or a database alike.
class ScanTreeOnStores : public ::testing::TestWithParam<StoreKind> {};

TEST_P(ScanTreeOnStores, ReadsScansAndSeriesFromTheHistory) {
    const FreshHistory history(GetParam());
    // The flag picks a database place for Postgres and a file otherwise; both stores are then read
    // through the same calls.
    const HistoryPlace path{GetParam() == StoreKind::Postgres, history.Location()};
    HistoryStore store;
    ASSERT_EQ(history.Open(store), "");
    const std::vector<std::vector<RecordedDirectory>> steps = {
        {{"", 0, 1, 1}, {"x", 1, 100, 100}, {"y", 1, 100, 100}},
        {{"", 0, 1, 1}, {"x", 1, 150, 150}, {"y", 1, 90, 90}, {"x/z", 1, 5, 5}},
        {{"", 0, 1, 1}, {"x", 1, 400, 400}, {"w", 1, 30, 30}},
    };
    // Three scans at times 1000, 2000 and 3000; "y" is gone from the last one, while "x/z" and "w"
    // each appear in only one.
    for (size_t i = 0; i < steps.size(); ++i) ASSERT_EQ(store.Record(ScanOf(steps[i], 1000 * (i + 1))), "");
    store.Close();

    ScanTree tree;
    // With no time given, the latest scan (3000) is loaded and the one before it (2000) becomes
    // Earlier.
    ASSERT_EQ(LoadScanTree(path, "/srv", std::nullopt, tree), "");
    EXPECT_EQ(tree.Scan.Time, 3000);
    ASSERT_TRUE(tree.Earlier);
    EXPECT_EQ(tree.Earlier->Time, 2000);
    // "x" at time 2000 held 150 of its own plus 5 in "x/z": 155.
    EXPECT_EQ(NodeOf(tree, "x").EarlierSize, 155u);
    // An unknown base comes back as an error text naming the base and the history.
    EXPECT_EQ(LoadScanTree(path, "/elsewhere", std::nullopt, tree), "no recorded scan of /elsewhere in " + history.Name());
    std::vector<std::string> bases;
    ASSERT_EQ(ListRecordedBases(path, bases), "");
    EXPECT_EQ(bases, std::vector<std::string>{"/srv"});

    GrowthSeries series;
    // From time 0, the two top lines are "x" (100 to 400, +300) and "y" (100 to gone, -100), while
    // "w", seen only in the last scan with 30, is left out.
    ASSERT_EQ(LoadGrowthSeries(path, "/srv", 0, 2, series), "");
    ASSERT_EQ(series.Scans.size(), 3u);
    ASSERT_EQ(series.Top.size(), 2u);
    EXPECT_EQ(series.Top[0].Path, "x");
    EXPECT_EQ(series.Top[0].Change, 300);
    EXPECT_EQ(series.Top[1].Path, "y");
    EXPECT_EQ(series.Top[1].Change, -100);
    // Gone from the last scan: no point there, never a zero.
    EXPECT_EQ(series.Top[1].Sizes[1], std::optional<uint64_t>(90));
    EXPECT_FALSE(series.Top[1].Sizes[2]);
    // From 2000 on only two scans remain, and the change of "x" is measured from its subtree then:
    // 400 - 155 = 245.
    ASSERT_EQ(LoadGrowthSeries(path, "/srv", 2000, 10, series), "");
    EXPECT_EQ(series.Scans.size(), 2u);
    EXPECT_EQ(series.Top[0].Change, 245);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, ScanTreeOnStores, ::testing::Values(StoreKind::Sqlite), testing::StoreKindName);
INSTANTIATE_TEST_SUITE_P(Postgres, ScanTreeOnStores, ::testing::Values(StoreKind::Postgres), testing::StoreKindName);

TEST(ScanTree, UnreadableDirectoriesAreUnknownNeverNewOrZero) {
    // "locked" could not be read in the earlier scan and "open" cannot be read in the later one,
    // so each has a recorded size of zero that must not count.
    RecordedScan then = ScanOf({{"", 0, 1, 1}, {"locked", 0, 0, 0}, {"open", 1, 10, 10}}, 1000);
    then.Unreadable = {"locked"};
    RecordedScan now = ScanOf({{"", 0, 1, 1}, {"locked", 2, 500, 500}, {"open", 0, 0, 0}}, 2000);
    now.Unreadable = {"open"};
    const ScanTree tree = BuildScanTree(now, &then);
    // EarlierUnknown refers to the earlier scan and Unknown to the current one; a directory
    // readable in a scan is known there whatever the other scan says.
    EXPECT_TRUE(NodeOf(tree, "locked").EarlierUnknown);
    EXPECT_FALSE(NodeOf(tree, "locked").Unknown);
    EXPECT_TRUE(NodeOf(tree, "open").Unknown);
    EXPECT_FALSE(NodeOf(tree, "open").EarlierUnknown);

    // In the series an unreadable directory leaves a gap; another host's scans of a
    // tree of the same name are not drawn, and any spelling of the base finds it.
    const std::string path = ::testing::TempDir() + "/scan_tree_unknown.sqlite";
    // Removes any file left by an earlier run so the store starts with exactly these three scans.
    std::filesystem::remove(path);
    HistoryStore store;
    ASSERT_EQ(store.Open(path), "");
    ASSERT_EQ(store.Record(then), "");
    // Same base, different host, between the two times; its 999999 in "open" would fill the gap if
    // it were drawn.
    RecordedScan elsewhere = ScanOf({{"", 0, 1, 1}, {"open", 1, 999999, 999999}}, 1500);
    elsewhere.Summary.Host = "other";
    ASSERT_EQ(store.Record(elsewhere), "");
    ASSERT_EQ(store.Record(now), "");
    store.Close();
    GrowthSeries series;
    // The trailing slash in "/srv/" still finds the scans recorded as "/srv".
    ASSERT_EQ(LoadGrowthSeries(HistoryPlace{false, path}, "/srv/", 0, 10, series), "");
    // Two scans, not three: the other host's scan is left out.
    ASSERT_EQ(series.Scans.size(), 2u);
    for (const GrowthSeries::Line& line : series.Top) {
        SCOPED_TRACE(line.Path);
        ASSERT_EQ(line.Sizes.size(), 2u);
        // An unreadable directory has an empty slot in that scan, not a zero.
        if (line.Path == "locked") EXPECT_FALSE(line.Sizes[0]);
        if (line.Path == "open") EXPECT_FALSE(line.Sizes[1]);
    }
}

}  // namespace
}  // namespace quillory

// The order of items: directory groups, directories first, key and order, name tie-break.
#include <gtest/gtest.h>

#include "core/report_context.h"
#include "scan/directory_size_scan.h"
#include "scan/file_listing_scan.h"
#include "scan/sorting.h"
#include "scan/time_range_scan.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::TempTree;

std::vector<std::string> Order(const FileScan& scan) {
    std::vector<std::string> names;
    for (int64_t i = 0; i < scan.GetItemCount(); ++i) names.emplace_back(scan.GetItemName(i));
    return names;
}

TEST(CiCompare, FoldsAsciiLettersAndComparesBytesUnsigned) {
    EXPECT_EQ(CiCompare("ABC", "abc"), 0);
    EXPECT_LT(CiCompare("ab", "abc"), 0);
    EXPECT_GT(CiCompare("b", "A"), 0);
    EXPECT_LT(CiCompare("z", "\xc3\xa9"), 0);  // bytes above 0x7F sort after ASCII
    EXPECT_GT(CiCompare("a_b", "a-b"), 0);
}

TEST(CiCompare, AgreesWithAByteByByteFoldAcrossWordBoundaries) {
    // Bytes either side of A-Z and a-z, "/", control and high bytes; pairs that
    // share prefixes of every length up to past two words, then part.
    const std::string alphabet = std::string("aAzZ@[`{_-/0\x7f\x80\xc3\xda\xfa") + '\0';
    const auto reference = [](std::string_view a, std::string_view b) {
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            const int fa = FoldCase(static_cast<unsigned char>(a[i])), fb = FoldCase(static_cast<unsigned char>(b[i]));
            if (fa != fb) return fa < fb ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
    };
    const auto sign = [](int c) { return (c > 0) - (c < 0); };
    uint32_t state = 12345;
    const auto next = [&state] { return state = state * 1103515245u + 12345u, (state >> 16) & 0x7fff; };
    for (size_t shared = 0; shared <= 20; ++shared) {
        for (int round = 0; round < 200; ++round) {
            std::string a, b;
            for (size_t i = 0; i < shared; ++i) {
                const char c = alphabet[next() % alphabet.size()];
                a += c;
                // The same letter in the other case half of the time.
                b += (next() % 2 && c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
            }
            for (size_t i = next() % 10; i > 0; --i) a += alphabet[next() % alphabet.size()];
            for (size_t i = next() % 10; i > 0; --i) b += alphabet[next() % alphabet.size()];
            ASSERT_EQ(sign(CiCompare(a, b)), reference(a, b)) << ::testing::PrintToString(a) << " " << ::testing::PrintToString(b);
            ASSERT_EQ(sign(CiCompare(b, a)), reference(b, a));
        }
    }
}

class FileListingOrder : public ::testing::Test {
protected:
    void SetUp() override {
        tree.File("b.txt", 300, 3000).File("A.log", 100, 1000).File("c.dat", 300, 2000);
        tree.File("zdir/inner.txt", 50, 500).Times("zdir", 4000, 4000);
        tree.Dir("adir").Times("adir", 5000, 5000);
        auto& o = own.Options.FileListing;
        o.BaseDirectory = tree.Root();
        o.ShowDirectories = true;
        o.IncludeSubdirectories = true;
    }
    TempTree tree;
    OwnedReportContext own;
};

TEST_F(FileListingOrder, ByKeyWithinDirectoryGroupsDirectoriesFirst) {
    struct Case {
        SortKey key;
        SortOrder order;
        std::vector<std::string> expected;
    } cases[] = {
        {SortKey::Name, SortOrder::Ascending, {"adir", "zdir", "A.log", "b.txt", "c.dat", "inner.txt"}},
        {SortKey::Name, SortOrder::Descending, {"zdir", "adir", "c.dat", "b.txt", "A.log", "inner.txt"}},
        {SortKey::Type, SortOrder::Ascending, {"adir", "zdir", "c.dat", "A.log", "b.txt", "inner.txt"}},
        {SortKey::DateModified, SortOrder::Descending, {"adir", "zdir", "b.txt", "c.dat", "A.log", "inner.txt"}},
        // Equal sizes fall back to the name, A to Z, in both orders.
        {SortKey::Size, SortOrder::Descending, {"adir", "zdir", "b.txt", "c.dat", "A.log", "inner.txt"}},
        {SortKey::Size, SortOrder::Ascending, {"adir", "zdir", "A.log", "b.txt", "c.dat", "inner.txt"}},
    };
    for (const Case& c : cases) {
        own.Options.FileListing.SortBy = c.key;
        own.Options.FileListing.SortOrder = c.order;
        FileListingScan scan(own.Context);
        scan.Scan();
        auto order = Order(scan);
        // Directory sizes depend on the file system; they only have to come first.
        if (c.key == SortKey::Size && order[0] == "zdir") std::swap(order[0], order[1]);
        EXPECT_EQ(order, c.expected) << static_cast<int>(c.key) << "/" << static_cast<int>(c.order);
    }
}

TEST_F(FileListingOrder, WithoutGroupingDirectoriesStillLeadButDirectoriesMix) {
    own.Options.General.DontGroupByDirectory = true;
    FileListingScan scan(own.Context);
    scan.Scan();
    EXPECT_EQ(Order(scan), (std::vector<std::string>{"adir", "zdir", "A.log", "b.txt", "c.dat", "inner.txt"}));
}

TEST_F(FileListingOrder, NotSortedOrBadOrderKeepsWalkOrderDepthFirst) {
    for (auto [key, order] : {std::pair{SortKey::NotSorted, SortOrder::Ascending},
                              std::pair{SortKey::Name, static_cast<SortOrder>(2)}}) {
        own.Options.FileListing.SortBy = key;
        own.Options.FileListing.SortOrder = order;
        FileListingScan scan(own.Context);
        scan.Scan();
        auto names = Order(scan);
        auto zdir = std::find(names.begin(), names.end(), "zdir");
        ASSERT_NE(zdir, names.end());
        EXPECT_EQ(*(zdir + 1), "inner.txt") << "a directory's contents follow its own item";
    }
}

TEST(TimeRangeOrder, DatesInterleaveDirectoriesAndFiles) {
    TempTree tree;
    tree.File("early", 1, 1000).File("late", 1, 3000).Dir("middle").Times("middle", 2000, 2000);
    OwnedReportContext own;
    auto& o = own.Options.TimeRange;
    o.BaseDirectory = tree.Root();
    o.ShowDirectories = true;
    o.DateFrom = 0;
    o.DateTo = 10000;
    o.SortBy = SortKey::DateModified;
    TimeRangeScan byDate(own.Context);
    byDate.Scan();
    EXPECT_EQ(Order(byDate), (std::vector<std::string>{"early", "middle", "late"}));
    o.SortBy = SortKey::Name;
    TimeRangeScan byName(own.Context);
    byName.Scan();
    EXPECT_EQ(Order(byName), (std::vector<std::string>{"middle", "early", "late"}));
}

TEST(CiComparePaths, AgreesWithTheSpeltOutPathsForEveryPair) {
    // A tree in memory: node 0 is the base; names that part at a case, at a
    // prefix, at bytes below and above "/", and siblings equal but for case.
    struct Node {
        uint32_t parent;
        std::string name;
    };
    const std::vector<Node> nodes = {
        {0, ""},    {0, "a"},   {0, "A"},    {0, "a-b"},  {0, "ab"},    {1, "b"},      {1, "B"},
        {1, "b c"}, {5, "c"},   {6, "c"},    {6, "C.d"},  {3, "x"},     {4, "c"},      {8, "d"},
        {0, "\xc3\xa9"}, {14, "t"}, {0, "Z0"}, {9, "c-d"}, {2, "b"}, {18, "c"},      {0, "a\x7f"},
    };
    const auto parentOf = [&nodes](uint32_t n) { return nodes[n].parent; };
    const auto nameOf = [&nodes](uint32_t n) { return std::string_view(nodes[n].name); };
    const auto spelt = [&nodes](uint32_t n) {
        std::string path;
        for (; n != 0; n = nodes[n].parent) path = "/" + nodes[n].name + path;
        return path;
    };
    const auto sign = [](int c) { return (c > 0) - (c < 0); };
    for (uint32_t x = 0; x < nodes.size(); ++x) {
        for (uint32_t y = 0; y < nodes.size(); ++y) {
            EXPECT_EQ(sign(CiComparePaths(x, y, parentOf, nameOf)), sign(CiCompare(spelt(x), spelt(y))))
                << spelt(x) << " against " << spelt(y);
        }
    }
}

TEST(DirectorySizeOrder, WholePathsCompareAsText) {
    TempTree tree;
    tree.Dir("a/b").Dir("a-b").Dir("a.c");
    OwnedReportContext own;
    auto& o = own.Options.DirectorySize;
    o.BaseDirectory = tree.Root();
    o.ReportType = DirectoryReportType::Detailed;
    DirectorySizeScan scan(own.Context);
    scan.Scan();
    std::vector<std::string> names;
    for (int64_t i = 0; i < scan.GetItemCount(); ++i) names.emplace_back(scan.GetItemName(i));
    // "-" and "." sort below "/", so a-b and a.c come between a and a/b.
    EXPECT_EQ(names, (std::vector<std::string>{"", "a", "a-b", "a.c", "b"}));
}

TEST(FileListingGroups, DirectoryGroupsFollowTheirTexts) {
    TempTree tree;
    for (const char* file : {"a/b/f", "a/b-c/f", "a-b/f", "a.c/d/f", "A0/f", "ab/c/d/f", "\xc3\xa9/f", "Z/f", "f"})
        tree.File(file, 1, 1000);
    OwnedReportContext own;
    auto& o = own.Options.FileListing;
    o.BaseDirectory = tree.Root();
    o.IncludeSubdirectories = true;
    o.SortBy = SortKey::Name;
    o.SortOrder = SortOrder::Ascending;
    FileListingScan scan(own.Context);
    scan.Scan();
    ASSERT_EQ(scan.GetItemCount(), 9);
    std::string before = scan.GetItemDirectory(0);
    for (int64_t i = 1; i < scan.GetItemCount(); ++i) {
        const std::string directory = scan.GetItemDirectory(i);  // one text is kept at a time
        EXPECT_LE(CiCompare(before, directory), 0) << before << " before " << directory;
        before = directory;
    }
}

TEST(DirectorySizeOrder, PathsSortAsTheirTextsDoAtEveryDepth) {
    // Names that part at "/", at a case, at a prefix, and above 0x7F, some levels down.
    TempTree tree;
    for (const char* dir : {"a/b/c", "a/b-c/d", "a/B/e", "a/b c", "a/bc/x", "a-b/c", "A-b", "ab/c/d/e",
                            "ab/c-d", "ab/C.d/f", "Ab0", "\xc3\xa9t\xc3\xa9/a", "z/a", "Z0/b", "a/b/c/d/e/f"})
        tree.Dir(dir);
    OwnedReportContext own;
    auto& o = own.Options.DirectorySize;
    o.BaseDirectory = tree.Root();
    o.ReportType = DirectoryReportType::Detailed;
    DirectorySizeScan scan(own.Context);
    scan.Scan();
    ASSERT_EQ(scan.GetItemCount(), 31);
    for (int64_t i = 1; i < scan.GetItemCount(); ++i)
        EXPECT_LE(CiCompare(scan.GetItemPath(i - 1), scan.GetItemPath(i)), 0)
            << scan.GetItemPath(i - 1) << " before " << scan.GetItemPath(i);
}

}  // namespace
}  // namespace quillory

// The order of items: directory groups, directories first, key and order, name tie-break.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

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

TEST(FoldedPrefix, FoldsEveryByteInEveryPlaceAsTheByteByByteFold) {
    // Texts long enough for a whole word at `from` and shorter, each byte value in
    // each place, beside letters of both cases.
    const auto reference = [](std::string_view text, size_t from) {
        uint64_t prefix = 0;
        for (size_t i = from; i < from + 8; ++i)
            prefix = prefix << 8 | (i < text.size() ? FoldCase(static_cast<unsigned char>(text[i])) : 0);
        return prefix;
    };
    for (size_t length = 0; length <= 17; ++length) {
        for (size_t from : {size_t(0), size_t(8)}) {
            for (size_t place = 0; place < length; ++place) {
                std::string text;
                for (size_t i = 0; i < length; ++i) text += "aZ"[i % 2];
                for (int byte = 1; byte < 256; ++byte) {
                    text[place] = static_cast<char>(byte);
                    ASSERT_EQ(FoldedPrefix(text, from), reference(text, from)) << length << " " << from << " " << place << " " << byte;
                }
            }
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

TEST(FileListingGroups, EveryItemInPathThenNameOrderAndTiesInWalkOrder) {
    // Directories whose paths order otherwise than their walk (a-b between a and
    // a/x), a case twin of a directory (its items join the twin's group), and
    // names equal but for case, which keep the order the walk met them in.
    TempTree tree;
    const std::vector<std::string> dirs = {"a", "a/x", "a/x/y", "a-b", "a.c", "a0", "B", "b/c", "A/q", "z"};
    for (const std::string& d : dirs) tree.File(d + "/m", 1, 1000).File(d + "/K", 2, 1000).File(d + "/a.z", 3, 1000);
    tree.File("a/same", 1, 1000).File("A/SAME", 1, 1000).File("a0/twin", 1, 1000).File("a0/TWIN", 1, 1000);
    tree.File("top", 1, 1000);
    OwnedReportContext own;
    auto& o = own.Options.FileListing;
    o.BaseDirectory = tree.Root();
    o.IncludeSubdirectories = true;
    o.SortBy = SortKey::NotSorted;
    struct Item {
        std::string dir, name;
    };
    const auto items = [](const FileScan& scan) {
        std::vector<Item> out;
        for (int64_t i = 0; i < scan.GetItemCount(); ++i)
            out.push_back({scan.GetItemDirectory(i), std::string(scan.GetItemName(i))});
        return out;
    };
    FileListingScan walked(own.Context);
    walked.Scan();
    std::vector<Item> expected = items(walked);
    ASSERT_EQ(expected.size(), dirs.size() * 3 + 5);
    std::stable_sort(expected.begin(), expected.end(), [](const Item& x, const Item& y) {
        const int c = CiCompare(x.dir, y.dir);
        return c != 0 ? c < 0 : CiCompare(x.name, y.name) < 0;
    });
    for (SortOrder order : {SortOrder::Ascending, SortOrder::Descending}) {
        o.SortBy = SortKey::Name;
        o.SortOrder = order;
        FileListingScan sorted(own.Context);
        sorted.Scan();
        const std::vector<Item> got = items(sorted);
        ASSERT_EQ(got.size(), expected.size());
        std::vector<Item> want = expected;
        if (order == SortOrder::Descending) {
            // Names run Z to A within each group; ties still in walk order.
            for (auto first = want.begin(); first != want.end();) {
                auto last = std::find_if(first, want.end(), [&](const Item& i) { return CiCompare(i.dir, first->dir) != 0; });
                std::stable_sort(first, last, [](const Item& x, const Item& y) { return CiCompare(x.name, y.name) > 0; });
                first = last;
            }
        }
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i].dir + "|" + got[i].name, want[i].dir + "|" + want[i].name) << "at " << i;
    }
}

// The order the rules give, from each item's own facts: its directory's text
// (when grouped), directories first, the key in the order asked, the name A to Z
// for every other key, and items equal in all of these in the order walked.
std::vector<std::string> RuleOrder(const FileScan& walked, SortKey key, SortOrder order, bool grouped) {
    struct Item {
        std::string dir, name, ext, owner;
        bool isDirectory;
        uint64_t size;
        FileTime times[3];
    };
    std::vector<Item> items;
    for (int64_t i = 0; i < walked.GetItemCount(); ++i) {
        const FileItem f = walked.Item(i);
        items.push_back({walked.GetItemDirectory(i), std::string(walked.GetItemName(i)),
                         std::string(walked.GetItemExtension(i)), walked.GetItemOwner(i), f.Has(FileItem::kDirectory),
                         walked.GetItemSize(i), {f.DateModified, f.DateCreated, f.DateAccessed}});
    }
    const auto sign = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    const auto keyCompare = [&](const Item& x, const Item& y) {
        switch (key) {
        case SortKey::Name: return CiCompare(x.name, y.name);
        case SortKey::Type: return CiCompare(x.ext, y.ext);
        case SortKey::DateModified: return sign(x.times[0], y.times[0]);
        case SortKey::Size: return sign(x.size, y.size);
        case SortKey::DateCreated: return sign(x.times[1], y.times[1]);
        case SortKey::DateAccessed: return sign(x.times[2], y.times[2]);
        case SortKey::Owner: return CiCompare(x.owner, y.owner);
        case SortKey::NotSorted: break;
        }
        return 0;
    };
    std::stable_sort(items.begin(), items.end(), [&](const Item& x, const Item& y) {
        if (int c = grouped ? CiCompare(x.dir, y.dir) : 0; c != 0) return c < 0;
        if (x.isDirectory != y.isDirectory) return x.isDirectory;
        if (int c = order == SortOrder::Descending ? keyCompare(y, x) : keyCompare(x, y); c != 0) return c < 0;
        return key != SortKey::Name && CiCompare(x.name, y.name) < 0;
    });
    std::vector<std::string> names;
    for (const Item& i : items) names.push_back(i.dir + "|" + i.name);
    return names;
}

std::vector<std::string> PlacedOrder(const FileScan& scan) {
    std::vector<std::string> names;
    for (int64_t i = 0; i < scan.GetItemCount(); ++i) names.push_back(scan.GetItemDirectory(i) + "|" + std::string(scan.GetItemName(i)));
    return names;
}

TEST(FileListingKeys, EveryKeyFollowsTheRulesWhereNamesShareLongBeginnings) {
    // Names alike in their first eight or sixteen bytes but for case, names that
    // begin others, case twins, extensions of eight bytes and more, bytes above
    // 0x7F; sizes and times that tie, so the name and then the walk decide.
    TempTree tree;
    const char* names[] = {"report_2026_summary_A.txt", "REPORT_2026_summary_b.txt", "report_2026_summarY.txt",
                           "report_2026_summary", "abcdefgh", "abcdefghi", "abcdefg", "ABCDEFGH", "x.longextension",
                           "y.LONGEXTENSION", "z.longextensioN2", "w.longext", "v.longexu", "a.txt", "B.TXT", "c.Txt",
                           "\xc3\xa9t\xc3\xa9", "zeta", "Zeta", "_", "0",
                           // Alike past thirty-two bytes, one the beginning of the others.
                           "a_very_long_common_beginning_of_names_1", "A_VERY_LONG_COMMON_BEGINNING_OF_NAMES_1",
                           "a_very_long_common_beginning_of_names_", "a_very_long_common_beginning_of_names_0z",
                           "a_very_long_common_beginning_of_nameS_0Y"};
    int n = 0;
    for (const char* name : names) {
        for (const char* dir : {"", "Sub_directory_with_long_name/", "sub_directory_with_long_namE2/"}) {
            const std::string path = std::string(dir) + name;
            tree.File(path, (n % 3) * 100, 1700000000 + (n % 4) * 60);
            tree.Times(path, 1700000000 + (n % 4) * 60, 1710000000 + (n % 2) * 60);
            // Owners differ where the tests may give files away.
            if (geteuid() == 0) {
                const uid_t owners[] = {0, 1, 2, 65534};
                EXPECT_EQ(lchown((tree.Root() + "/" + path).c_str(), owners[n % 4], 0), 0);
            }
            ++n;
        }
    }
    // A folder of hundreds of alike names in a few stems, two directories among them.
    for (int i = 0; i < 640; ++i) {
        static const char* stems[] = {"photo_2024_", "PHOTO_2024_", "photo_2024", "ph\xc3\xb6to_",
                                      "photo_2024_0000_long_tail_"};
        const std::string path = "many_alike/" + std::string(stems[i % 5]) + std::to_string(i / 5 * 37 % 257) +
                                 (i % 3 == 0 ? ".jpg" : "");
        tree.File(path, (i % 4) * 10, 1700000000 + (i % 6) * 60);
        if (geteuid() == 0) EXPECT_EQ(lchown((tree.Root() + "/" + path).c_str(), i % 3, 0), 0);
    }
    tree.Dir("many_alike/Photo_2024_dir").Dir("many_alike/photo_2024_dir0");
    // Reading a directory moves its access time unless that lies ahead of now.
    const int64_t ahead = time(nullptr) + 2 * 86400;
    tree.Times("Sub_directory_with_long_name", 1700000000, ahead).Times("sub_directory_with_long_namE2", 1700000000, ahead + 60);
    tree.Times("many_alike", 1700000000, ahead + 120).Times("many_alike/Photo_2024_dir", 1700000000, ahead + 60);
    tree.Times("many_alike/photo_2024_dir0", 1700000000, ahead + 60);
    OwnedReportContext own;
    auto& o = own.Options.FileListing;
    o.BaseDirectory = tree.Root();
    o.IncludeSubdirectories = true;
    o.ShowDirectories = true;
    o.OutputDateCreated = o.OutputDateAccessed = o.OutputOwner = true;
    o.SortBy = SortKey::NotSorted;
    FileListingScan walked(own.Context);
    walked.Scan();
    ASSERT_EQ(walked.GetItemCount(), std::size(names) * 3 + 2 + 1 + 640 + 2);
    for (bool grouped : {true, false}) {
        own.Options.General.DontGroupByDirectory = !grouped;
        for (SortKey key : {SortKey::Name, SortKey::Type, SortKey::DateModified, SortKey::Size, SortKey::DateCreated,
                            SortKey::DateAccessed, SortKey::Owner}) {
            for (SortOrder order : {SortOrder::Ascending, SortOrder::Descending}) {
                o.SortBy = key;
                o.SortOrder = order;
                FileListingScan sorted(own.Context);
                sorted.Scan();
                EXPECT_EQ(PlacedOrder(sorted), RuleOrder(walked, key, order, grouped))
                    << "key " << static_cast<int>(key) << ", order " << static_cast<int>(order) << ", grouped " << grouped;
            }
        }
    }
}

TEST(FileListingKeys, AFolderOfVeryManyFilesFollowsTheRulesToo) {
    // A folder of more than some tens of thousands of items, most of the report, is
    // sorted in place rather than by keys: the same order either way.
    TempTree tree;
    const int files = 70000;
    for (int i = 0; i < files; ++i) {
        // Three stems that share their first eight bytes, in both cases.
        static const char* stems[] = {"document_", "DOCUMENT_", "documents"};
        const std::string path = tree.Root() + "/" + stems[i % 3] + std::to_string((i * 7919) % files);
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << path;
        if (i % 5 == 0) ASSERT_EQ(ftruncate(fd, i % 11), 0);
        close(fd);
    }
    OwnedReportContext own;
    auto& o = own.Options.FileListing;
    o.BaseDirectory = tree.Root();
    o.SortBy = SortKey::NotSorted;
    FileListingScan walked(own.Context);
    walked.Scan();
    ASSERT_EQ(walked.GetItemCount(), files);
    for (auto [key, order] : {std::pair{SortKey::Name, SortOrder::Descending}, std::pair{SortKey::Size, SortOrder::Ascending}}) {
        o.SortBy = key;
        o.SortOrder = order;
        FileListingScan sorted(own.Context);
        sorted.Scan();
        EXPECT_EQ(PlacedOrder(sorted), RuleOrder(walked, key, order, true)) << static_cast<int>(key);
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

// Node 0 is the base; every other node's parent comes before it.
struct PathNode {
    uint32_t parent;
    std::string name;
};

// Checks VisitInPathOrder against the paths spelt out and compared as text, for
// every pair: ranks in the same order, equal ranks for equal texts, ranks without
// gaps, and nodes of one rank in index order.
void ExpectPathOrderAgreesWithText(const std::vector<PathNode>& nodes) {
    const auto spelt = [&nodes](uint32_t n) {
        std::string path;
        for (; n != 0; n = nodes[n].parent) path = "/" + nodes[n].name + path;
        return path;
    };
    std::vector<uint32_t> rank(nodes.size(), UINT32_MAX), visited;
    VisitInPathOrder(
        nodes.size(), [&nodes](uint32_t n) { return nodes[n].parent; },
        [&nodes](uint32_t n) { return std::string_view(nodes[n].name); },
        [&](uint32_t n, uint32_t r) {
            ASSERT_EQ(rank[n], UINT32_MAX) << "visited twice: " << spelt(n);
            ASSERT_TRUE(visited.empty() || r == rank[visited.back()] || r == rank[visited.back()] + 1);
            if (!visited.empty() && r == rank[visited.back()]) {
                EXPECT_LT(visited.back(), n);
            }
            rank[n] = r;
            visited.push_back(n);
        });
    ASSERT_EQ(visited.size(), nodes.size());
    EXPECT_EQ(rank[0], 0u);
    const auto sign = [](long long c) { return (c > 0) - (c < 0); };
    for (uint32_t x = 0; x < nodes.size(); ++x) {
        for (uint32_t y = 0; y < nodes.size(); ++y) {
            ASSERT_EQ(sign(static_cast<long long>(rank[x]) - rank[y]), sign(CiCompare(spelt(x), spelt(y))))
                << spelt(x) << " against " << spelt(y);
        }
    }
}

TEST(PathOrder, AgreesWithTheSpeltOutPathsForEveryPair) {
    // Names that part at a case, at a prefix, at bytes below and above "/", and
    // siblings equal but for case whose children interleave.
    ExpectPathOrderAgreesWithText({
        {0, ""},    {0, "a"},   {0, "A"},    {0, "a-b"},  {0, "ab"},    {1, "b"},      {1, "B"},
        {1, "b c"}, {5, "c"},   {6, "c"},    {6, "C.d"},  {3, "x"},     {4, "c"},      {8, "d"},
        {0, "\xc3\xa9"}, {14, "t"}, {0, "Z0"}, {9, "c-d"}, {2, "b"}, {18, "c"},      {0, "a\x7f"},
        {2, "a.b"}, {1, "a"},   {22, "z"},   {2, "A"},    {24, "Y"},    {0, "A-B"},    {26, "w"},
    });
}

TEST(PathOrder, AgreesWithTheSpeltOutPathsInATreeOfLookAlikeNames) {
    // Few names, all prefixes of one another or equal but for case, at random
    // places: siblings merge and part again below.
    const char* names[] = {"a", "A", "a-", "a.", "a0", "A0", "ab", "aB", "a b", "\x80", "a\xff"};
    std::vector<PathNode> nodes{{0, ""}};
    uint32_t seed = 7;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    while (nodes.size() < 400)
        nodes.push_back({static_cast<uint32_t>(next() % nodes.size()), names[next() % std::size(names)]});
    ExpectPathOrderAgreesWithText(nodes);
    EXPECT_NO_FATAL_FAILURE(ExpectPathOrderAgreesWithText({{0, ""}}));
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

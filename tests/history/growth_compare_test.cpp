/*
 * Tests CompareGrowth, which sets an earlier recorded scan (or none) against the current one and
 * returns changed directories, large-file lists, owner changes and totals. Scan builds scans from
 * flat directory rows, and Direct switches the comparison to the figures of the files directly in
 * each directory, while default options use whole-subtree figures. The cases cover filtering by
 * bytes and percent, the three sort orders, clamping of huge changes, a renamed tree, and
 * directories that could not be read in one of the two scans.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "history/growth_compare.h"

namespace quillory {
namespace {

// Every scan gets the base /srv, and its directory rows pass through FromPaths, so each path is
// stored as a parent link plus a name, as a recorded scan holds it.
RecordedScan Scan(uint64_t files, uint64_t size, std::vector<RecordedDirectory> directories,
                  std::vector<RecordedLargeFile> largeFiles = {}, std::vector<RecordedOwner> owners = {}) {
    RecordedScan scan;
    scan.Summary.Base = "/srv";
    scan.Summary.Files = files;
    scan.Summary.Size = size;
    scan.Directories = RecordedDirectories::FromPaths(directories);
    scan.LargeFiles = std::move(largeFiles);
    scan.Owners = std::move(owners);
    return scan;
}

// One of each: grown, shrunk, unchanged, vanished, appeared, and grown from nothing.
const RecordedScan kThen = Scan(21, 1950, {{"", 21, 1950}, {"grown", 2, 100}, {"shrunk", 5, 500}, {"same", 1, 50},
                                           {"gone", 3, 300}, {"zero", 0, 0}});
// kThen's rows have 21 files and 1950 bytes on the base row "", and kNow's have 22 and 2250.
// "same" is unchanged, so it never shows, and "zero" grows from 0 bytes, so it has no percentage.
const RecordedScan kNow = Scan(22, 2250, {{"", 22, 2250}, {"grown", 4, 250}, {"shrunk", 2, 200}, {"same", 1, 50},
                                          {"new", 2, 400}, {"zero", 1, 10}});

// The figures of the files directly in each directory, which the flat scans above
// are made for.
GrowthCompareOptions Direct() {
    GrowthCompareOptions options;
    // With subtree figures the base row would also sum every row below it, and the flat figures
    // the expectations are written for would no longer hold.
    options.Subtree = false;
    return options;
}

std::vector<std::string> Paths(const std::vector<DirectoryChange>& rows) {
    std::vector<std::string> paths;
    for (const DirectoryChange& row : rows) paths.push_back(row.Path);
    return paths;
}

TEST(GrowthCompare, DirectoriesGrownShrunkNewAndVanished) {
    // Rows come by change, largest first. The percentage is change*100/old, so "" gives
    // 300*100/1950, about 15.38. It is absent when the old size is 0 or the directory is missing
    // from one scan, as with "new", "zero" and "gone".
    GrowthResult result = CompareGrowth(&kThen, kNow, Direct());
    ASSERT_TRUE(result.HasEarlier);
    struct Row {
        std::string path;
        GrowthPresence presence;
        uint64_t oldSize, newSize;
        int64_t change;
        std::optional<double> percent;
        int64_t filesChange;
    } expected[] = {
        {"new", GrowthPresence::Appeared, 0, 400, 400, std::nullopt, 2},
        {"", GrowthPresence::Both, 1950, 2250, 300, 300.0 * 100 / 1950, 1},
        {"grown", GrowthPresence::Both, 100, 250, 150, 150.0, 2},
        {"zero", GrowthPresence::Both, 0, 10, 10, std::nullopt, 1},
        {"gone", GrowthPresence::Vanished, 300, 0, -300, std::nullopt, -3},  // ties on change go by path
        {"shrunk", GrowthPresence::Both, 500, 200, -300, -60.0, -3},
    };
    // Seven directories were compared, and "same" changed by 0, which leaves six rows.
    ASSERT_EQ(result.Directories.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const DirectoryChange& row = result.Directories[i];
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(row.Path, expected[i].path);
        EXPECT_EQ(row.Presence, expected[i].presence);
        EXPECT_EQ(row.OldSize, expected[i].oldSize);
        EXPECT_EQ(row.NewSize, expected[i].newSize);
        EXPECT_EQ(row.Change, expected[i].change);
        ASSERT_EQ(row.ChangePercent.has_value(), expected[i].percent.has_value());
        if (row.ChangePercent) {
            EXPECT_DOUBLE_EQ(*row.ChangePercent, *expected[i].percent);
        }
        EXPECT_EQ(row.FilesChange, expected[i].filesChange);
    }
    const GrowthTotals& totals = result.Totals;
    EXPECT_EQ(totals.OldSize, 1950u);
    EXPECT_EQ(totals.NewSize, 2250u);
    EXPECT_EQ(totals.Change, 300);
    EXPECT_EQ(totals.FilesChange, 1);
}

TEST(GrowthCompare, FiltersByBytesPercentOrBoth) {
    using Mode = GrowthFilter::Mode;
    struct Case {
        std::optional<uint64_t> bytes, percent;  // percent in hundredths
        Mode mode;
        std::vector<std::string> shown;  // sorted by change
    } cases[] = {
        {std::nullopt, std::nullopt, Mode::Either, {"new", "", "grown", "zero", "gone", "shrunk"}},
        {0, std::nullopt, Mode::Either, {"new", "", "grown", "zero", "gone", "shrunk"}},  // never "same"
        {200, std::nullopt, Mode::Either, {"new", "", "gone", "shrunk"}},
        {std::nullopt, 5000, Mode::Either, {"new", "grown", "zero", "gone", "shrunk"}},  // "" grew 15 %
        {std::nullopt, 6100, Mode::Either, {"new", "grown", "zero", "gone"}},
        {std::nullopt, 1538, Mode::Either, {"new", "", "grown", "zero", "gone", "shrunk"}},  // 15.38 %
        {std::nullopt, 1539, Mode::Either, {"new", "grown", "zero", "gone", "shrunk"}},
        {200, 5000, Mode::Either, {"new", "", "grown", "zero", "gone", "shrunk"}},
        {200, 5000, Mode::Both, {"new", "gone", "shrunk"}},
        {1000, 100000, Mode::Both, {}},
    };
    // Either lists a row that passes one threshold, and Both needs it to pass both. A row without
    // a percentage counts as passing the percent test. With 200 bytes and 5000 hundredths under
    // Both, "new" (400 bytes) and "gone" pass, "shrunk" passes with 300 bytes and 60 %, "" fails
    // on 15 %, and "grown" fails on 150 bytes.
    for (const Case& test : cases) {
        GrowthCompareOptions options = Direct();
        options.Filter = {test.bytes, test.percent, test.mode};
        EXPECT_EQ(Paths(CompareGrowth(&kThen, kNow, options).Directories), test.shown)
            << test.bytes.value_or(-1) << " bytes, " << test.percent.value_or(-1) << " %";
    }
}

TEST(GrowthCompare, SortsByChangePathOrSize) {
    struct Case {
        GrowthSort sort;
        std::vector<std::string> order;
    } cases[] = {
        {GrowthSort::Change, {"new", "", "grown", "zero", "gone", "shrunk"}},
        {GrowthSort::Path, {"", "gone", "grown", "new", "shrunk", "zero"}},
        {GrowthSort::Size, {"", "new", "grown", "shrunk", "zero", "gone"}},  // by the size now
    };
    for (const Case& test : cases) {
        GrowthCompareOptions options = Direct();
        options.Sort = test.sort;
        // Path order is ascending, so "" comes first. Size order is the current size, largest
        // first, which puts "gone" with 0 bytes last.
        EXPECT_EQ(Paths(CompareGrowth(&kThen, kNow, options).Directories), test.order);
    }
}

TEST(GrowthCompare, LargeFilesNewVanishedAndGrown) {
    const uint64_t M = 1000000;
    RecordedScan then = Scan(0, 0, {}, {{"a", 200 * M, "ann", 1}, {"b", 150 * M, "bob", 2}, {"c", 120 * M, "cy", 3},
                                        {"d", 300 * M, "dee", 4}});
    RecordedScan now = Scan(0, 0, {}, {{"a", 250 * M, "ann", 5}, {"b", 140 * M, "bob", 6}, {"d", 300 * M, "dee", 4},
                                       {"f", 110 * M, "fay", 7}, {"e", 500 * M, "eve", 8}});
    // New files come by size, so "e" (500M) precedes "f" (110M). Grown "a" takes its Modified from
    // the current scan. "b" shrank and "d" is unchanged, so neither is listed as grown.
    GrowthResult result = CompareGrowth(&then, now, {});
    ASSERT_EQ(result.NewLargeFiles.size(), 2u);
    EXPECT_EQ(result.NewLargeFiles[0].Path, "e");
    EXPECT_EQ(result.NewLargeFiles[0].Change, static_cast<int64_t>(500 * M));
    EXPECT_EQ(result.NewLargeFiles[0].Owner, "eve");
    EXPECT_EQ(result.NewLargeFiles[1].Path, "f");
    ASSERT_EQ(result.VanishedLargeFiles.size(), 1u);
    EXPECT_EQ(result.VanishedLargeFiles[0].Path, "c");
    EXPECT_EQ(result.VanishedLargeFiles[0].OldSize, 120 * M);
    EXPECT_EQ(result.VanishedLargeFiles[0].Owner, "cy");
    EXPECT_EQ(result.VanishedLargeFiles[0].Modified, 3);
    ASSERT_EQ(result.GrownLargeFiles.size(), 1u);  // "b" shrank, "d" stayed
    EXPECT_EQ(result.GrownLargeFiles[0].Path, "a");
    EXPECT_EQ(result.GrownLargeFiles[0].Change, static_cast<int64_t>(50 * M));
    EXPECT_EQ(result.GrownLargeFiles[0].Modified, 5);
}

// A file that was large and is smaller now is no vanished file: the current scan
// carries it below the threshold (the walk watched for it), and it is listed as shrunk.
TEST(GrowthCompare, LargeFilesThatShrankAreNotGone) {
    const uint64_t M = 1000000;
    RecordedScan then = Scan(0, 0, {}, {{"a", 300 * M, "ann", 1}, {"b", 200 * M, "bob", 2}, {"c", 150 * M, "cy", 3}});
    RecordedScan now = Scan(0, 0, {}, {{"a", 120 * M, "ann", 4}, {"b", 5 * M, "bob", 5}});
    // Only "c" is absent from the current scan, so only "c" vanished. "a" (120M) and "b" (5M) are
    // both still listed now, so they count as shrunk, ordered by loss: "b" lost 195M and "a" lost
    // 180M.
    now.Summary.Threshold = 100 * M;
    GrowthResult result = CompareGrowth(&then, now, {});
    EXPECT_TRUE(result.NewLargeFiles.empty());
    ASSERT_EQ(result.VanishedLargeFiles.size(), 1u);
    EXPECT_EQ(result.VanishedLargeFiles[0].Path, "c");
    ASSERT_EQ(result.ShrunkLargeFiles.size(), 2u);
    EXPECT_EQ(result.ShrunkLargeFiles[0].Path, "b");  // the larger loss first
    EXPECT_EQ(result.ShrunkLargeFiles[0].NewSize, 5 * M);
    EXPECT_EQ(result.ShrunkLargeFiles[0].Change, -static_cast<int64_t>(195 * M));
    EXPECT_EQ(result.ShrunkLargeFiles[1].Path, "a");
    EXPECT_EQ(result.ShrunkLargeFiles[1].NewSize, 120 * M);
}

TEST(GrowthCompare, OwnersThenAndNowLargestFirst) {
    RecordedScan then = Scan(0, 0, {}, {}, {{"root", 10, 1000}, {"alice", 5, 500}, {"carol", 2, 200}});
    RecordedScan now = Scan(0, 0, {}, {}, {{"bob", 1, 100}, {"alice", 7, 900}, {"root", 10, 1000}});
    struct Row {
        std::string owner;
        uint64_t oldFiles, newFiles, oldSize, newSize;
        int64_t change;
    } expected[] = {
        {"root", 10, 10, 1000, 1000, 0},
        {"alice", 5, 7, 500, 900, 400},
        {"bob", 0, 1, 0, 100, 100},
        {"carol", 2, 0, 200, 0, -200},
    };
    // Owners come by current size, largest first (root 1000, alice 900, bob 100, carol 0). An
    // owner absent from one scan gets 0 files and 0 bytes there.
    GrowthResult result = CompareGrowth(&then, now, {});
    ASSERT_EQ(result.Owners.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const OwnerChange& row = result.Owners[i];
        EXPECT_EQ(row.Owner, expected[i].owner);
        EXPECT_EQ(row.OldFiles, expected[i].oldFiles) << row.Owner;
        EXPECT_EQ(row.NewFiles, expected[i].newFiles) << row.Owner;
        EXPECT_EQ(row.OldSize, expected[i].oldSize) << row.Owner;
        EXPECT_EQ(row.NewSize, expected[i].newSize) << row.Owner;
        EXPECT_EQ(row.Change, expected[i].change) << row.Owner;
    }
}

TEST(GrowthCompare, FirstScanComparesNothing) {
    RecordedScan now = kNow;
    now.Owners = {{"root", 22, 2250}};
    now.LargeFiles = {{"big", 200000000, "root", 1}};
    // With no earlier scan there are no directory rows or large-file lists. Totals and owners
    // carry the current figures with an old size and a change of 0, not 2250.
    GrowthResult result = CompareGrowth(nullptr, now, {});
    EXPECT_FALSE(result.HasEarlier);
    EXPECT_TRUE(result.Directories.empty());
    EXPECT_TRUE(result.NewLargeFiles.empty());
    EXPECT_EQ(result.Totals.NewSize, 2250u);
    EXPECT_EQ(result.Totals.OldSize, 0u);
    EXPECT_EQ(result.Totals.Change, 0);
    ASSERT_EQ(result.Owners.size(), 1u);
    EXPECT_EQ(result.Owners[0].NewSize, 2250u);
    EXPECT_EQ(result.Owners[0].Change, 0);
}

TEST(GrowthCompare, ChangesOfHugeSizesDoNotOverflow) {
    // SignedChange is new minus old, clamped to the int64_t range.
    EXPECT_EQ(SignedChange(5, 3), -2);
    EXPECT_EQ(SignedChange(0, UINT64_MAX), INT64_MAX);
    EXPECT_EQ(SignedChange(UINT64_MAX, 0), INT64_MIN);
    // From UINT64_MAX/2 to UINT64_MAX the difference is 2^63, one past INT64_MAX, so Change is
    // clamped. That is a growth of about 100 %, which passes a minimum of 99 % and fails one of
    // 101 %.
    RecordedScan then = Scan(0, 0, {{"d", 1, UINT64_MAX / 2}});
    RecordedScan now = Scan(0, 0, {{"d", 1, UINT64_MAX}});
    GrowthCompareOptions options;
    options.Filter.MinChangeHundredths = 9900;  // 100 % grown; the product needs more than 64 bits
    GrowthResult result = CompareGrowth(&then, now, options);
    ASSERT_EQ(result.Directories.size(), 1u);
    EXPECT_EQ(result.Directories[0].Change, INT64_MAX);
    options.Filter.MinChangeHundredths = 10100;
    EXPECT_TRUE(CompareGrowth(&then, now, options).Directories.empty());
}

// A tree: base "" with a/ and b/; a holds 20 leaves that each grew by 30; b was
// renamed to c with its 6 subdirectories.
RecordedScan Tree(bool later) {
    // The base holds 10 bytes, each of the 20 leaves goes from 100 to 130 bytes, and the moved
    // tree holds 5 bytes plus 6 subdirectories of 7 bytes each, 47 bytes in all.
    std::vector<RecordedDirectory> rows = {{"", 1, 10}, {"a", 0, 0}};
    for (int i = 0; i < 20; ++i) rows.push_back({"a/leaf" + std::to_string(i), 1, later ? 130u : 100u});
    const std::string moved = later ? "c" : "b";
    rows.push_back({moved, 1, 5});
    for (int i = 0; i < 6; ++i) rows.push_back({moved + "/s" + std::to_string(i), 1, 7});
    uint64_t files = 0, size = 0;
    for (const RecordedDirectory& row : rows) {
        files += row.Files;
        size += row.Size;
    }
    return Scan(files, size, rows);
}

TEST(GrowthCompare, SubtreeFiguresShowWhatGrewBelow) {
    const RecordedScan then = Tree(false), now = Tree(true);
    GrowthCompareOptions options;
    options.Filter.MinChangeBytes = 100;
    // Subtree figures give "" 10+2000+47 = 2057 then 10+2600+47 = 2657. "a" goes from 2000 to
    // 2600. The leaves grow by only 30 bytes and the 47-byte "b" and "c" fall below the 100-byte
    // minimum, so only two rows remain.
    const GrowthResult result = CompareGrowth(&then, now, options);
    struct Row {
        std::string path;
        GrowthPresence presence;
        uint64_t oldSize, newSize;
        int64_t filesChange;
    } expected[] = {
        {"", GrowthPresence::Both, 2057, 2657, 0},
        {"a", GrowthPresence::Both, 2000, 2600, 0},
    };
    ASSERT_EQ(result.Directories.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(result.Directories[i].Path, expected[i].path);
        EXPECT_EQ(result.Directories[i].Presence, expected[i].presence);
        EXPECT_EQ(result.Directories[i].OldSize, expected[i].oldSize);
        EXPECT_EQ(result.Directories[i].NewSize, expected[i].newSize);
        EXPECT_EQ(result.Directories[i].FilesChange, expected[i].filesChange);
    }
    // The files directly in a are none: by that figure nothing there passes.
    options.Subtree = false;
    EXPECT_TRUE(CompareGrowth(&then, now, options).Directories.empty());
}

TEST(GrowthCompare, RenamedTreeIsOneGoneAndOneNewLine) {
    const RecordedScan then = Tree(false), now = Tree(true);
    GrowthCompareOptions options;
    options.Filter.MinChangeBytes = 1;
    options.Sort = GrowthSort::Path;
    std::vector<std::string> expected = {"", "a", "b", "c"};
    for (int i = 0; i < 20; ++i) expected.push_back("a/leaf" + std::to_string(i));
    std::sort(expected.begin(), expected.end());
    const GrowthResult result = CompareGrowth(&then, now, options);
    // Only "b" and "c" stand for the renamed tree, and their subdirectories are not listed. "b" is
    // vanished and "c" appeared, each with its 47-byte subtree.
    EXPECT_EQ(Paths(result.Directories), expected);
    for (const DirectoryChange& row : result.Directories) {
        if (row.Path == "b") EXPECT_EQ(row.OldSize, 47u);
        if (row.Path == "c") EXPECT_EQ(row.NewSize, 47u);
    }
    // By the files directly in each, every subdirectory is a line of its own.
    options.Subtree = false;
    // Direct figures give 20 leaves plus "b", "c" and their 12 subdirectories, 34 rows in all.
    EXPECT_EQ(CompareGrowth(&then, now, options).Directories.size(), 20u + 14u);  // "" and a hold the same files
}

TEST(GrowthCompare, UnreadableDirectoriesAreNeitherGoneNorNew) {
    // x could not be read now, y could not be read then; z was read both times.
    const std::vector<RecordedDirectory> thenRows = {{"", 0, 0}, {"x", 1, 500}, {"x/deep", 1, 50}, {"z", 1, 10}};
    const std::vector<RecordedDirectory> nowRows = {{"", 0, 0}, {"y", 2, 700}, {"z", 1, 40}};
    RecordedScan then = Scan(3, 560, thenRows, {{"x/deep/big", 300000000, "ann", 1}});
    RecordedScan now = Scan(3, 740, nowRows, {{"y/big", 200000000, "bob", 2}});
    now.Unreadable = {"x"};
    then.Unreadable = {"y"};
    GrowthCompareOptions options;
    options.Sort = GrowthSort::Path;
    // Unreadable rows follow the others even in path order. "x" keeps its old subtree of 500+50
    // bytes, and "y" its new 700. The base row and the totals' change count only what was read
    // both times: 10 then 40, so a change of 30. Totals.OldSize and Totals.NewSize still come from
    // the summaries, 560 and 740.
    const GrowthResult result = CompareGrowth(&then, now, options);
    struct Row {
        std::string path;
        GrowthPresence presence;
        uint64_t oldSize, newSize;
    } expected[] = {
        {"", GrowthPresence::Both, 10, 40},  // x and y left out of both
        {"z", GrowthPresence::Both, 10, 40},
        {"x", GrowthPresence::UnreadableNow, 550, 0},
        {"y", GrowthPresence::UnreadableThen, 0, 700},
    };
    ASSERT_EQ(result.Directories.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(result.Directories[i].Path, expected[i].path);
        EXPECT_EQ(result.Directories[i].Presence, expected[i].presence);
        EXPECT_EQ(result.Directories[i].OldSize, expected[i].oldSize);
        EXPECT_EQ(result.Directories[i].NewSize, expected[i].newSize);
    }
    EXPECT_EQ(result.Totals.OldSize, 560u);
    EXPECT_EQ(result.Totals.NewSize, 740u);
    EXPECT_EQ(result.Totals.Change, 30);
    EXPECT_EQ(result.Totals.FilesChange, 0);
    // Large files in them are unknown too: none vanished, none is new.
    EXPECT_TRUE(result.NewLargeFiles.empty());
    EXPECT_TRUE(result.VanishedLargeFiles.empty());
}

}  // namespace
}  // namespace quillory

// The squarified layout checked as geometry: areas in proportion to sizes, nothing
// overlapping, every rectangle inside its parent, shapes near squares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "report/treemap_layout.h"

namespace quillory {
namespace {

// Tolerance for floating edges. Two rectangles that only share an edge can disagree in the last
// bits there.
constexpr double kEps = 1e-6;

// The overlap is the width and height of the intersection. Touching or disjoint rectangles give at
// most about zero in one of them, so they do not count.
bool Overlap(const MapRect& a, const MapRect& b) {
    const double w = std::min(a.X + a.W, b.X + b.W) - std::max(a.X, b.X);
    const double h = std::min(a.Y + a.H, b.Y + b.H) - std::max(a.Y, b.Y);
    return w > kEps && h > kEps;
}

// Besides lying within the outer edges (with tolerance), a rectangle must not have a negative
// width or height.
bool Inside(const MapRect& inner, const MapRect& outer) {
    return inner.X >= outer.X - kEps && inner.Y >= outer.Y - kEps && inner.X + inner.W <= outer.X + outer.W + kEps &&
           inner.Y + inner.H <= outer.Y + outer.H + kEps && inner.W >= 0 && inner.H >= 0;
}

// Sorted by left edge, so that only rectangles whose x ranges meet are compared.
void ExpectNoOverlaps(std::vector<MapRect> rects, const std::string& what) {
    // Once sorted by left edge, the inner loop can stop at the first rectangle starting at or past
    // rectangle i's right edge, because every later one starts even further right.
    std::sort(rects.begin(), rects.end(), [](const MapRect& a, const MapRect& b) { return a.X < b.X; });
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size() && rects[j].X < rects[i].X + rects[i].W - kEps; ++j)
            ASSERT_FALSE(Overlap(rects[i], rects[j])) << what << ": rectangles " << i << " and " << j;
}

// Each rectangle's share of area is its size's share of the sizes, within 0.5 %.
void ExpectProportional(const std::vector<uint64_t>& sizes, const std::vector<MapRect>& rects, const MapRect& area,
                        const std::string& what) {
    // long double holds the sum of sizes that together pass 64 bits, as with 10000 sizes of 2^63
    // each.
    long double total = 0;
    for (uint64_t s : sizes) total += s;
    for (size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(what + ", item " + std::to_string(i));
        ASSERT_TRUE(Inside(rects[i], area));
        // With nothing to share, or an empty item, the rectangle must have zero area.
        if (total == 0 || sizes[i] == 0) {
            EXPECT_EQ(rects[i].Area(), 0);
            continue;
        }
        // The share is divided in long double before it becomes a double, so it stays exact for
        // very large totals.
        const double expected = static_cast<double>(sizes[i] / total) * area.Area();
        // Below a millionth of a pixel squared positions have no digits left.
        EXPECT_NEAR(rects[i].Area(), expected, std::max(expected * 0.005, area.Area() * 1e-12));
    }
}

std::vector<uint64_t> RandomSizes(std::mt19937_64& rng, size_t n, uint64_t max) {
    // Sizes of real directories spread over orders of magnitude.
    std::uniform_real_distribution<double> exponent(0, std::log2(static_cast<double>(max)));
    std::vector<uint64_t> sizes(n);
    for (uint64_t& s : sizes) s = static_cast<uint64_t>(std::exp2(exponent(rng)));
    return sizes;
}

// The seven areas sum to 24, the whole 6 x 4. Each expected rectangle has its size's area: 3 x 2 =
// 6, 12/7 x 7/3 = 4, 9/7 x 7/3 = 3, 1.2 x 5/3 = 2.
TEST(Squarify, LaysTheWorkedExampleOfTheAlgorithm) {
    // Areas 6, 6, 4, 3, 2, 2, 1 in a 6 x 4 rectangle: the two sixes make a column,
    // the 4 and 3 a row on top of what is left, and so on.
    const std::vector<MapRect> rects = Squarify({6, 6, 4, 3, 2, 2, 1}, MapRect{0, 0, 6, 4});
    const struct {
        size_t Index;
        MapRect Expected;
    } cases[] = {
        {0, {0, 0, 3, 2}},
        {1, {0, 2, 3, 2}},
        {2, {3, 0, 12.0 / 7, 7.0 / 3}},
        {3, {3 + 12.0 / 7, 0, 9.0 / 7, 7.0 / 3}},
        {4, {3, 7.0 / 3, 1.2, 5.0 / 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        EXPECT_NEAR(rects[c.Index].X, c.Expected.X, 1e-9);
        EXPECT_NEAR(rects[c.Index].Y, c.Expected.Y, 1e-9);
        EXPECT_NEAR(rects[c.Index].W, c.Expected.W, 1e-9);
        EXPECT_NEAR(rects[c.Index].H, c.Expected.H, 1e-9);
    }
    ExpectProportional({6, 6, 4, 3, 2, 2, 1}, rects, MapRect{0, 0, 6, 4}, "example");
}

TEST(Squarify, KeepsAreasDisjointAndProportionalOnOrdinaryAndDegenerateSizes) {
    // A fixed seed keeps the random cases the same on every run.
    std::mt19937_64 rng(20261216);
    const uint64_t max = std::numeric_limits<uint64_t>::max();
    std::vector<uint64_t> hugeAndTiny(200, 1);
    // One item of 2^50 among 199 items of 1 leaves the small items with areas near the limit of
    // double precision.
    hugeAndTiny[37] = uint64_t{1} << 50;
    std::vector<uint64_t> withZeros = RandomSizes(rng, 300, 1u << 30);
    for (size_t i = 0; i < withZeros.size(); i += 3) withZeros[i] = 0;
    const struct {
        std::string Name;
        std::vector<uint64_t> Sizes;
        MapRect Area;
    } cases[] = {
        {"random, wide", RandomSizes(rng, 500, uint64_t{1} << 40), {10, 20, 1600, 900}},
        {"random, tall", RandomSizes(rng, 500, uint64_t{1} << 40), {0, 0, 300, 2000}},
        {"one", {42}, {0, 0, 640, 480}},
        {"one huge file among tiny ones", hugeAndTiny, {0, 0, 1000, 700}},
        {"10,000 equal", std::vector<uint64_t>(10000, 4096), {0, 0, 1920, 1080}},
        {"every third empty", withZeros, {0, 0, 800, 600}},
        {"all empty", std::vector<uint64_t>(50, 0), {0, 0, 800, 600}},
        {"2^63 each, past 64 bits together", std::vector<uint64_t>(10000, uint64_t{1} << 63), {0, 0, 1920, 1080}},
        {"largest sizes beside small ones", {max, max / 2, 1, 1000, max}, {0, 0, 500, 500}},
        {"a zero-width area", {5, 6, 7}, {0, 0, 0, 100}},
    };
    for (const auto& c : cases) {
        const std::vector<MapRect> rects = Squarify(c.Sizes, c.Area);
        ASSERT_EQ(rects.size(), c.Sizes.size());
        // An area of zero width leaves no room, so every rectangle must be empty.
        if (c.Area.Area() == 0) {
            for (const MapRect& r : rects) EXPECT_EQ(r.Area(), 0) << c.Name;
            continue;
        }
        ExpectProportional(c.Sizes, rects, c.Area, c.Name);
        ExpectNoOverlaps(rects, c.Name);
        double covered = 0;
        for (const MapRect& r : rects) covered += r.Area();
        // The rectangles together cover the whole area when any size is positive, and nothing when
        // all sizes are zero.
        const bool anything = std::any_of(c.Sizes.begin(), c.Sizes.end(), [](uint64_t s) { return s > 0; });
        EXPECT_NEAR(covered, anything ? c.Area.Area() : 0, c.Area.Area() * 1e-9) << c.Name;
    }
}

TEST(Squarify, GivesShapesNearSquares) {
    // Equal sizes in a square tile it almost evenly; mixed sizes keep the
    // area-weighted aspect ratio low, where slicing in strips would give hundreds.
    const std::vector<MapRect> equal = Squarify(std::vector<uint64_t>(10000, 7), MapRect{0, 0, 1000, 1000});
    EXPECT_LT(WorstAspect(equal), 2.0);

    std::mt19937_64 rng(7);
    for (int round = 0; round < 5; ++round) {
        const std::vector<uint64_t> sizes = RandomSizes(rng, 1000, uint64_t{1} << 32);
        const std::vector<MapRect> rects = Squarify(sizes, MapRect{0, 0, 1200, 800});
        double weighted = 0, total = 0;
        for (const MapRect& r : rects) {
            if (r.Area() <= 0) continue;
            // The aspect is the longer side over the shorter, so it is at least 1. Weighting by
            // area lets large rectangles count most. Zero-area rectangles are skipped above, which
            // keeps this clear of division by zero.
            weighted += r.Area() * std::max(r.W / r.H, r.H / r.W);
            total += r.Area();
        }
        EXPECT_LT(weighted / total, 1.6) << "round " << round;
    }
}

// A random directory tree: node 0 the root, children after their parent, each
// directory's size its children's plus files of its own.
TreemapTree RandomTree(std::mt19937_64& rng, size_t count, bool emptyDirectories) {
    std::vector<uint32_t> parent(count, 0);
    std::vector<uint64_t> own(count);
    // Each parent index is below the child's, so children always come after their parents, as the
    // layout's tree expects.
    for (size_t i = 1; i < count; ++i) parent[i] = std::uniform_int_distribution<uint32_t>(0, i - 1)(rng);
    std::uniform_int_distribution<uint64_t> files(0, uint64_t{1} << 36);
    // With emptyDirectories set, every fourth node has no files of its own.
    for (size_t i = 0; i < count; ++i) own[i] = emptyDirectories && i % 4 == 0 ? 0 : files(rng);
    TreemapTree tree;
    tree.Size = own;
    // Walking from the last node back to node 1 adds each node's finished total into its parent.
    // Because a parent comes before its children, each total is complete before it is added.
    for (size_t i = count; i-- > 1;) tree.Size[parent[i]] += tree.Size[i];
    std::vector<std::vector<uint32_t>> children(count);
    for (size_t i = 1; i < count; ++i) children[parent[i]].push_back(i);
    for (const auto& list : children) {
        // ChildStart gets one entry per node plus a final end entry. Node n's children are
        // ChildList[ChildStart[n]] up to ChildStart[n + 1].
        tree.ChildStart.push_back(tree.ChildList.size());
        tree.ChildList.insert(tree.ChildList.end(), list.begin(), list.end());
    }
    tree.ChildStart.push_back(tree.ChildList.size());
    return tree;
}

TEST(LayOutTree, NestsChildrenInsideTheirParentsInProportion) {
    std::mt19937_64 rng(99);
    const struct {
        std::string Name;
        size_t Count;
        bool Empty;
        TreemapOptions Options;
    } cases[] = {
        {"shallow, bordered", 3000, false, {2, 3, 0, 0, 3}},
        {"deep, with name strips", 3000, false, {8, 2, 14, 40, 3}},
        {"empty directories, no borders", 2000, true, {6, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        const TreemapTree tree = RandomTree(rng, c.Count, c.Empty);
        const MapRect area{0, 0, 1600, 1000};
        const std::vector<TreemapNodeRect> rects = LayOutTree(tree, 0, area, c.Options);
        ASSERT_TRUE(rects[0].Laid);
        size_t opened = 0;
        for (uint32_t n = 0; n < tree.Size.size(); ++n) {
            if (!rects[n].Opened) continue;
            ++opened;
            const uint32_t begin = tree.ChildStart[n], end = tree.ChildStart[n + 1];
            std::vector<MapRect> inside{rects[n].Own};
            std::vector<uint64_t> sizes;
            // The room for children is the outer rectangle less the border on each side, less the
            // header strip when the directory is at least HeaderMinHeight tall.
            MapRect inner = rects[n].Outer;
            inner.X += c.Options.Border;
            inner.Y += c.Options.Border;
            inner.W -= 2 * c.Options.Border;
            inner.H -= 2 * c.Options.Border;
            if (c.Options.Header > 0 && rects[n].Outer.H >= c.Options.HeaderMinHeight) {
                inner.Y += c.Options.Header;
                inner.H -= c.Options.Header;
            }
            uint64_t children = 0;
            for (uint32_t k = begin; k < end; ++k) {
                const uint32_t child = tree.ChildList[k];
                ASSERT_TRUE(rects[child].Laid) << c.Name;
                EXPECT_EQ(rects[child].Depth, rects[n].Depth + 1);
                inside.push_back(rects[child].Outer);
                sizes.push_back(tree.Size[child]);
                children += tree.Size[child];
            }
            // Own was only a placeholder at the front. It moves to the end so the rectangles line
            // up with sizes, children first and then the directory's own files, which are its size
            // less its children's.
            inside.erase(inside.begin());
            sizes.push_back(tree.Size[n] - children);
            inside.push_back(rects[n].Own);
            ExpectProportional(sizes, inside, inner, c.Name + ", directory " + std::to_string(n));
            ExpectNoOverlaps(inside, c.Name);
        }
        // More than five directories must have been opened, so the nesting checks above are not
        // passing on an almost empty layout.
        EXPECT_GT(opened, 5u) << c.Name;
        for (uint32_t n = 0; n < tree.Size.size(); ++n) {
            if (rects[n].Laid) {
                EXPECT_LE(rects[n].Depth, c.Options.MaxDepth) << c.Name;
            }
        }
    }
}

// Root size 2^63 with children 2^63, 2^63 and 5: in 64 bits the children sum to 5. Subtracting
// that would leave a large own share, so the layout must instead give the root's files no area.
TEST(LayOutTree, LeavesNoRoomForFilesWhenChildrenAddUpPastSixtyFourBits) {
    // A root whose recorded size wrapped: its children take all of its room.
    TreemapTree tree;
    const uint64_t big = uint64_t{1} << 63;
    tree.Size = {big, big, big, 5};
    // Only the root has children. The other three nodes have empty child ranges.
    tree.ChildStart = {0, 3, 3, 3, 3};
    tree.ChildList = {1, 2, 3};
    const std::vector<TreemapNodeRect> rects = LayOutTree(tree, 0, MapRect{0, 0, 400, 300}, TreemapOptions{1, 0, 0, 0, 1});
    EXPECT_EQ(rects[0].Own.Area(), 0);
    EXPECT_NEAR(rects[1].Outer.Area() + rects[2].Outer.Area() + rects[3].Outer.Area(), 400 * 300, 1e-6);
    EXPECT_NEAR(rects[1].Outer.Area(), rects[2].Outer.Area(), 1e-6);
}

// The tree is a chain, 0 to 1 to 2.
TEST(LayOutTree, OpensNothingTooSmallOrTooDeep) {
    TreemapTree tree;
    tree.Size = {100, 60, 30};
    tree.ChildStart = {0, 1, 2, 2};
    tree.ChildList = {1, 2};
    const std::vector<TreemapNodeRect> shallow = LayOutTree(tree, 0, MapRect{0, 0, 100, 100}, TreemapOptions{1, 1, 0, 0, 2});
    EXPECT_TRUE(shallow[1].Laid);
    EXPECT_FALSE(shallow[1].Opened);
    EXPECT_FALSE(shallow[2].Laid);
    // In a 4 x 4 area these options leave the root laid but not opened, so its child is never
    // laid.
    const std::vector<TreemapNodeRect> tiny = LayOutTree(tree, 0, MapRect{0, 0, 4, 4}, TreemapOptions{5, 1, 0, 0, 3});
    EXPECT_TRUE(tiny[0].Laid);
    EXPECT_FALSE(tiny[0].Opened);
    EXPECT_FALSE(tiny[1].Laid);
    // From a directory below the root: the others stay unlaid.
    const std::vector<TreemapNodeRect> zoomed = LayOutTree(tree, 1, MapRect{0, 0, 100, 100}, TreemapOptions{});
    EXPECT_FALSE(zoomed[0].Laid);
    EXPECT_TRUE(zoomed[2].Laid);
    EXPECT_EQ(zoomed[2].Depth, 1);
}

}  // namespace
}  // namespace quillory

/*
 * Lays out squarified treemaps. Squarify turns sizes into areas that fill a rectangle, sorts the
 * non-zero ones from largest to smallest, and greedily gathers them into rows while the row's
 * worst aspect ratio does not get worse. LayRow places each row as a strip along the shorter side
 * of the free rectangle and cuts that strip off. LayOutTree recurses through LayNode, which gives
 * each opened node a border and an optional header strip. It then squarifies the node's children
 * together with one extra entry for the node's own files, and lays each child inside its
 * rectangle. WorstAspect measures a result.
 */
#include "report/treemap_layout.h"

#include <algorithm>
#include <numeric>

namespace quillory {

namespace {

// The worse aspect ratio a row would have, given its sum, its smallest and largest
// areas and the side it is laid along.
double RowWorst(double sum, double smallest, double largest, double side) {
    // Thickness is sum / side, so the largest area is largest * side / sum long, which gives side²
    // * largest / sum². The smallest gives sum² / (side² * smallest). Example: side 10 and a
    // single area of 100 give max(1, 1) = 1, a square.
    const double side2 = side * side;
    const double sum2 = sum * sum;
    return std::max(side2 * largest / sum2, sum2 / (side2 * smallest));
}

// Lays areas[order[first..last)] as one row along the shorter side of free and
// takes the row's strip off free. The last row fills what is left, so that rounding
// leaves no gap.
void LayRow(const std::vector<double>& areas, const std::vector<uint32_t>& order, size_t first, size_t last,
            double sum, bool lastRow, MapRect& free, std::vector<MapRect>& out) {
    // When free is at least as wide as tall, the row is a column at its left edge, laid along the
    // height; otherwise it is a row along the top, laid along the width.
    const bool wide = free.W >= free.H;
    const double length = wide ? free.H : free.W;
    double thickness = length > 0 ? sum / length : 0;
    // The final row takes the whole remaining depth whatever its computed thickness, so the layout
    // reaches the far edge exactly.
    if (lastRow) thickness = wide ? free.W : free.H;
    thickness = std::min(thickness, wide ? free.W : free.H);
    double at = wide ? free.Y : free.X;
    const double end = at + length;
    for (size_t k = first; k < last; ++k) {
        const uint32_t i = order[k];
        double extent = sum > 0 ? length * (areas[i] / sum) : 0;
        // The last rectangle of a row ends exactly at the row's end, which absorbs the rounding of
        // the shares before it.
        if (k + 1 == last) extent = end - at;
        out[i] = wide ? MapRect{free.X, at, thickness, extent} : MapRect{at, free.Y, extent, thickness};
        at += extent;
    }
    if (wide) {
        free.X += thickness;
        free.W -= thickness;
    } else {
        free.Y += thickness;
        free.H -= thickness;
    }
    // Clamped because the thickness taken can exceed what rounding left in free.
    free.W = std::max(free.W, 0.0);
    free.H = std::max(free.H, 0.0);
}

}  // namespace

std::vector<MapRect> Squarify(const std::vector<uint64_t>& sizes, const MapRect& area) {
    // Every entry starts empty at the far corner of area. Entries whose size is 0 keep that
    // rectangle.
    std::vector<MapRect> out(sizes.size(), MapRect{area.X + area.W, area.Y + area.H, 0, 0});
    // Long double: 10,000 sizes near 2^63 add up past any 64-bit integer.
    long double total = 0;
    for (uint64_t s : sizes) total += static_cast<long double>(s);
    // A zero total or a degenerate area returns only the empty rectangles.
    if (total <= 0 || area.W <= 0 || area.H <= 0) return out;

    std::vector<uint32_t> order;
    order.reserve(sizes.size());
    for (uint32_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] > 0) order.push_back(i);
    // The stable sort keeps equal sizes in their input order, so the same input always gives the
    // same layout.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return sizes[a] > sizes[b]; });

    // Scale is in area units per size unit. Example: area 100×50 with sizes 3 and 1 gives a scale
    // of 1250 and areas of 3750 and 1250.
    const long double scale = static_cast<long double>(area.W) * area.H / total;
    std::vector<double> areas(sizes.size(), 0.0);
    for (uint32_t i : order) areas[i] = static_cast<double>(sizes[i] * scale);

    MapRect free = area;
    size_t first = 0;
    while (first < order.size()) {
        const double side = std::min(free.W, free.H);
        double sum = areas[order[first]];
        double smallest = sum, largest = sum;
        size_t last = first + 1;
        // Sizes are in falling order: a row only gains smaller areas.
        while (last < order.size() && side > 0) {
            const double a = areas[order[last]];
            // Stops as soon as adding the next area makes the row worse. Example with side 10: the
            // row {60} has a worst ratio of 1.67, and {60, 40} would have 2.5, so 40 starts the
            // next row.
            if (RowWorst(sum + a, a, largest, side) > RowWorst(sum, smallest, largest, side)) break;
            sum += a;
            smallest = a;
            ++last;
        }
        LayRow(areas, order, first, last, sum, last == order.size(), free, out);
        first = last;
    }
    return out;
}

namespace {

void LayNode(const TreemapTree& tree, uint32_t node, const MapRect& outer, int depth, const TreemapOptions& options,
             std::vector<TreemapNodeRect>& out) {
    // The node is marked Laid with an empty Own even when it is not opened below.
    TreemapNodeRect& here = out[node];
    here.Outer = outer;
    here.Own = MapRect{outer.X, outer.Y, 0, 0};
    here.Laid = true;
    here.Depth = depth;
    const uint32_t begin = tree.ChildStart[node], end = tree.ChildStart[node + 1];
    // Leaves and nodes at MaxDepth keep Opened false and get no child rectangles.
    if (depth >= options.MaxDepth || begin == end) return;
    if (outer.W < options.MinSide || outer.H < options.MinSide) return;

    MapRect inner{outer.X + options.Border, outer.Y + options.Border, outer.W - 2 * options.Border,
                  outer.H - 2 * options.Border};
    // The header strip is taken only when the whole directory is at least HeaderMinHeight tall.
    if (options.Header > 0 && outer.H >= options.HeaderMinHeight) {
        inner.Y += options.Header;
        inner.H -= options.Header;
    }
    if (inner.W < options.MinSide || inner.H < options.MinSide) return;

    std::vector<uint64_t> sizes;
    sizes.reserve(end - begin + 1);
    uint64_t children = 0;
    bool overflow = false;
    for (uint32_t k = begin; k < end; ++k) {
        const uint64_t s = tree.Size[tree.ChildList[k]];
        sizes.push_back(s);
        // __builtin_add_overflow reports wrap-around. Once the children's total has wrapped, the
        // own-files share is treated as 0.
        overflow = overflow || __builtin_add_overflow(children, s, &children);
    }
    const uint64_t own = tree.Size[node];
    // The own files are the node's size minus its children's sizes. Example: a size of 100 with
    // children of 30 and 50 leaves 20. A node whose children exceed its size gets 0.
    sizes.push_back(!overflow && own > children ? own - children : 0);
    // Squarify keeps input order, so rects[k - begin] is child k and the final entry is the
    // own-files rectangle.
    const std::vector<MapRect> rects = Squarify(sizes, inner);
    here.Opened = true;
    here.Own = rects.back();
    for (uint32_t k = begin; k < end; ++k) LayNode(tree, tree.ChildList[k], rects[k - begin], depth + 1, options, out);
}

}  // namespace

std::vector<TreemapNodeRect> LayOutTree(const TreemapTree& tree, uint32_t root, const MapRect& area,
                                        const TreemapOptions& options) {
    std::vector<TreemapNodeRect> out(tree.Size.size());
    // A root out of range or a ChildStart of the wrong length leaves every node not Laid.
    if (root < tree.Size.size() && tree.ChildStart.size() == tree.Size.size() + 1)
        LayNode(tree, root, area, 0, options, out);
    return out;
}

double WorstAspect(const std::vector<MapRect>& rects) {
    // Starts at 1, so an empty list, or one holding only empty rectangles, reports 1.
    double worst = 1;
    for (const MapRect& r : rects)
        if (r.W > 0 && r.H > 0) worst = std::max(worst, std::max(r.W / r.H, r.H / r.W));
    return worst;
}

}  // namespace quillory

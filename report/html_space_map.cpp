/*
 * Builds the space map as an SVG treemap from a flat list of directories. HtmlSpaceMap indexes the
 * directories by path, hangs each one below its nearest listed ancestor, and raises sizes until
 * every parent covers its children. It then packs that tree into the offset and child arrays that
 * LayOutTree reads. Each laid-out rectangle becomes a group with a <title> of its figures, a fill
 * chosen by depth or by change, and a clipped name label. A legend that matches the chosen
 * colouring follows the SVG.
 */
#include "report/html_space_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "report/html_text.h"
#include "report/treemap_layout.h"

namespace quillory {

namespace {

// The layout rectangle is given these same sizes, so layout units are viewBox units.
constexpr double kWidth = 960, kHeight = 420;

// Directories by depth: one hue, lighter as they nest, so the frames stay visible.
constexpr const char* kDepthColours[] = {"#e9eef3", "#5a8cb8", "#84abcc", "#adc9df", "#d3e3ef"};
// Growth on a diverging scale of our own: blue shrank, grey unchanged, red grew.
constexpr const char* kUnchanged = "#c4c4c4";
// New directories sit outside the diverging scale; the legend's "new" swatch uses this same
// colour.
constexpr const char* kNew = "#8d5fc9";

struct Rgb {
    double R, G, B;
};
// ChangeColour blends from kGrey toward kShrank or kGrew, so every change colour lies on one of
// these two lines.
constexpr Rgb kGrey{196, 196, 196}, kShrank{38, 104, 178}, kGrew{196, 62, 44};

// Eight bytes hold '#', six hex digits and the terminator. Blends between these constants stay
// within 0..255, so two digits per channel always suffice.
std::string Hex(const Rgb& c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", static_cast<int>(std::lround(c.R)),
                  static_cast<int>(std::lround(c.G)), static_cast<int>(std::lround(c.B)));
    return buffer;
}

// From grey to full colour as the change nears the directory's former size.
std::string ChangeColour(const MapDirectory& d) {
    // New is tested first, so a new directory gets kNew even when it also carries a change.
    if (d.New) return kNew;
    if (!d.HasChange || d.Change == 0) return kUnchanged;
    // The former size is at least 1, which avoids dividing by zero. Example: Size 150 with Change
    // +50 gives before 100, share 0.5, t = 0.25 + 0.75 × 0.707 ≈ 0.78, which yields #c45b4d.
    const double before = std::max(1.0, static_cast<double>(d.Size) - static_cast<double>(d.Change));
    const double share = std::min(1.0, std::fabs(static_cast<double>(d.Change)) / before);
    // The 0.25 floor keeps any change visibly off grey, and the square root makes small shares
    // stand out more. The share is capped at 1, so a change of the whole former size or more gets
    // the full colour.
    const double t = 0.25 + 0.75 * std::sqrt(share);
    const Rgb& to = d.Change > 0 ? kGrew : kShrank;
    return Hex({kGrey.R + (to.R - kGrey.R) * t, kGrey.G + (to.G - kGrey.G) * t, kGrey.B + (to.B - kGrey.B) * t});
}

// One decimal place; snprintf follows the locale, which may give a comma.
std::string Number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    for (char* c = buffer; *c; ++c)
        if (*c == ',') *c = '.';  // SVG wants a point in every locale
    return buffer;
}

// A top-level path has no parent and gives "". HtmlSpaceMap reads an empty result as the base.
std::string_view ParentOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string_view LastName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The first characters of name that fit in width at the label's size, cut at a
// character's start.
std::string_view Fitting(std::string_view name, double width) {
    // About 6.6 units per character at the label size. Example: a width of 34 leaves room for 5
    // bytes.
    size_t room = static_cast<size_t>(std::max(0.0, width / 6.6));
    if (name.size() <= room) return name;
    while (room > 0 && (static_cast<unsigned char>(name[room]) & 0xC0) == 0x80) --room;
    return name.substr(0, room);
}

std::string ShownPercent(const TextStyle& style, double percent) {
    std::string text = FormatDecimalPercent(style, percent);
    // When text holds no non-space character, find_first_not_of gives npos and the whole string is
    // erased.
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

void AppendSwatch(std::string& out, const std::string& colour, std::string_view label) {
    AppendLegendItem(out, 12, "<rect width=\"12\" height=\"12\" fill=\"" + colour + "\"/>", label);
}

}  // namespace

std::string HtmlSpaceMap(const std::vector<MapDirectory>& directories, uint64_t totalSize, bool byChange,
                         bool ownSizes, const TextStyle& style) {
    // Node 0 is the base; every listed directory hangs below its nearest listed
    // ancestor, as a report may leave directories out (a summary, small changes).
    std::vector<const MapDirectory*> node{nullptr};
    // The keys are views into directories' Path strings, so they stay valid only while directories
    // is unchanged.
    std::unordered_map<std::string_view, uint32_t> index;
    for (const MapDirectory& d : directories) {
        // A record with an empty path is the base. If several appear, the last one wins.
        if (d.Path.empty()) {
            node[0] = &d;
            continue;
        }
        // Only the first record of a duplicated path becomes a node.
        if (index.emplace(d.Path, static_cast<uint32_t>(node.size())).second) node.push_back(&d);
    }
    // Only the base, or nothing at all, was listed.
    if (node.size() < 2) return {};
    const auto n = static_cast<uint32_t>(node.size());
    std::vector<uint32_t> parent(n, 0);
    std::vector<int> depth(n, 0);
    for (uint32_t i = 1; i < n; ++i) {
        std::string_view up = ParentOf(node[i]->Path);
        while (!up.empty() && !index.count(up)) up = ParentOf(up);
        parent[i] = up.empty() ? 0 : index[up];
        // Depth is the slash count plus 1 ("a/b" is 2). It only orders the size pass; fill colours
        // use the layout's own depth.
        depth[i] = static_cast<int>(std::count(node[i]->Path.begin(), node[i]->Path.end(), '/')) + 1;
    }
    TreemapTree tree;
    tree.Size.assign(n, 0);
    for (uint32_t i = 1; i < n; ++i) tree.Size[i] = node[i]->Size;
    // With ownSizes and no base record, the base starts at 0, because its children's sums are
    // added to it below.
    tree.Size[0] = node[0] ? node[0]->Size : ownSizes ? 0 : totalSize;
    // A parent is at least as big as its children, whatever the report left out.
    std::vector<uint32_t> deepestFirst(n - 1);
    for (uint32_t i = 1; i < n; ++i) deepestFirst[i - 1] = i;
    // Deepest nodes come first, so each node's childSum is complete before that node is added into
    // its parent. Example: with "a" 10 and "a/b" 30, "a" becomes 30, or 40 with ownSizes.
    std::sort(deepestFirst.begin(), deepestFirst.end(), [&](uint32_t a, uint32_t b) { return depth[a] > depth[b]; });
    std::vector<uint64_t> childSum(n, 0);
    for (uint32_t i : deepestFirst) {
        tree.Size[i] = ownSizes ? tree.Size[i] + childSum[i] : std::max(tree.Size[i], childSum[i]);
        childSum[parent[i]] += tree.Size[i];
    }
    tree.Size[0] = ownSizes ? tree.Size[0] + childSum[0] : std::max(tree.Size[0], childSum[0]);
    // A zero total would leave nothing to lay out and would divide the percentages by zero.
    if (tree.Size[0] == 0) return {};
    tree.ChildStart.assign(n + 1, 0);
    // Counts go one slot after each parent's index. The prefix sum then makes
    // ChildList[ChildStart[p], ChildStart[p+1]) the children of p, in input order.
    for (uint32_t i = 1; i < n; ++i) ++tree.ChildStart[parent[i] + 1];
    for (uint32_t i = 0; i < n; ++i) tree.ChildStart[i + 1] += tree.ChildStart[i];
    tree.ChildList.resize(n - 1);
    // fill holds the next free slot of each parent's run.
    std::vector<uint32_t> fill(tree.ChildStart.begin(), tree.ChildStart.end() - 1);
    for (uint32_t i = 1; i < n; ++i) tree.ChildList[fill[parent[i]]++] = i;

    TreemapOptions options;
    options.MaxDepth = 4;
    options.Border = 2;
    options.Header = 14;
    options.HeaderMinHeight = 34;
    options.MinSide = 4;
    // The rects are indexed like node and tree.Size.
    const std::vector<TreemapNodeRect> rects = LayOutTree(tree, 0, {0, 0, kWidth, kHeight}, options);

    const double whole = static_cast<double>(tree.Size[0]);
    std::string out = "<figure class=\"map\">\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                      Number(kWidth) + ' ' + Number(kHeight) +
                      "\" role=\"img\" aria-label=\"Space map: each directory's area is its size\">\n";
    for (uint32_t i = 0; i < n; ++i) {
        const TreemapNodeRect& r = rects[i];
        // Nodes the layout left out or reduced to nothing are skipped.
        if (!r.Laid || r.Outer.W <= 0 || r.Outer.H <= 0) continue;
        const MapDirectory* d = node[i];
        std::string fill;
        if (i == 0)
            fill = kDepthColours[0];
        else if (byChange)
            fill = ChangeColour(*d);
        else
            fill = kDepthColours[std::min(r.Depth, 4)];
        out += "<g><title>";
        // d is null only for an unlisted base, at i == 0. The checks on d below cover that case.
        AppendHtmlText(out, i == 0 ? std::string_view("(base directory)") : std::string_view(d->Path));
        out += "\nSize: " + FormatUnsignedCount(style, tree.Size[i]) + " bytes (";
        out += ShownPercent(style, 100.0 * static_cast<double>(tree.Size[i]) / whole);
        out += " of the base)";
        if (d && d->New)
            out += "\nNew since the compared scan";
        else if (d && d->HasChange)
            out += "\nChange: " + std::string(d->Change > 0 ? "+" : "") + FormatCount(style, d->Change) + " bytes";
        out += "</title><rect x=\"" + Number(r.Outer.X) + "\" y=\"" + Number(r.Outer.Y) + "\" width=\"" +
               Number(r.Outer.W) + "\" height=\"" + Number(r.Outer.H) + "\" fill=\"" + fill +
               "\" stroke=\"#2b2b2b\" stroke-width=\"0.6\"/>";
        // The name is drawn only in rectangles at least 40 by 14. A width of 6 is reserved for the
        // 3-unit inset on each side, and the baseline sits 11 units down to fit 11px text.
        if (i > 0 && r.Outer.W >= 40 && r.Outer.H >= 14) {
            const std::string_view label = Fitting(LastName(d->Path), r.Outer.W - 6);
            if (!label.empty()) {
                out += "<text x=\"" + Number(r.Outer.X + 3) + "\" y=\"" + Number(r.Outer.Y + 11) + "\">";
                AppendHtmlText(out, label);
                out += "</text>";
            }
        }
        out += "</g>\n";
    }
    out += "</svg>\n<figcaption><ul class=\"legend\">";
    // The legend mirrors the fill rules above.
    if (byChange) {
        AppendSwatch(out, Hex(kShrank), "shrank");
        AppendSwatch(out, kUnchanged, "unchanged (or not listed)");
        AppendSwatch(out, Hex(kGrew), "grew (the deeper the colour, the larger the change)");
        AppendSwatch(out, kNew, "new");
    } else {
        // Level 0 is the base's colour, so the swatches start at depth 1. Depths past 4 share the
        // last colour.
        for (int level = 1; level <= 4; ++level)
            AppendSwatch(out, kDepthColours[level], "depth " + std::to_string(level) + (level == 4 ? " and below" : ""));
    }
    out += "</ul>Area is the size of a directory's subtree; hover a rectangle for its figures.</figcaption>\n</figure>\n";
    return out;
}

}  // namespace quillory

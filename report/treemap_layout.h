// Squarified treemaps (Bruls, Huizing and van Wijk): rectangles whose areas are
// proportional to sizes, laid in rows along the shorter side so that they stay
// close to squares. Plain geometry with no drawing, so that a window, a printed
// page and an SVG file can share it.
#pragma once

#include <cstdint>
#include <vector>

namespace quillory {

struct MapRect {
    double X = 0, Y = 0, W = 0, H = 0;
    double Area() const { return W * H; }
    bool Contains(double x, double y) const { return x >= X && y >= Y && x < X + W && y < Y + H; }
};

// One rectangle per size, in the order given, together filling area. Sizes may be
// anything up to 2^64 - 1 and add up past it: they are weighed as doubles. A size
// of 0 gets an empty rectangle at the far corner of area; all of them 0 leave every
// rectangle empty.
std::vector<MapRect> Squarify(const std::vector<uint64_t>& sizes, const MapRect& area);

// A tree to lay out: node 0 is the root; Children of node n are
// ChildList[ChildStart[n] .. ChildStart[n + 1]). Size is a node's whole subtree;
// what it holds beyond its children (its own files) gets a rectangle of its own.
struct TreemapTree {
    std::vector<uint64_t> Size;
    std::vector<uint32_t> ChildStart;  // node count + 1 entries
    std::vector<uint32_t> ChildList;
};

struct TreemapOptions {
    int MaxDepth = 3;          // levels below the root that are laid out
    double Border = 2;         // kept free inside each directory for its frame
    double Header = 0;         // a strip for the name at the top of a directory...
    double HeaderMinHeight = 0;  // ...when the directory is at least this tall
    double MinSide = 3;        // a directory narrower than this is not opened
};

struct TreemapNodeRect {
    MapRect Outer;     // the whole directory
    MapRect Own;       // its own files, inside Outer
    bool Laid = false; // false: below the depth or too small to be shown
    bool Opened = false;  // its children were laid inside it
    int Depth = 0;
};

// Rectangles for root and its descendants (indices as in tree); the others are
// left not Laid. Children share the inner rectangle of their parent in proportion
// to their sizes, beside the parent's own files.
std::vector<TreemapNodeRect> LayOutTree(const TreemapTree& tree, uint32_t root, const MapRect& area,
                                        const TreemapOptions& options);

// Worst aspect ratio (long side / short side, >= 1) of the non-empty rectangles.
double WorstAspect(const std::vector<MapRect>& rects);

}  // namespace quillory

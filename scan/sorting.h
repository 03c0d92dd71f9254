// The text comparison that every report order uses for names, paths and owners.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillory {

// Byte by byte after folding A-Z to a-z; a prefix sorts first.
int CiCompare(std::string_view a, std::string_view b);

// One byte (0-255) as CiCompare folds it.
inline int FoldCase(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Compares the paths of two nodes of a tree kept as parent and name (node 0 is the
// base) as CiCompare compares them spelt out, without spelling them: the common
// ancestors are skipped, and the names from where the paths part decide, with "/"
// between names. parentOf(node) and nameOf(node) are asked only below the base.
template <typename ParentOf, typename NameOf>
int CiComparePaths(uint32_t x, uint32_t y, ParentOf parentOf, NameOf nameOf) {
    // Most paths part within the first names below their common ancestor, and those
    // two names decide without the chains being spelt out.
    size_t depthX = 0, depthY = 0;
    for (uint32_t n = x; n != 0; n = parentOf(n)) ++depthX;
    for (uint32_t n = y; n != 0; n = parentOf(n)) ++depthY;
    uint32_t partX = x, partY = y;
    for (size_t d = depthX; d > depthY; --d) partX = parentOf(partX);
    for (size_t d = depthY; d > depthX; --d) partY = parentOf(partY);
    if (partX == partY) return depthX == depthY ? 0 : depthX < depthY ? -1 : 1;
    while (parentOf(partX) != parentOf(partY)) partX = parentOf(partX), partY = parentOf(partY);
    const std::string_view nameA = nameOf(partX), nameB = nameOf(partY);
    const size_t shorter = std::min(nameA.size(), nameB.size());
    for (size_t i = 0; i < shorter; ++i) {
        const int fa = FoldCase(static_cast<unsigned char>(nameA[i])), fb = FoldCase(static_cast<unsigned char>(nameB[i]));
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    if (nameA.size() != nameB.size()) {
        // The shorter name is followed by the end of its path, which sorts first, or
        // by "/", which is never part of the longer name.
        const bool aShorter = nameA.size() < nameB.size();
        const uint32_t shortNode = aShorter ? partX : partY;
        const int next = FoldCase(static_cast<unsigned char>(aShorter ? nameB[shorter] : nameA[shorter]));
        const bool shortFirst = shortNode == (aShorter ? x : y) || '/' < next;
        return shortFirst == aShorter ? -1 : 1;
    }
    thread_local std::vector<uint32_t> chainX, chainY;
    auto chain = [&](uint32_t node, std::vector<uint32_t>& nodes) {
        nodes.clear();
        for (uint32_t n = node; n != 0; n = parentOf(n)) nodes.push_back(n);
        std::reverse(nodes.begin(), nodes.end());
    };
    chain(x, chainX);
    chain(y, chainY);
    size_t common = 0;
    while (common < chainX.size() && common < chainY.size() && chainX[common] == chainY[common]) ++common;
    // One is the other or above it: a prefix sorts first.
    if (common == chainX.size() || common == chainY.size())
        return chainX.size() == chainY.size() ? 0 : chainX.size() < chainY.size() ? -1 : 1;
    // The bytes of the path below the common part, one at a time; -1 at the end.
    struct Cursor {
        const std::vector<uint32_t>& nodes;
        NameOf& nameOf;
        size_t level;
        std::string_view name = nameOf(nodes[level]);
        size_t pos = 0;
        int Next() {
            if (pos < name.size()) return static_cast<unsigned char>(name[pos++]);
            if (++level >= nodes.size()) return -1;
            name = nameOf(nodes[level]);
            pos = 0;
            return '/';
        }
    } a{chainX, nameOf, common}, b{chainY, nameOf, common};
    for (;;) {
        const int ca = a.Next(), cb = b.Next();
        if (ca == cb) {
            if (ca < 0) return 0;
            continue;
        }
        if (ca < 0) return -1;
        if (cb < 0) return 1;
        const int fa = FoldCase(ca), fb = FoldCase(cb);
        if (fa != fb) return fa < fb ? -1 : 1;
    }
}

}  // namespace quillory

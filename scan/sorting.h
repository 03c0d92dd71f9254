// The text comparison that every report order uses for names, paths and owners.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace quillory {

// Byte by byte after folding A-Z to a-z; a prefix sorts first.
int CiCompare(std::string_view a, std::string_view b);

// One byte (0-255) as CiCompare folds it.
inline int FoldCase(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Eight bytes of text from `from`, folded, first byte highest, zero past the end.
// No name or owner holds a zero byte, so where the prefixes of two texts differ
// they order the texts as CiCompare does; equal prefixes tell nothing.
inline uint64_t FoldedPrefix(std::string_view text, size_t from) {
    if (from + 8 <= text.size()) {
        uint64_t w;
        std::memcpy(&w, text.data() + from, 8);
        // A-Z gain 0x20, all eight bytes at once; bytes above 0x7F stay.
        constexpr uint64_t kEveryByte = 0x0101010101010101ull;
        const uint64_t low = w & (0x7f * kEveryByte);
        const uint64_t upper = (low + (0x80 - 'A') * kEveryByte) & ~(low + (0x80 - 'Z' - 1) * kEveryByte) & ~w &
                               (0x80 * kEveryByte);
        w |= upper >> 2;
        if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
        return w;
    }
    uint64_t prefix = 0;
    for (size_t i = from; i < from + 8; ++i)
        prefix = prefix << 8 | (i < text.size() ? static_cast<uint64_t>(FoldCase(static_cast<unsigned char>(text[i]))) : 0);
    return prefix;
}

// Visits every node of a tree kept as parent and name (count nodes, node 0 the base;
// parentOf(0) and nameOf(0) are not asked) in the order CiCompare gives their paths
// spelt out with "/" between names, as visit(node, rank): nodes whose paths compare
// equal (names that differ only in letter case) share a rank and come in the order
// of their indices; ranks run from 0 without gaps. Each parent's children are
// sorted by name once, rather than whole paths compared, so no comparison climbs.
//
// Within a parent, a child's own path and the paths below it are two places in the
// order: "a" itself comes before "a-b", but "a/x" after it, as "-" sorts below "/".
// So each child gives two keys, its folded name and its folded name with "/", and
// siblings equal but for case are one child whose children are all of theirs.
template <typename ParentOf, typename NameOf, typename Visit>
void VisitInPathOrder(size_t count, ParentOf parentOf, NameOf nameOf, Visit visit) {
    if (count == 0) return;
    // Children by parent, each parent's in index order.
    std::vector<uint32_t> start(count + 1, 0), children(count - 1);
    for (size_t n = 1; n < count; ++n) ++start[parentOf(static_cast<uint32_t>(n)) + 1];
    for (size_t n = 0; n < count; ++n) start[n + 1] += start[n];
    for (size_t n = 1; n < count; ++n) children[start[parentOf(static_cast<uint32_t>(n))]++] = static_cast<uint32_t>(n);
    for (size_t n = count; n > 0; --n) start[n] = start[n - 1];
    start[0] = 0;

    // A key of one child (its nodes are Nodes[First, First + Count) of its frame).
    struct Key {
        uint32_t First, Count;
        bool Below;  // the paths below the child, its name followed by "/"
    };
    struct Frame {
        std::vector<uint32_t> Nodes;
        std::vector<Key> Keys;
        size_t Next = 0;
    };
    // The byte of a key at pos, folded; "/" past the name of a Below key, -1 at its end.
    const auto byteAt = [](std::string_view name, bool below, size_t pos) -> int {
        if (pos < name.size()) return FoldCase(static_cast<unsigned char>(name[pos]));
        return pos == name.size() && below ? '/' : -1;
    };
    std::vector<Frame> frames;
    size_t depth = 0;
    // Opens a frame on the children of the nodes given (one child of the frame above).
    const auto open = [&](const uint32_t* nodes, size_t n) {
        if (frames.size() <= depth) frames.emplace_back();
        Frame& frame = frames[depth++];
        frame.Nodes.clear();
        frame.Keys.clear();
        frame.Next = 0;
        for (size_t i = 0; i < n; ++i)
            frame.Nodes.insert(frame.Nodes.end(), children.begin() + start[nodes[i]], children.begin() + start[nodes[i] + 1]);
        std::sort(frame.Nodes.begin(), frame.Nodes.end(), [&](uint32_t x, uint32_t y) {
            const int c = CiCompare(nameOf(x), nameOf(y));
            return c != 0 ? c < 0 : x < y;
        });
        for (size_t i = 0; i < frame.Nodes.size();) {
            size_t j = i + 1;
            bool hasChildren = start[frame.Nodes[i] + 1] > start[frame.Nodes[i]];
            for (; j < frame.Nodes.size() && CiCompare(nameOf(frame.Nodes[i]), nameOf(frame.Nodes[j])) == 0; ++j)
                hasChildren |= start[frame.Nodes[j] + 1] > start[frame.Nodes[j]];
            frame.Keys.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(j - i), false});
            if (hasChildren) frame.Keys.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(j - i), true});
            i = j;
        }
        // Keys compare as their folded names, a Below key's followed by "/"; a name
        // that ends sorts first. Distinct children never tie.
        std::sort(frame.Keys.begin(), frame.Keys.end(), [&](const Key& a, const Key& b) {
            if (a.First == b.First) return !a.Below && b.Below;
            const std::string_view na = nameOf(frame.Nodes[a.First]), nb = nameOf(frame.Nodes[b.First]);
            for (size_t pos = 0;; ++pos) {
                const int ca = byteAt(na, a.Below, pos), cb = byteAt(nb, b.Below, pos);
                if (ca != cb) return ca < cb;
                if (ca < 0) return false;
            }
        });
    };
    uint32_t rank = 0;
    visit(uint32_t(0), rank++);
    const uint32_t base = 0;
    open(&base, 1);
    while (depth > 0) {
        Frame& frame = frames[depth - 1];
        if (frame.Next == frame.Keys.size()) {
            --depth;
            continue;
        }
        const Key key = frame.Keys[frame.Next++];
        if (key.Below) {
            // frames may grow: the nodes are copied before the frame above can move.
            thread_local std::vector<uint32_t> group;
            group.assign(frame.Nodes.begin() + key.First, frame.Nodes.begin() + key.First + key.Count);
            open(group.data(), group.size());
            continue;
        }
        for (uint32_t i = 0; i < key.Count; ++i) visit(frame.Nodes[key.First + i], rank);
        ++rank;
    }
}

}  // namespace quillory

#include "scan/sorting.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace quillory {

namespace {

struct FoldTable {
    unsigned char folded[256];
    constexpr FoldTable() : folded() {
        for (int c = 0; c < 256; ++c) folded[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
};
constexpr FoldTable kFold;

// The index in memory order of the first byte that differs between two words,
// given their difference (not zero).
size_t FirstDifferingByte(uint64_t difference) {
    if constexpr (std::endian::native == std::endian::little) return static_cast<size_t>(std::countr_zero(difference)) / 8;
    return static_cast<size_t>(std::countl_zero(difference)) / 8;
}

}  // namespace

int CiCompare(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    const auto* x = reinterpret_cast<const unsigned char*>(a.data());
    const auto* y = reinterpret_cast<const unsigned char*>(b.data());
    size_t i = 0;
    // Eight bytes at a time while they are equal; the first byte that differs is
    // found in the word and folded alone, and only a difference of letter case
    // goes on byte by byte.
    for (; i + 8 <= n; i += 8) {
        uint64_t wx, wy;
        std::memcpy(&wx, x + i, 8);
        std::memcpy(&wy, y + i, 8);
        if (wx == wy) continue;
        i += FirstDifferingByte(wx ^ wy);
        break;
    }
    for (; i < n; ++i) {
        if (x[i] == y[i]) continue;
        unsigned char fx = kFold.folded[x[i]], fy = kFold.folded[y[i]];
        if (fx != fy) return fx < fy ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace quillory

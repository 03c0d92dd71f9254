// Width of report text in character cells of the fixed-pitch report font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quillory {

inline bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// A whole UTF-8 sequence takes one cell; any byte that does not fit one takes one
// cell of its own.
inline size_t TextCells(std::string_view text) {
    size_t cells = 0;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            ++cells;
            // Most text is ASCII: eight bytes at a time while no byte has its top bit.
            for (uint64_t w; i + 8 <= text.size(); i += 8, cells += 8) {
                std::memcpy(&w, text.data() + i, 8);
                if (w & 0x8080808080808080ull) break;
            }
            continue;
        }
        size_t length = 1;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
        }
        // A sequence cut short or a stray byte takes one cell per byte.
        bool complete = i + length <= text.size();
        for (size_t k = 1; complete && k < length; ++k) {
            complete = IsContinuationByte(static_cast<unsigned char>(text[i + k]));
        }
        i += complete ? length : 1;
        ++cells;
    }
    return cells;
}

}  // namespace quillory

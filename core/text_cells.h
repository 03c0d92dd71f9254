// Width of report text in character cells of the fixed-pitch report font.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillory {

// UTF-8 continuation bytes take no cell of their own; every other byte takes one.
inline size_t CellCount(std::string_view text) {
    size_t cells = 0;
    for (unsigned char c : text) cells += (c & 0xC0) != 0x80;
    return cells;
}

}  // namespace quillory

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "report/text_format.h"

namespace quillory {

namespace {
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Whether any byte of w is below 0x20 or is 0x7F (which one is left to the bytes).
bool HasControl(uint64_t w) {
    constexpr uint64_t kEveryByte = 0x0101010101010101ull, kHighBits = 0x80 * kEveryByte;
    const uint64_t belowBlank = (w - 0x20 * kEveryByte) & ~w & kHighBits;
    const uint64_t del = w ^ (0x7f * kEveryByte);
    return (belowBlank | ((del - kEveryByte) & ~del & kHighBits)) != 0;
}
}  // namespace

std::string EscapeControls(std::string_view text) {
    std::string out;
    AppendEscaped(out, text);
    return out;
}

void AppendEscaped(std::string& out, std::string_view text) {
    // Names almost never hold a control byte: a word at a time until one might,
    // the last word overlapping the one before.
    size_t i = 0;
    for (uint64_t w; i + 8 <= text.size(); i += 8) {
        std::memcpy(&w, text.data() + i, 8);
        if (HasControl(w)) break;
    }
    // Past every whole word without a control byte, fewer than eight bytes are left.
    if (i + 8 > text.size() && i < text.size() && text.size() >= 8) {
        uint64_t w;
        std::memcpy(&w, text.data() + text.size() - 8, 8);
        if (!HasControl(w)) i = text.size();
    }
    while (i < text.size() && !IsControl(static_cast<unsigned char>(text[i]))) ++i;
    out.append(text.substr(0, i));
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default:
            if (IsControl(c)) {
                char buffer[5];
                std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

std::string TabTextCell(std::string_view text) {
    std::string cell;
    AppendTabTextCell(cell, text);
    return cell;
}

void AppendTabTextCell(std::string& out, std::string_view text) {
    // The first byte decides, and escaping never turns a control byte into one of these.
    if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@')) out += '\'';
    AppendEscaped(out, text);
}

}  // namespace quillory

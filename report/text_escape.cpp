#include <cstdio>

#include "report/text_format.h"

namespace quillory {

namespace {
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }
}  // namespace

std::string EscapeControls(std::string_view text) {
    std::string out;
    AppendEscaped(out, text);
    return out;
}

void AppendEscaped(std::string& out, std::string_view text) {
    size_t i = 0;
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

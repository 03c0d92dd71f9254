/*
 * Turns arbitrary name bytes into HTML text. AppendHtmlText walks the input, copies valid UTF-8
 * sequences whole, writes the markup characters as entities, and writes control characters and
 * bytes that begin no valid sequence as backslash escapes through AppendByteEscape. HtmlText
 * returns the same as a new string, and AppendLegendItem wraps a legend shape and its label in a
 * list item.
 */
#include "report/html_text.h"

namespace quillory {

namespace {

// Length of the valid UTF-8 sequence at text[i], or 0 when the byte there does not
// begin one (overlong forms and surrogates are not valid).
size_t Utf8SequenceAt(std::string_view text, size_t i) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = at(i);
    size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 are excluded because they could only start overlong two-byte forms.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // After E0, a second byte below A0 would be an overlong form; after ED, one above 9F would
        // encode a surrogate.
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        // After F0, a second byte below 90 is overlong; after F4, one above 8F would pass
        // U+10FFFF.
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else
        return 0;
    // A sequence cut short by the end of text is invalid.
    if (i + n > text.size()) return 0;
    if (at(i + 1) < low || at(i + 1) > high) return 0;
    for (size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return n;
}

// Example: 0xFF is written as \xff.
void AppendByteEscape(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

}  // namespace

void AppendHtmlText(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t n = Utf8SequenceAt(text, i);
            // C1 controls (U+0080 to U+009F) are as unprintable as the C0 ones.
            if (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
                AppendByteEscape(out, c);
                AppendByteEscape(out, static_cast<unsigned char>(text[i + 1]));
            } else if (n) {
                out.append(text.substr(i, n));
            } else {
                // Only the invalid lead byte is consumed, so the following bytes are examined on
                // their own.
                AppendByteEscape(out, c);
                ++i;
                continue;
            }
            i += n;
            continue;
        }
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default:
            if (c < 0x20 || c == 0x7F)
                AppendByteEscape(out, c);
            else
                out += static_cast<char>(c);
        }
        ++i;
    }
}

std::string HtmlText(std::string_view text) {
    std::string out;
    AppendHtmlText(out, text);
    return out;
}

void AppendLegendItem(std::string& out, int width, std::string_view shape, std::string_view label) {
    out += "<li><svg width=\"";
    out += std::to_string(width);
    out += "\" height=\"12\" aria-hidden=\"true\">";
    out += shape;
    out += "</svg> ";
    out += label;
    out += "</li>";
}

}  // namespace quillory

/*
 * Turns arbitrary name bytes and times into texts that JSON and Prometheus readers accept.
 * Utf8SequenceAt is the one UTF-8 check. IsValidUtf8 walks a text with it, and AppendJsonText uses
 * that walk to choose between an escaped string and a Base64 field. PrometheusLabelValue steps
 * through a text sequence by sequence and writes each byte of a bad sequence as \xNN.
 * AppendHexByte supplies the two-digit lowercase hex escapes for both formats, and FormatIso backs
 * both ISO time forms.
 */
#include "report/machine_text.h"

#include <cstdio>
#include <ctime>

namespace quillory {

namespace {

// Length of the UTF-8 sequence at text[i], or 0 when it is not a valid one
// (overlong forms, surrogates and values past U+10FFFF included).
size_t Utf8SequenceAt(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    size_t length = 0;
    uint32_t value = 0;
    // Lead bytes 0xC0 and 0xC1 fall to the else branch, since every two-byte form they start is
    // overlong.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        value = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        value = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid rather than read past the end.
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // Rejects overlong three- and four-byte forms: E0 80 80 decodes to 0, below 0x800, and gives
    // 0, while E2 82 AC decodes to 0x20AC and gives 3.
    if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF))) return 0;
    if (value >= 0xD800 && value <= 0xDFFF) return 0;
    return length;
}

void AppendHexByte(std::string& out, const char* prefix, unsigned char c) {
    char buffer[8];
    // The longest prefix used here is four characters, so the eight-byte buffer holds it, two hex
    // digits and the terminator.
    std::snprintf(buffer, sizeof buffer, "%s%02x", prefix, c);
    out += buffer;
}

std::string FormatIso(int64_t seconds, bool utc) {
    const auto t = static_cast<time_t>(seconds);
    struct tm parts {};
    // When the conversion fails, a fixed epoch text is returned instead of an error.
    if (!(utc ? gmtime_r(&t, &parts) : localtime_r(&t, &parts))) return "1970-01-01T00:00:00Z";
    char buffer[64];
    const long long year = static_cast<long long>(parts.tm_year) + 1900;
    int n = std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02dT%02d:%02d:%02d", year, parts.tm_mon + 1,
                          parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    std::string text(buffer, static_cast<size_t>(n));
    if (utc) return text + "Z";
    // tm_gmtoff is seconds east of UTC; -16200 gives magnitude 16200, hours 4 and minutes 270 % 60
    // = 30, so "-04:30".
    const long offset = parts.tm_gmtoff;
    const long magnitude = offset < 0 ? -offset : offset;
    std::snprintf(buffer, sizeof buffer, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600,
                  magnitude / 60 % 60);
    return text + buffer;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceAt(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every started group of three bytes gives four digits: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) |
                           uint32_t(uint8_t(bytes[i + 2]));
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    const size_t rest = bytes.size() - i;
    // One leftover byte gives two digits and "==", two give three digits and one "=".
    if (rest > 0) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    // Bytes from 0x80 up are copied unchanged, which is why the text must already be valid UTF-8.
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F)
                AppendHexByte(out, "\\u00", c);
            else
                out += ch;
        }
    }
    out += '"';
}

void AppendJsonText(std::string& out, std::string_view key, std::string_view text) {
    out += '"';
    // The key is written as given, unescaped, and only the pair is written, so the caller adds any
    // comma.
    out += key;
    if (IsValidUtf8(text)) {
        out += "\":";
        AppendJsonString(out, text);
    } else {
        // An invalid text renames the field, e.g. key "name" becomes "name_bytes", so a reader can
        // tell Base64 from a name.
        out += "_bytes\":\"";
        out += Base64(text);
        out += '"';
    }
}

std::string IsoLocalTime(int64_t seconds) { return FormatIso(seconds, false); }
std::string IsoUtcTime(int64_t seconds) { return FormatIso(seconds, true); }

std::string PrometheusLabelValue(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceAt(text, i);
        // Only the first byte of a bad sequence is escaped; the walk resumes at the next byte,
        // which may start a valid sequence.
        if (n == 0) {
            AppendHexByte(out, "\\\\x", static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        const char c = text[i];
        // A backslash is doubled in the value itself, so that a name spelt like an
        // escaped byte cannot give another file's series.
        if (c == '\\')
            out += "\\\\\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out.append(text.substr(i, n));
        i += n;
    }
    out += '"';
    return out;
}

}  // namespace quillory

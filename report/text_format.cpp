#include "report/text_format.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>


namespace quillory {

namespace {

// Pads come out of one run of blanks, so no pad is ever longer than it.
constexpr size_t kSpaceRunLength = 200;

constexpr const char* kUnknownTimeCell = "(unknown)       ";

// Label "Base directory... " that precedes an abbreviated path in the header.
constexpr int kLabelCells = 18;

// A fixed-pitch cell is 0.6 em: 12 twips for each point of the font size.
constexpr int kTwipsPerCellPoint = 12;
constexpr int kDefaultFontSize = 10;

std::string GroupDigits(const std::string& separator, uint64_t magnitude, bool negative) {
    const std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + (digits.size() / 3) * separator.size() + 1);
    if (negative) out += '-';
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

std::string Padding(size_t length, size_t width) {
    if (length >= width) return {};
    static const std::string spaceRun(kSpaceRunLength, ' ');
    return spaceRun.substr(0, std::min(width - length, kSpaceRunLength));
}

// Rounded decimal digits of a non-negative value with fractionDigits digits after
// the point, and the position of the point within them (may be negative or past
// the end). As the C runtime's fcvt does, the value is first written with 17
// significant digits and that text is rounded half up, so an exact half always
// goes up (printf would round it to even).
struct RoundedDigits {
    std::string digits;
    int pointPosition = 0;
};

RoundedDigits RoundHalfUp(double value, int fractionDigits) {
    RoundedDigits result;
    if (!std::isfinite(value) || value <= 0.0) return result;

    // to_chars, unlike printf, never takes the decimal point from the locale.
    char buffer[40];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 16);
    std::string significant;
    const char* p = buffer;
    for (; p != written.ptr && *p != 'e'; ++p) {
        if (*p != '.') significant += *p;
    }
    // The exponent is read only within the written characters: the buffer holds
    // no terminating NUL, so a C string function would run on into the stack.
    int exponent = 0;
    if (p != written.ptr) {
        const char* e = p + 1;
        if (e != written.ptr && *e == '+') ++e;
        std::from_chars(e, written.ptr, exponent);
    }
    result.pointPosition = exponent + 1;

    const int keep = result.pointPosition + fractionDigits;
    if (keep < 0) return result;
    if (keep >= static_cast<int>(significant.size())) {
        result.digits = significant + std::string(keep - significant.size(), '0');
        return result;
    }
    result.digits = significant.substr(0, keep);
    if (significant[keep] >= '5') {
        int i = keep - 1;
        for (; i >= 0 && result.digits[i] == '9'; --i) result.digits[i] = '0';
        if (i >= 0) {
            ++result.digits[i];
        } else {
            result.digits.insert(result.digits.begin(), '1');
            ++result.pointPosition;
        }
    }
    return result;
}

void PutDigits(char* out, int value, int count) {
    for (int i = count - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
}

std::string FormatLocalTimeUncached(int64_t seconds, DateFormat format) {
    const time_t t = static_cast<time_t>(seconds);
    tm fields{};
    if (localtime_r(&t, &fields) == nullptr) return kUnknownTimeCell;
    // The cell has room for four year digits; tm_year is checked before adding
    // 1900 so that a year near INT_MAX cannot overflow.
    if (fields.tm_year < -1900 || fields.tm_year > 9999 - 1900) return kUnknownTimeCell;
    const int year = fields.tm_year + 1900;
    const int day = fields.tm_mday;
    const int month = fields.tm_mon + 1;
    char cell[] = "00/00/0000 00:00";
    switch (format) {
    case DateFormat::DMY:
        PutDigits(cell, day, 2), PutDigits(cell + 3, month, 2), PutDigits(cell + 6, year, 4);
        break;
    case DateFormat::YMD:
        // "yyyy/MM/dd HH:mm"
        PutDigits(cell, year, 4), cell[4] = '/', PutDigits(cell + 5, month, 2), cell[7] = '/';
        PutDigits(cell + 8, day, 2);
        break;
    default:
        PutDigits(cell, month, 2), PutDigits(cell + 3, day, 2), PutDigits(cell + 6, year, 4);
        break;
    }
    PutDigits(cell + 11, fields.tm_hour, 2);
    PutDigits(cell + 14, fields.tm_min, 2);
    return std::string(cell, 16);
}

// Items of one directory often share their minute: the last cell is kept.
std::string FormatLocalTime(int64_t seconds, DateFormat format) {
    struct Cache {
        int64_t minute = INT64_MIN;
        DateFormat format = DateFormat::NotChosen;
        std::string timeZone;
        std::string cell;
    };
    static thread_local Cache cache;
    const int64_t minute = seconds / 60 - (seconds % 60 < 0 ? 1 : 0);  // floor, without overflow
    const char* tz = std::getenv("TZ");
    const std::string_view timeZone = tz ? tz : "";
    if (minute != cache.minute || format != cache.format || timeZone != cache.timeZone) {
        cache.cell = FormatLocalTimeUncached(seconds, format);
        cache.minute = minute;
        cache.format = format;
        cache.timeZone = timeZone;
    }
    return cache.cell;
}

// English day and month names whatever the user's locale.
locale_t ClassicLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}


}  // namespace

TextStyle TextStyleOf(const ReportOptions& options, const RunState& run) {
    TextStyle style;
    style.ThousandsSeparator = run.ThousandsSeparator;
    style.DecimalSeparator = run.DecimalSeparator;
    style.DateFormat = options.General.DateFormat;
    style.PaperWidth = run.PaperWidth;
    style.FontSize = options.General.FontSize;
    style.Margins = options.General.Margins();
    return style;
}

std::string FormatCount(const TextStyle& style, int64_t value) {
    // Negate in unsigned arithmetic so that the most negative value has a magnitude.
    const uint64_t magnitude =
        value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return GroupDigits(style.ThousandsSeparator, magnitude, value < 0);
}

std::string FormatUnsignedCount(const TextStyle& style, uint64_t value) {
    return GroupDigits(style.ThousandsSeparator, value, false);
}

std::string FormatUnsignedCount(const std::string& thousandsSeparator, uint64_t value) {
    return GroupDigits(thousandsSeparator, value, false);
}

std::string FormatFileTime(const TextStyle& style, FileTime time) {
    if (time == kUnknownFileTime) return kUnknownTimeCell;
    return FormatLocalTime(FileTimeSeconds(time), style.DateFormat);
}

std::string FormatRangeTime(const TextStyle& style, int64_t seconds) {
    return FormatLocalTime(seconds, style.DateFormat);
}

std::string FormatWholePercent(double percent) {
    const RoundedDigits rounded = RoundHalfUp(std::fabs(percent), 0);
    if (rounded.digits.empty()) return " 0%";
    return RightJustify(rounded.digits, 2) + "%";
}

std::string FormatDecimalPercent(const TextStyle& style, double percent) {
    const std::string& point = style.DecimalSeparator;
    if (!(percent >= 0.005)) return "   " + point + "00%";

    RoundedDigits rounded = RoundHalfUp(percent, 2);
    if (rounded.digits.size() == 1) {
        rounded.digits.insert(rounded.digits.begin(), '0');
        rounded.pointPosition = 0;
    }
    const size_t wholeLength = static_cast<size_t>(std::max(rounded.pointPosition, 0));
    const std::string whole = rounded.digits.substr(0, wholeLength);
    return RightJustify(whole, 3) + point + rounded.digits.substr(wholeLength) + "%";
}

std::string LeftJustify(std::string_view text, size_t width) {
    std::string out(text);
    out += Padding(TextCells(text), width);
    return out;
}

std::string RightJustify(std::string_view text, size_t width) {
    std::string out = Padding(TextCells(text), width);
    out += text;
    return out;
}

int SequenceWidthFor(int64_t count) {
    // The length of the largest formatted number of each range with a
    // one-character separator; 3 is the width of "SEQ".
    if (count < 1000) return 3;
    if (count <= 9999) return 5;
    if (count <= 99999) return 6;
    if (count <= 999999) return 7;
    if (count <= 9999999) return 9;
    return 10;
}

std::string FormatSequenceCell(const TextStyle& style, int64_t number, int width) {
    return RightJustify(FormatCount(style, number), static_cast<size_t>(std::max(width, 0)));
}

std::string SequenceTitle(int width) {
    static const std::string kTitle = "       SEQ";
    const size_t n = std::min(static_cast<size_t>(std::max(width, 0)), kTitle.size());
    return kTitle.substr(kTitle.size() - n);
}

std::string SequenceUnderline(int width) {
    static const std::string kUnderline = "----------";
    const size_t n = std::min(static_cast<size_t>(std::max(width, 0)), kUnderline.size());
    return kUnderline.substr(kUnderline.size() - n);
}

std::string FormatTimeSpan(int64_t seconds) {
    // A span can only be negative when the clock was set back during the run.
    if (seconds < 0) seconds = 0;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return buffer;
}

std::string FormatReportDate(int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    tm fields{};
    const locale_t locale = ClassicLocale();
    if (localtime_r(&t, &fields) == nullptr || locale == static_cast<locale_t>(0)) return {};
    char buffer[128];
    const size_t length = strftime_l(buffer, sizeof buffer, "%A, %B %d, %Y  %H:%M", &fields, locale);
    return std::string(buffer, length);
}

int PrintableLineWidth(const TextStyle& style) {
    int fontSize = style.FontSize;
    // A font size of zero or less cannot be shown; the view falls back to its
    // default size, and so does the measure (it would otherwise divide by zero).
    if (fontSize <= 0) fontSize = kDefaultFontSize;
    const int64_t twips = int64_t{style.PaperWidth} - style.Margins.Left - style.Margins.Right;
    return static_cast<int>(twips / (int64_t{kTwipsPerCellPoint} * fontSize));
}


std::string AbbreviatePath(const TextStyle& style, const std::string& path, bool leaveRoomForLabel) {
    int available = PrintableLineWidth(style);
    if (leaveRoomForLabel) available -= kLabelCells;
    const auto fits = [available](const std::string& text) {
        return static_cast<int64_t>(TextCells(text)) <= available;
    };
    if (fits(path)) return path;

    // Keep the last component and drop whole directories in front of it, one
    // more each round, until the line fits or nothing is left to drop.
    const size_t last = path.rfind('/');
    std::string head = last == std::string::npos ? std::string() : path.substr(0, last);
    const std::string tail = last == std::string::npos ? path : path.substr(last);
    for (;;) {
        const size_t cut = head.rfind('/');
        const bool exhausted = cut == std::string::npos || cut <= 1;
        head = exhausted ? std::string(" ") : head.substr(0, cut);
        std::string candidate = head + "/..." + tail;
        if (exhausted || fits(candidate)) return candidate;
    }
}

}  // namespace quillory

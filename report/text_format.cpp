#include "report/text_format.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The decimal digits of value grouped in threes, written backwards from end (at
// most kMaxGroupedBytes before it); returns where they begin. cells is set to
// their width in character cells.
constexpr size_t kMaxSeparatorBytes = 8;
constexpr size_t kMaxGroupedBytes = 1 + 20 + 6 * kMaxSeparatorBytes;

// "00" to "99", two digits at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* GroupDigitsBackwards(char* end, std::string_view separator, uint64_t magnitude, bool negative, size_t& cells) {
    // Most separators are one ASCII byte, one cell.
    const size_t separatorCells =
        separator.size() == 1 && static_cast<unsigned char>(separator[0]) < 0x80 ? 1 : TextCells(separator);
    char* p = end;
    cells = 0;
    // Three digits and a separator at a time, then the leading group.
    while (magnitude >= 1000) {
        const auto group = static_cast<unsigned>(magnitude % 1000);
        magnitude /= 1000;
        p -= 3;
        p[0] = static_cast<char>('0' + group / 100);
        std::memcpy(p + 1, kDigitPairs + 2 * (group % 100), 2);
        if (separator.size() == 1) {
            *--p = separator[0];
        } else {
            p -= separator.size();
            std::copy(separator.begin(), separator.end(), p);
        }
        cells += 3 + separatorCells;
    }
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++cells;
    } while (magnitude != 0);
    if (negative) {
        *--p = '-';
        ++cells;
    }
    return p;
}

void AppendGrouped(std::string& out, std::string_view separator, uint64_t magnitude, bool negative, size_t width) {
    // A separator longer than any locale's is grouped through a string of its own.
    if (separator.size() > kMaxSeparatorBytes) {
        std::string digits;
        const std::string plain = std::to_string(magnitude);
        if (negative) digits += '-';
        for (size_t i = 0; i < plain.size(); ++i) {
            if (i > 0 && (plain.size() - i) % 3 == 0) digits += separator;
            digits += plain[i];
        }
        AppendRightJustified(out, digits, width);
        return;
    }
    // The blanks of a column's width go in front of the digits in the same buffer,
    // so that the cell is appended at once.
    constexpr size_t kPadRoom = 64;
    char buffer[kPadRoom + kMaxGroupedBytes];
    char* const end = buffer + sizeof buffer;
    size_t cells = 0;
    char* begin = GroupDigitsBackwards(end, separator, magnitude, negative, cells);
    if (cells < width) {
        const size_t pad = width - cells;
        if (pad <= kPadRoom) {
            begin -= pad;
            std::fill(begin, begin + pad, ' ');
        } else {
            AppendBlanks(out, pad);
        }
    }
    out.append(begin, static_cast<size_t>(end - begin));
}

std::string GroupDigits(const std::string& separator, uint64_t magnitude, bool negative) {
    std::string out;
    AppendGrouped(out, separator, magnitude, negative, 0);
    return out;
}

uint64_t Magnitude(int64_t value) {
    // Negated in unsigned arithmetic so that the most negative value has a magnitude.
    return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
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

// The date part of a cell, "MM/DD/YYYY " in the chosen order, from local fields;
// false when the year does not fit four digits.
bool PutDatePart(char* cell, const tm& fields, DateFormat format) {
    // tm_year is checked before adding 1900 so that a year near INT_MAX cannot overflow.
    if (fields.tm_year < -1900 || fields.tm_year > 9999 - 1900) return false;
    const int year = fields.tm_year + 1900;
    const int day = fields.tm_mday;
    const int month = fields.tm_mon + 1;
    cell[2] = cell[5] = '/';
    cell[10] = ' ';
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
    return true;
}

constexpr size_t kTimeCellLength = 16;
constexpr size_t kDatePartLength = 11;

void PutTimeOfDay(char* cell, int64_t secondsOfDay) {
    PutDigits(cell, static_cast<int>(secondsOfDay / 3600), 2);
    cell[2] = ':';
    PutDigits(cell + 3, static_cast<int>(secondsOfDay / 60 % 60), 2);
}

void AppendUncachedTime(std::string& out, int64_t seconds, DateFormat format) {
    const time_t t = static_cast<time_t>(seconds);
    tm fields{};
    char cell[kTimeCellLength];
    if (localtime_r(&t, &fields) == nullptr || !PutDatePart(cell, fields, format)) {
        out += kUnknownTimeCell;
        return;
    }
    PutTimeOfDay(cell + kDatePartLength, int64_t{fields.tm_hour} * 3600 + fields.tm_min * 60);
    out.append(cell, kTimeCellLength);
}

constexpr int64_t kSecondsPerDay = 86400;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// English day and month names whatever the user's locale.
locale_t ClassicLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}


}  // namespace

// Local days by the UTC day they overlap: a day's UTC offset never reaches 24
// hours, so at most two local days meet one UTC day, the one already running at
// its start (entry 0) and one beginning within it (entry 1). Only days of 86,400
// seconds at one offset are kept; a day with a clock change (or a leap second)
// is converted cell by cell.
struct DayCache::Table {
    static constexpr size_t kSlots = 2048;  // five and a half years before two days share a slot
    struct Day {
        int64_t Start = 1;  // local midnight in UTC seconds; Start > End: empty
        int64_t End = 0;
        char Date[kDatePartLength];
    };
    Day Days[kSlots][2];
    DateFormat Format = DateFormat::NotChosen;
};

DayCache::DayCache() = default;
DayCache::DayCache(const DayCache&) {}
DayCache& DayCache::operator=(const DayCache&) {
    table_.reset();
    return *this;
}
DayCache::DayCache(DayCache&&) noexcept = default;
DayCache& DayCache::operator=(DayCache&&) noexcept = default;
DayCache::~DayCache() = default;

void DayCache::AppendCell(std::string& out, int64_t seconds, DateFormat format) {
    if (!table_) {
        // The zone is read once per report, whatever it was when an earlier one ran.
        tzset();
        table_ = std::make_unique<Table>();
        table_->Format = format;
    }
    if (format != table_->Format) {
        table_ = std::make_unique<Table>();
        table_->Format = format;
    }
    // Far outside the years a cell can show the division below could overflow.
    constexpr int64_t kFarSeconds = int64_t{1} << 40;
    if (seconds > kFarSeconds || seconds < -kFarSeconds) return AppendUncachedTime(out, seconds, format);

    const int64_t utcDay = FloorDiv(seconds, kSecondsPerDay);
    Table::Day(&slot)[2] = table_->Days[static_cast<size_t>(utcDay) % Table::kSlots];
    for (const Table::Day& day : slot) {
        if (seconds >= day.Start && seconds < day.End) {
            char cell[kTimeCellLength];
            std::copy(day.Date, day.Date + kDatePartLength, cell);
            PutTimeOfDay(cell + kDatePartLength, seconds - day.Start);
            out.append(cell, kTimeCellLength);
            return;
        }
    }

    const time_t t = static_cast<time_t>(seconds);
    tm fields{};
    Table::Day day;
    if (localtime_r(&t, &fields) == nullptr || !PutDatePart(day.Date, fields, format)) {
        out += kUnknownTimeCell;
        return;
    }
    day.Start = seconds - (int64_t{fields.tm_hour} * 3600 + fields.tm_min * 60 + fields.tm_sec);
    day.End = day.Start + kSecondsPerDay;
    // The day is whole only if its first and last seconds read as 00:00:00 and
    // 23:59:59 of the same date.
    const auto reads = [&fields](int64_t at, int hour, int minute, int second) {
        const time_t u = static_cast<time_t>(at);
        tm other{};
        return localtime_r(&u, &other) != nullptr && other.tm_mday == fields.tm_mday &&
               other.tm_mon == fields.tm_mon && other.tm_year == fields.tm_year && other.tm_hour == hour &&
               other.tm_min == minute && other.tm_sec == second;
    };
    if (reads(day.Start, 0, 0, 0) && reads(day.End - 1, 23, 59, 59)) {
        const int64_t firstUtcDay = FloorDiv(day.Start, kSecondsPerDay);
        const int64_t lastUtcDay = FloorDiv(day.End - 1, kSecondsPerDay);
        for (int64_t u = firstUtcDay; u <= lastUtcDay; ++u) {
            const int entry = day.Start <= u * kSecondsPerDay ? 0 : 1;
            table_->Days[static_cast<size_t>(u) % Table::kSlots][entry] = day;
        }
    }
    char cell[kTimeCellLength];
    std::copy(day.Date, day.Date + kDatePartLength, cell);
    PutTimeOfDay(cell + kDatePartLength, int64_t{fields.tm_hour} * 3600 + fields.tm_min * 60);
    out.append(cell, kTimeCellLength);
}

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
    return GroupDigits(style.ThousandsSeparator, Magnitude(value), value < 0);
}

void AppendCount(std::string& out, const TextStyle& style, int64_t value, size_t width) {
    AppendGrouped(out, style.ThousandsSeparator, Magnitude(value), value < 0, width);
}

void AppendUnsignedCount(std::string& out, const TextStyle& style, uint64_t value, size_t width) {
    AppendGrouped(out, style.ThousandsSeparator, value, false, width);
}

std::string FormatUnsignedCount(const TextStyle& style, uint64_t value) {
    return GroupDigits(style.ThousandsSeparator, value, false);
}

std::string FormatUnsignedCount(const std::string& thousandsSeparator, uint64_t value) {
    return GroupDigits(thousandsSeparator, value, false);
}

std::string FormatFileTime(const TextStyle& style, FileTime time) {
    std::string cell;
    AppendFileTime(cell, style, time);
    return cell;
}

void AppendFileTime(std::string& out, const TextStyle& style, FileTime time) {
    if (time == kUnknownFileTime) {
        out += kUnknownTimeCell;
        return;
    }
    style.Days.AppendCell(out, FileTimeSeconds(time), style.DateFormat);
}

std::string FormatRangeTime(const TextStyle& style, int64_t seconds) {
    std::string cell;
    style.Days.AppendCell(cell, seconds, style.DateFormat);
    return cell;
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
    std::string out;
    AppendLeftJustified(out, text, width);
    return out;
}

std::string RightJustify(std::string_view text, size_t width) {
    std::string out;
    AppendRightJustified(out, text, width);
    return out;
}

void AppendBlanks(std::string& out, size_t count) { out.append(std::min(count, kSpaceRunLength), ' '); }

void AppendLeftJustified(std::string& out, std::string_view text, size_t width) {
    out.append(text);
    const size_t cells = TextCells(text);
    if (cells < width) AppendBlanks(out, width - cells);
}

void AppendRightJustified(std::string& out, std::string_view text, size_t width) {
    const size_t cells = TextCells(text);
    if (cells < width) AppendBlanks(out, width - cells);
    out.append(text);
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
    std::string cell;
    AppendCount(cell, style, number, static_cast<size_t>(std::max(width, 0)));
    return cell;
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


namespace {
// The C library's search from the end, word at a time, rather than byte by byte.
size_t LastSlash(std::string_view text) {
    if (text.empty()) return std::string_view::npos;  // its data may be null
    const void* slash = memrchr(text.data(), '/', text.size());
    return slash ? static_cast<size_t>(static_cast<const char*>(slash) - text.data()) : std::string_view::npos;
}
}  // namespace

void AppendAbbreviatedPath(std::string& out, const TextStyle& style, std::string_view path, bool leaveRoomForLabel) {
    int64_t available = PrintableLineWidth(style);
    if (leaveRoomForLabel) available -= kLabelCells;
    // No byte takes more than one cell, so most paths fit without being measured.
    if (static_cast<int64_t>(path.size()) <= available) {
        out.append(path);
        return;
    }

    // Keep the last component and drop whole directories in front of it, one
    // more each round, until the line fits or nothing is left to drop. The text is
    // cut only before a "/", where no character is split, so the cells of the
    // parts add up to those of the whole.
    const size_t last = LastSlash(path);
    std::string_view head = last == std::string_view::npos ? std::string_view() : path.substr(0, last);
    const std::string_view tail = last == std::string_view::npos ? path : path.substr(last);
    const int64_t tailCells = static_cast<int64_t>(TextCells(tail));
    int64_t headCells = static_cast<int64_t>(TextCells(head));
    if (headCells + tailCells <= available) {
        out.append(path);
        return;
    }
    for (;;) {
        const size_t cut = LastSlash(head);
        if (cut == std::string_view::npos || cut <= 1) {
            out.append(" /...");
            out.append(tail);
            return;
        }
        headCells -= static_cast<int64_t>(TextCells(head.substr(cut)));
        head = head.substr(0, cut);
        if (headCells + 4 + tailCells <= available) {
            out.append(head);
            out.append("/...");
            out.append(tail);
            return;
        }
    }
}

std::string AbbreviatePath(const TextStyle& style, const std::string& path, bool leaveRoomForLabel) {
    std::string out;
    AppendAbbreviatedPath(out, style, path, leaveRoomForLabel);
    return out;
}

}  // namespace quillory

// Formats shared by every report: numbers, dates, percentages, padded cells and
// shortened paths, in the conventions of a TextStyle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/file_time.h"
#include "core/report_options.h"
#include "core/run_state.h"
#include "core/text_cells.h"

namespace quillory {

inline constexpr int kTotalsWidth = 26;

// The date parts of the local days a report has met, so that a time cell costs a
// look-up and two divisions rather than a calendar conversion. The time zone is
// read when the first cell is asked for; a copy starts empty.
class DayCache {
public:
    DayCache();
    DayCache(const DayCache&);
    DayCache& operator=(const DayCache&);
    DayCache(DayCache&&) noexcept;
    DayCache& operator=(DayCache&&) noexcept;
    ~DayCache();

    // Appends the 16-character cell of a time in whole seconds.
    void AppendCell(std::string& out, int64_t seconds, quillory::DateFormat format);

private:
    struct Table;
    std::unique_ptr<Table> table_;
};

// The conventions cells are written in: the user's separators and date order, and
// what sets the printable width of a line (paper, margins, font). One style serves
// one report: it also keeps the report's day cache.
struct TextStyle {
    std::string ThousandsSeparator = ",";
    std::string DecimalSeparator = ".";
    quillory::DateFormat DateFormat = quillory::DateFormat::MDY;
    int32_t PaperWidth = 12240;
    int32_t FontSize = 10;
    MarginRect Margins;
    mutable DayCache Days;
};

TextStyle TextStyleOf(const ReportOptions& options, const RunState& run);

// Decimal digits grouped in threes with the thousands separator.
std::string FormatCount(const TextStyle& style, int64_t value);
std::string FormatUnsignedCount(const TextStyle& style, uint64_t value);
std::string FormatUnsignedCount(const std::string& thousandsSeparator, uint64_t value);

// "MM/DD/YYYY HH:MM" (in the style's date order) in local time;
// "(unknown)       " when the time is unknown or cannot be converted.
std::string FormatFileTime(const TextStyle& style, FileTime time);
// The same for a time in whole seconds (the Time Range bounds).
std::string FormatRangeTime(const TextStyle& style, int64_t seconds);

// " 5%", "46%", "100%": whole percent, halves up, sign dropped.
std::string FormatWholePercent(double percent);
// " 45.68%", "  5.50%", "   .05%": two decimals, 7 characters.
std::string FormatDecimalPercent(const TextStyle& style, double percent);

std::string LeftJustify(std::string_view text, size_t width);
std::string RightJustify(std::string_view text, size_t width);

// The same cells appended to the line being built, with no text of their own.
// A count right-aligned in width cells (0: no padding).
void AppendCount(std::string& out, const TextStyle& style, int64_t value, size_t width = 0);
void AppendUnsignedCount(std::string& out, const TextStyle& style, uint64_t value, size_t width = 0);
void AppendFileTime(std::string& out, const TextStyle& style, FileTime time);
void AppendLeftJustified(std::string& out, std::string_view text, size_t width);
void AppendRightJustified(std::string& out, std::string_view text, size_t width);
void AppendBlanks(std::string& out, size_t count);

// Width of the sequence-number column for a report of count items.
int SequenceWidthFor(int64_t count);
std::string FormatSequenceCell(const TextStyle& style, int64_t number, int width);
std::string SequenceTitle(int width);
std::string SequenceUnderline(int width);

// "%H:%M:%S" of a span in seconds; whole days are not shown.
std::string FormatTimeSpan(int64_t seconds);
// "%A, %B %d, %Y  %H:%M" in local time with English names.
std::string FormatReportDate(int64_t seconds);

// Shortens path with "/..." so that it fits the printable width of a line: the
// paper width less the margins, in character cells of the report font; with
// leaveRoomForLabel the 18 cells of "Base directory... " are taken off.
std::string AbbreviatePath(const TextStyle& style, const std::string& path, bool leaveRoomForLabel);
void AppendAbbreviatedPath(std::string& out, const TextStyle& style, std::string_view path, bool leaveRoomForLabel);
// Character cells of one printed line with the style's paper, margins and font.
int PrintableLineWidth(const TextStyle& style);

}  // namespace quillory

namespace quillory {

// Control characters (below 0x20, and 0x7F) of a name or path written as C escapes
// (\t, \r, \n, \x1b), so that one item is always one line and tabs only separate
// cells. Other bytes, invalid UTF-8 included, pass unchanged.
std::string EscapeControls(std::string_view text);
void AppendEscaped(std::string& out, std::string_view text);
// A Tab-Delimited text cell: escaped, and prefixed with "'" when it begins with "=",
// "+", "-" or "@", so that a spreadsheet does not run it as a formula.
std::string TabTextCell(std::string_view text);
void AppendTabTextCell(std::string& out, std::string_view text);

}  // namespace quillory

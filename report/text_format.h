// Formats shared by every report: numbers, dates, percentages, padded cells and
// shortened paths. They read the process-wide separators and date format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/file_time.h"
#include "core/text_cells.h"

namespace quillory {

inline constexpr int kTotalsWidth = 26;

// Decimal digits grouped in threes with RunState.ThousandsSeparator.
std::string FormatCount(int64_t value);
std::string FormatUnsignedCount(uint64_t value);
std::string FormatSize64(int64_t value);

// "MM/DD/YYYY HH:MM" (order from GeneralOptions.DateFormat) in local time;
// "(unknown)       " when the time is unknown or cannot be converted.
std::string FormatFileTime(FileTime time);
// The same for a time in whole seconds (the Time Range bounds).
std::string FormatRangeTime(int64_t seconds);

// " 5%", "46%", "100%": whole percent, halves up, sign dropped.
std::string FormatWholePercent(double percent);
// " 45.68%", "  5.50%", "   .05%": two decimals, 7 characters.
std::string FormatDecimalPercent(double percent);

std::string LeftJustify(std::string_view text, size_t width);
std::string RightJustify(std::string_view text, size_t width);

// Width of the sequence-number column for a report of count items.
int SequenceWidthFor(int64_t count);
std::string FormatSequenceCell(int64_t number, int width);
std::string SequenceTitle(int width);
std::string SequenceUnderline(int width);

// "%H:%M:%S" of a span in seconds; whole days are not shown.
std::string FormatTimeSpan(int64_t seconds);
// "%A, %B %d, %Y  %H:%M" in local time with English names.
std::string FormatReportDate(int64_t seconds);

// Shortens path with "/..." so that it fits the printable width of a line: the
// paper width less the margins, in character cells of the report font; with
// leaveRoomForLabel the 18 cells of "Base directory... " are taken off.
std::string AbbreviatePath(const std::string& path, bool leaveRoomForLabel);
// Character cells of one printed line with the current paper, margins and font.
int PrintableLineWidth();

}  // namespace quillory

namespace quillory {

// Control characters (below 0x20, and 0x7F) of a name or path written as C escapes
// (\t, \r, \n, \x1b), so that one item is always one line and tabs only separate
// cells. Other bytes, invalid UTF-8 included, pass unchanged.
std::string EscapeControls(std::string_view text);
// A Tab-Delimited text cell: escaped, and prefixed with "'" when it begins with "=",
// "+", "-" or "@", so that a spreadsheet does not run it as a formula.
std::string TabTextCell(std::string_view text);

}  // namespace quillory

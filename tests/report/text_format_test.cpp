/*
 * Tests for the report's text formatting: grouped counts, right-aligned count cells, file-time
 * cells checked against the C library's own calendar conversion, whole and decimal percents,
 * escaping of control bytes, justification, sequence columns, time spans, the report date, page
 * width in cells and path abbreviation. The ContextTest fixtures hold run settings in Run() and
 * option settings in Options(). CurrentStyle() turns those settings into a TextStyle, which the
 * formatters take as an argument, so each test changes a setting first and calls CurrentStyle()
 * after. Time-zone cases wrap their work in a TimeZoneGuard or, in one test, set TZ directly to
 * show that each new style reads the zone afresh.
 */
#include "report/text_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "support/context_test.h"
#include "support/report_harness.h"
#include "scan/scan_base.h"
#include "support/time_zone_guard.h"

namespace quillory {
namespace {

// 2026-12-14 10:05:00 UTC, a Monday.
constexpr int64_t kMonday = 1797242700;

using testing::TimeZoneGuard;

// Paper width that leaves exactly `cells` cells between the default margins
// at the default 10-point font (120 twips a cell).
int32_t PaperWidthForCells(int cells) { return 720 + 720 + 120 * cells; }

using NumberFormat = testing::ContextTest<>;

// The separator comes from Run() and can be empty, one byte or several bytes; a separator of
// several bytes is inserted as a whole between each group of three digits.
TEST_F(NumberFormat, GroupsDigitsWithTheThousandsSeparator) {
    struct Case {
        const char* separator;
        int64_t value;
        const char* expected;
    };
    // The int64 limits check both ends of the signed range. The most negative value has no
    // positive int64 counterpart, yet its full magnitude must still be printed.
    const std::vector<Case> cases = {
        {",", 0, "0"},
        {",", 7, "7"},
        {",", 999, "999"},
        {",", 1000, "1,000"},
        {",", 1234567, "1,234,567"},
        {",", 1000001, "1,000,001"},
        {",", 10010100, "10,010,100"},
        {"", 1234567, "1234567"},
        {",", -999, "-999"},
        {",", -1000, "-1,000"},
        {",", -1234567, "-1,234,567"},
        {",", 5368709120, "5,368,709,120"},
        {",", std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"},
        {",", std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
        {".", 1234567, "1.234.567"},
        {".", -12345, "-12.345"},
        {" ", 1234567, "1 234 567"},
        {" ", 100000, "100 000"},
        {"\xE2\x80\x99", 1234567, "1\xE2\x80\x99" "234\xE2\x80\x99" "567"},
    };
    for (const Case& c : cases) {
        // Set before CurrentStyle() is called below, because the style is built from the run
        // settings at the moment it is made.
        Run().ThousandsSeparator = c.separator;
        EXPECT_EQ(FormatCount(CurrentStyle(), c.value), c.expected) << c.separator << " " << c.value;
        // Same call again, so that a second formatting with unchanged settings is shown to give
        // identical text rather than text carried over from the first.
        EXPECT_EQ(FormatCount(CurrentStyle(), c.value), c.expected) << c.separator << " " << c.value;
    }
}

// No separator is set before the first four checks, so they use the fixture's default, which the
// expectations show to be a comma. uint64 max lies past every int64 value, so the unsigned path
// needs its own digit handling.
TEST_F(NumberFormat, UnsignedCountCoversTheWholeRange) {
    EXPECT_EQ(FormatUnsignedCount(CurrentStyle(), 0), "0");
    EXPECT_EQ(FormatUnsignedCount(CurrentStyle(), 12345), "12,345");
    EXPECT_EQ(FormatUnsignedCount(CurrentStyle(), 4294967295u), "4,294,967,295");
    EXPECT_EQ(FormatUnsignedCount(CurrentStyle(), std::numeric_limits<uint64_t>::max()),
              "18,446,744,073,709,551,615");
    Run().ThousandsSeparator = ".";
    EXPECT_EQ(FormatUnsignedCount(CurrentStyle(), 1000000), "1.000.000");
}

// The width counts character cells, not bytes. Text wider than the width is neither cut nor
// padded: 1000 in 4 cells gives "1,000", all 5 cells. Example: -999999 is "-999,999", 8 cells, so
// a width of 9 adds one blank in front.
TEST_F(NumberFormat, CellsAreRightAlignedInPlaceByCharacterCells) {
    struct Case {
        const char* separator;
        int64_t value;
        size_t width;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {",", 0, 0, "0"},
        {",", 0, 4, "   0"},
        {",", 999, 4, " 999"},
        {",", 1000, 4, "1,000"},
        {",", 1000, 6, " 1,000"},
        {",", -1, 3, " -1"},
        {",", -999999, 9, " -999,999"},
        {",", -1000000, 9, "-1,000,000"},
        {".", 1234567, 10, " 1.234.567"},
        {",", std::numeric_limits<int64_t>::max(), 26, " 9,223,372,036,854,775,807"},
        {",", std::numeric_limits<int64_t>::min(), 26, "-9,223,372,036,854,775,808"},
        {"", 1234567, 8, " 1234567"},
        // A separator of several bytes takes the cells of its characters only.
        {"\xE2\x80\xAF", 1234567, 10, " 1\xE2\x80\xAF" "234\xE2\x80\xAF" "567"},
        // Longer than any locale's: the same text by another road.
        {"<sep-sep-sep>", 1234, 20, "   1<sep-sep-sep>234"},
    };
    // Each case is run through both the signed and the unsigned append, and the two must agree
    // wherever both apply.
    for (const Case& c : cases) {
        Run().ThousandsSeparator = c.separator;
        const TextStyle style = CurrentStyle();
        // The "x|" prefix checks that the append pads after existing text and leaves that text as
        // it was.
        std::string line = "x|";
        AppendCount(line, style, c.value, c.width);
        EXPECT_EQ(line, std::string("x|") + c.expected) << c.separator << " " << c.value;
        // Negative values are skipped for the unsigned form because casting them to uint64_t would
        // wrap to huge numbers.
        if (c.value >= 0) {
            line = "x|";
            AppendUnsignedCount(line, style, static_cast<uint64_t>(c.value), c.width);
            EXPECT_EQ(line, std::string("x|") + c.expected) << c.separator << " " << c.value;
        }
    }
    // uint64 max grouped is 26 cells, so a width of 30 puts four blanks in front.
    Run().ThousandsSeparator = ",";
    std::string line;
    AppendUnsignedCount(line, CurrentStyle(), std::numeric_limits<uint64_t>::max(), 30);
    EXPECT_EQ(line, "    18,446,744,073,709,551,615");
}

// The cell as the calendar conversion gives it for each time on its own.
std::string ReferenceTimeCell(int64_t seconds, DateFormat format) {
    // The reference uses localtime_r, so it follows the same TZ that the style under test reads.
    const time_t t = static_cast<time_t>(seconds);
    tm f{};
    // tm_year counts from 1900, so the bounds keep the year within 0 to 9999, which fits the
    // four-digit field. A failed conversion or a year out of range gives the 16-cell unknown text,
    // the same width as a real cell.
    if (localtime_r(&t, &f) == nullptr || f.tm_year < -1900 || f.tm_year > 9999 - 1900) return "(unknown)       ";
    char cell[64];
    const int year = f.tm_year + 1900;
    // Day-first and year-first have their own branches. Every other DateFormat value takes the
    // month-first branch at the end.
    if (format == DateFormat::YMD)
        std::snprintf(cell, sizeof cell, "%04d/%02d/%02d %02d:%02d", year, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min);
    else if (format == DateFormat::DMY)
        std::snprintf(cell, sizeof cell, "%02d/%02d/%04d %02d:%02d", f.tm_mday, f.tm_mon + 1, year, f.tm_hour, f.tm_min);
    else
        std::snprintf(cell, sizeof cell, "%02d/%02d/%04d %02d:%02d", f.tm_mon + 1, f.tm_mday, year, f.tm_hour, f.tm_min);
    return cell;
}

using FileTimeCell = testing::ContextTest<>;

// Zones cycle through the three date orders by index (z % 3), so each order meets several zones.
// Every time is checked twice, forward and then in reverse, so any result that depends on earlier
// calls would differ on the second pass.
TEST_F(FileTimeCell, OneReportsCellsMatchTheCalendarAcrossDaysAndClockChanges) {
    // Zones with an hour's change, a half hour's (Lord Howe), none (Kolkata), a
    // southern summer, and an offset in seconds before 1892 (Amsterdam's local mean time).
    const char* zones[] = {"UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata",
                           "Europe/Amsterdam", "EST5EDT,M3.2.0,M11.1.0"};
    std::vector<int64_t> times;
    // Around the spring and autumn changes of 2026 in Europe and the United States,
    // to the second, then back and forth so that days already seen come again.
    for (int64_t change : {int64_t{1774746000}, int64_t{1792890000}, int64_t{1772953200}, int64_t{1793512800},
                           int64_t{1775314800}, int64_t{1791041400}}) {
        // 1799 seconds does not divide an hour, so the samples drift across minutes and seconds as
        // they step through two days each side of a change.
        for (int64_t d = -2 * 86400; d <= 2 * 86400; d += 1799) times.push_back(change + d);
        for (int64_t d : {-61, -60, -59, -1, 0, 1, 59, 60, 3599, 3600, 3601, 7200}) times.push_back(change + d);
    }
    // 86399 is one second short of a day. Over 400 steps the time of day moves back a second each
    // day while every calendar day is visited.
    for (int64_t t = 1767225600; t < 1767225600 + 400 * 86400; t += 86399) times.push_back(t);
    // Midnights and the seconds either side, irregular steps over three years, far dates.
    for (int64_t t = 1735689600; t < 1735689600 + 3 * 365 * 86400; t += 7 * 86400 + 3601) {
        times.push_back(t);
        times.push_back(t - 1);
    }
    // Fixed instants: zero and minus one around the epoch, and the first and last seconds of the
    // four-digit year range as the range tests below state them.
    for (int64_t t : {int64_t{-2208988800}, int64_t{-2524521600}, int64_t{-2524521601}, int64_t{-62167219200},
                      int64_t{-62167219201}, int64_t{253402300799}, int64_t{253402300800}, int64_t{0}, int64_t{-1},
                      int64_t{2214172740}, int64_t{15032385535}})
        times.push_back(t);
    // A copy is taken first because inserting a vector's own reverse iterators into itself can
    // reallocate and invalidate them partway through.
    const std::vector<int64_t> forward = times;
    times.insert(times.end(), forward.rbegin(), forward.rend());

    const DateFormat formats[] = {DateFormat::MDY, DateFormat::DMY, DateFormat::YMD};
    for (size_t z = 0; z < std::size(zones); ++z) {
        // The guard lives for one pass of the zone loop. The style below is made inside it, so it
        // sees this zone.
        TimeZoneGuard tz(zones[z]);
        const DateFormat format = formats[z % std::size(formats)];
        Options().General.DateFormat = format;
        const TextStyle style = CurrentStyle();
        for (int64_t t : times) {
            std::string cell;
            // A fraction just below the next second checks that nanoseconds never round the minute
            // up.
            AppendFileTime(cell, style, FileTimeFromSeconds(t, 999999999));
            // ASSERT stops at the first mismatch, which keeps a systematic error from flooding the
            // output with thousands of failures.
            ASSERT_EQ(cell, ReferenceTimeCell(t, format)) << zones[z] << " " << t;
            // The seconds-only range formatter must give exactly the cell that the file-time path
            // produced.
            ASSERT_EQ(FormatRangeTime(style, t), cell) << zones[z] << " " << t;
        }
    }
}

TEST_F(FileTimeCell, ClockChangeDaysReadAsTheCalendarDoes) {
    TimeZoneGuard tz("Europe/Berlin");
    Options().General.DateFormat = DateFormat::YMD;
    const TextStyle style = CurrentStyle();
    struct Case {
        int64_t seconds;
        const char* expected;
    };
    // 2026-03-29: 02:00 CET becomes 03:00 CEST; 2026-10-25: 03:00 CEST becomes 02:00 CET.
    const std::vector<Case> cases = {
        {1774738740, "2026/03/28 23:59"}, {1774738800, "2026/03/29 00:00"}, {1774745999, "2026/03/29 01:59"},
        {1774746000, "2026/03/29 03:00"}, {1774821599, "2026/03/29 23:59"}, {1774821600, "2026/03/30 00:00"},
        {1792889999, "2026/10/25 02:59"}, {1792890000, "2026/10/25 02:00"}, {1792893600, "2026/10/25 03:00"},
        {1774738800, "2026/03/29 00:00"}, {1774738740, "2026/03/28 23:59"},
    };
    // The last two cases repeat earlier times in reverse order. Their cells must come out the same
    // after the autumn hour that reads 02:00 twice.
    for (const Case& c : cases) {
        std::string cell;
        AppendFileTime(cell, style, FileTimeFromSeconds(c.seconds));
        EXPECT_EQ(cell, c.expected) << c.seconds;
    }
}

// The first style is made under the fixture's zone, which the first expectation shows to be UTC.
TEST_F(FileTimeCell, EachReportReadsTheTimeZoneWhenItStarts) {
    Options().General.DateFormat = DateFormat::YMD;
    const TextStyle utc = CurrentStyle();
    EXPECT_EQ(FormatFileTime(utc, FileTimeFromSeconds(kMonday)), "2026/12/14 10:05");
    // Changed between two reports of one process, without the caller telling the C library.
    setenv("TZ", "Asia/Tokyo", 1);
    // tzset() has not been called since setenv, so this result proves that making a style picks up
    // TZ by itself. Tokyo is nine hours ahead, so 10:05 becomes 19:05.
    const TextStyle tokyo = CurrentStyle();
    EXPECT_EQ(FormatFileTime(tokyo, FileTimeFromSeconds(kMonday)), "2026/12/14 19:05");
    // TZ is restored and tzset() called, so the C library's zone state is back to UTC for later
    // tests.
    setenv("TZ", "UTC", 1);
    tzset();
}

// NotChosen, and a value outside the enumeration, both fall back to month-first.
TEST_F(FileTimeCell, FollowsTheChosenDateOrder) {
    struct Case {
        DateFormat format;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {DateFormat::MDY, "12/14/2026 10:05"},
        {DateFormat::DMY, "14/12/2026 10:05"},
        {DateFormat::YMD, "2026/12/14 10:05"},
        {DateFormat::NotChosen, "12/14/2026 10:05"},
        {static_cast<DateFormat>(7), "12/14/2026 10:05"},
    };
    for (const Case& c : cases) {
        Options().General.DateFormat = c.format;
        const std::string cell = FormatFileTime(CurrentStyle(), FileTimeFromSeconds(kMonday, 999999999));
        EXPECT_EQ(cell, c.expected) << static_cast<int>(c.format);
        // Every order gives 16 cells: a 10-character date, a blank and a 5-character time.
        EXPECT_EQ(cell.size(), 16u);
        EXPECT_EQ(FormatRangeTime(CurrentStyle(), kMonday), c.expected) << static_cast<int>(c.format);
    }
}

TEST_F(FileTimeCell, PrintsDatesOutsideTheUsualRange) {
    Options().General.DateFormat = DateFormat::YMD;
    // Before 1970; a fraction of a second before midnight stays on the old day.
    EXPECT_EQ(FormatFileTime(CurrentStyle(), FileTimeFromSeconds(-14182940)), "1969/07/20 20:17");
    // A negative nanosecond part puts the instant half a second before the epoch, so the cell must
    // round toward the earlier minute, not toward zero.
    EXPECT_EQ(FormatFileTime(CurrentStyle(), FileTimeFromSeconds(0, -500000000)), "1969/12/31 23:59");
    // A raw record value of zero reads as the epoch itself.
    EXPECT_EQ(FormatFileTime(CurrentStyle(), 0), "1970/01/01 00:00");
    // After the 32-bit rollover of 2038.
    EXPECT_EQ(FormatFileTime(CurrentStyle(), FileTimeFromSeconds(2214172740)), "2040/02/29 23:59");
    // Past 2262, where nanoseconds since 1970 no longer fit 64 bits: ext4 keeps
    // times up to 2446, XFS and btrfs further.
    EXPECT_EQ(FormatFileTime(CurrentStyle(), FileTimeFromSeconds(10413792000)), "2300/01/01 00:00");
    EXPECT_EQ(FormatFileTime(CurrentStyle(), FileTimeFromSeconds(15032385535, 999999999)), "2446/05/10 22:38");
    // These two seconds lie on either side of INT64_MAX divided by 10^9, where a count in
    // nanoseconds would overflow. The ordering must still hold across that point.
    EXPECT_LT(FileTimeFromSeconds(9223372036), FileTimeFromSeconds(9223372037));
    // Seconds beyond what the record holds stop at its ends, never wrap around.
    EXPECT_GT(FileTimeFromSeconds(std::numeric_limits<int64_t>::max()), FileTimeFromSeconds(15032385535));
    EXPECT_LT(FileTimeFromSeconds(std::numeric_limits<int64_t>::min()), FileTimeFromSeconds(-30610224000));
    // The lower clamp must stay distinct from the unknown marker, so a clamped time is never
    // mistaken for a missing one.
    EXPECT_NE(FileTimeFromSeconds(std::numeric_limits<int64_t>::min()), kUnknownFileTime);
    // The clamped maximum lies past year 9999, so it prints as the unknown cell.
    EXPECT_EQ(FormatFileTime(CurrentStyle(), FileTimeFromSeconds(std::numeric_limits<int64_t>::max())), "(unknown)       ");
}

TEST_F(FileTimeCell, UnknownOrUnrepresentableTimesKeepTheColumnWidth) {
    const std::string unknown = "(unknown)       ";
    // The unknown text is padded to 16, the width of a real cell, so columns stay aligned.
    ASSERT_EQ(unknown.size(), 16u);
    EXPECT_EQ(FormatFileTime(CurrentStyle(), kUnknownFileTime), unknown);

    Options().General.DateFormat = DateFormat::MDY;
    // Four year digits, padded below 1000; years past 9999 or before 0 do not fit.
    EXPECT_EQ(FormatRangeTime(CurrentStyle(), 253402300799), "12/31/9999 23:59");
    EXPECT_EQ(FormatRangeTime(CurrentStyle(), 253402300800), unknown);
    EXPECT_EQ(FormatRangeTime(CurrentStyle(), -30610224000), "01/01/1000 00:00");
    EXPECT_EQ(FormatRangeTime(CurrentStyle(), -30610224060), "12/31/0999 23:59");
    EXPECT_EQ(FormatRangeTime(CurrentStyle(), -62167219200), "01/01/0000 00:00");
    EXPECT_EQ(FormatRangeTime(CurrentStyle(), -62167219201), unknown);
    // Beyond what the calendar conversion can represent at all.
    EXPECT_EQ(FormatRangeTime(CurrentStyle(), std::numeric_limits<int64_t>::max()), unknown);
    EXPECT_EQ(FormatRangeTime(CurrentStyle(), std::numeric_limits<int64_t>::min()), unknown);
}

TEST_F(FileTimeCell, EachEndOfARangeUsesItsOwnDaylightSavingOffset) {
    // A POSIX rule string rather than a zone name, so the change dates come from the string
    // itself.
    TimeZoneGuard tz("EST5EDT,M3.2.0,M11.1.0");
    Options().General.DateFormat = DateFormat::YMD;
    // 2026-07-01 13:00 UTC is summer time (UTC-4), 2026-12-14 14:00 UTC is winter (UTC-5).
    EXPECT_EQ(FormatRangeTime(CurrentStyle(), 1782910800), "2026/07/01 09:00");
    EXPECT_EQ(FormatRangeTime(CurrentStyle(), 1797256800), "2026/12/14 09:00");
}

using Percent = testing::ContextTest<>;

// Halves round away from zero and the sign is dropped: -45.5 gives "46%". Results under 10 get a
// leading blank so the number takes at least two characters; larger results widen the cell.
TEST_F(Percent, WholePercentRoundsHalvesUp) {
    struct Case {
        double percent;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {0.0, " 0%"},   {0.49, " 0%"},  {0.5, " 1%"},     {2.5, " 3%"},    {5.4, " 5%"},
        {9.5, "10%"},   {45.5, "46%"},  {99.4, "99%"},    {99.5, "100%"},  {100.0, "100%"},
        {-45.5, "46%"}, {-0.2, " 0%"},  {1234.5, "1235%"},
    };
    for (const Case& c : cases) {
        // No style is passed, so the whole percent uses no separator setting.
        EXPECT_EQ(FormatWholePercent(c.percent), c.expected) << c.percent;
    }
}

TEST_F(Percent, DecimalPercentHasTwoRoundedDecimals) {
    struct Case {
        double percent;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {45.678, " 45.68%"}, {5.5, "  5.50%"},    {0.05, "   .05%"},  {100.0, "100.00%"},
        {0.004, "   .00%"},  {0.005, "   .01%"},  {0.0, "   .00%"},  {-12.0, "   .00%"},
        {0.125, "   .13%"},  // an exact half goes up, not to even
        {0.995, "  1.00%"},  // reads as .995 although the double lies just below it
        {0.0996, "   .10%"}, {9.999, " 10.00%"}, {999.999, "1000.00%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDecimalPercent(CurrentStyle(), c.percent), c.expected) << c.percent;
    }
}

// The decimal point is taken from Run() through the style, like the thousands separator.
TEST_F(Percent, DecimalPercentUsesTheDecimalSeparator) {
    Run().DecimalSeparator = ",";
    EXPECT_EQ(FormatDecimalPercent(CurrentStyle(), 45.678), " 45,68%");
    // 0.001 rounds to zero hundredths but keeps the chosen separator.
    EXPECT_EQ(FormatDecimalPercent(CurrentStyle(), 0.001), "   ,00%");
    EXPECT_EQ(FormatDecimalPercent(CurrentStyle(), 0.05), "   ,05%");
}

// Leaves a deep run of stack filled with digits, so that a formatter reading past
// what it wrote into a stack buffer would find numbers there, not zeros.
[[gnu::noinline]] void FillStackWithDigits() {
    // volatile keeps the compiler from discarding stores that are never read. Together with
    // noinline, this makes the stack really hold the digits when the next formatter runs.
    volatile char stack[64 * 1024];
    // Digits cycle through '1' to '9', so no stray zero or NUL ends up in the filled stack.
    for (size_t i = 0; i < sizeof stack; ++i) stack[i] = static_cast<char>('1' + i % 9);
    (void)stack[sizeof stack - 1];
}

// Each formatter call runs straight after a stack fill. A formatter that used unwritten bytes of a
// stack buffer would pick up extra digits and fail to match.
TEST_F(Percent, EveryFormatterReadsOnlyWhatItWrote) {
    struct Case {
        double percent;
        const char* whole;
        const char* decimal;
    };
    // Exponents of both signs and of one and two digits, on either side of the point.
    const std::vector<Case> cases = {
        {1.7193, " 2%", "  1.72%"},     {0.0123, " 0%", "   .01%"},   {0.0051, " 0%", "   .01%"},
        {12.5, "13%", " 12.50%"},       {99.995, "100%", "100.00%"},  {171.93, "172%", "171.93%"},
        {1e-9, " 0%", "   .00%"},       {12345.678, "12346%", "12345.68%"},
        {1e15, "1000000000000000%", "1000000000000000.00%"},
    };
    // The whole set runs with both decimal points, so separator handling is also covered by the
    // stack check.
    for (const char* point : {".", ","}) {
        Run().DecimalSeparator = point;
        for (const Case& c : cases) {
            FillStackWithDigits();
            EXPECT_EQ(FormatWholePercent(c.percent), c.whole) << c.percent;
            FillStackWithDigits();
            std::string decimal = c.decimal;
            // Every decimal expectation contains '.', so find never returns npos here. The point
            // is swapped for the separator under test.
            decimal.replace(decimal.find('.'), 1, point);
            EXPECT_EQ(FormatDecimalPercent(CurrentStyle(), c.percent), decimal) << c.percent << " " << point;
            FillStackWithDigits();
            // 4096 allocated for 10000 bytes saves 1 - 0.4096 = 0.5904, which rounds to 59%.
            EXPECT_EQ(FormatWholePercent(ScanBase::CompressionRatio(10000, 4096)), "59%");
        }
    }
}

// Whenever the allocated space is at least the size, the ratio shows no saving. An empty file
// gives 0% rather than a division by zero.
TEST_F(Percent, CompressionRatioClaimsOnlyRealSavings) {
    struct Case {
        uint64_t size, allocated;
        const char* expected;
    };
    const Case cases[] = {
        {1000, 3100, " 0%"},         // allocated far above the size (small file, large blocks)
        {4096, 4096, " 0%"},         // nothing saved
        {1000, 999, " 0%"},          // a tenth of a percent
        {0, 4096, " 0%"},            // empty file
        {10000, 4096, "59%"},        // a real saving
        {5368709120, 1073741824, "80%"},
    };
    // Example: 5368709120 bytes kept in 1073741824 saves 1 - 1/5, which is 80%.
    for (const Case& c : cases)
        EXPECT_EQ(FormatWholePercent(ScanBase::CompressionRatio(c.size, c.allocated)), c.expected)
            << c.size << " " << c.allocated;
}

// Tab, newline and carriage return get their letter escapes. Other bytes below 0x20, and 0x7f,
// become \x followed by two lowercase hex digits.
TEST(Escape, ControlBytesAreEscapedWhereverTheyStand) {
    struct Case {
        char byte;
        const char* escaped;
    };
    const std::vector<Case> cases = {{'\t', "\\t"}, {'\n', "\\n"}, {'\r', "\\r"}, {'\x01', "\\x01"},
                                     {'\x1b', "\\x1b"}, {'\x1f', "\\x1f"}, {'\x7f', "\\x7f"}};
    // Bytes beside the control range, and high bytes, pass unchanged.
    const std::string whole = "ab \x7e\x80\xff\xc3\xa9xyz0123456789";
    // The space, 0x7e and bytes from 0x80 up pass through, so UTF-8 names stay intact.
    EXPECT_EQ(EscapeControls(whole), whole);
    // Names of every length up to past two words, a control byte in every place.
    for (size_t length = 0; length <= whole.size(); ++length) {
        const std::string plain = whole.substr(0, length);
        for (const Case& c : cases) {
            for (size_t at = 0; at <= plain.size(); ++at) {
                std::string name = plain;
                name.insert(at, 1, c.byte);
                const std::string expected = plain.substr(0, at) + c.escaped + plain.substr(at);
                EXPECT_EQ(EscapeControls(name), expected) << at;
                std::string cell = "=";
                // The tab-text cell appends exactly the escaped text after what is already there.
                AppendTabTextCell(cell, name);
                EXPECT_EQ(cell, "=" + expected) << at;
            }
        }
    }
    // A leading '=' gets a quote in front, so a spreadsheet reading the tab-separated text does
    // not take the cell for a formula.
    EXPECT_EQ(TabTextCell("=1+2"), "'=1+2");
    // A leading tab is escaped first. The cell then starts with a backslash, not '=', so no quote
    // is added.
    EXPECT_EQ(TabTextCell("\t=x"), "\\t=x");
    EXPECT_EQ(TabTextCell(""), "");
}

// Widths count character cells: the UTF-8 sample is 3 cells in 5 bytes, so it gets two blanks, not
// zero.
TEST(Justify, AppendedCellsPadByCharacterCells) {
    struct Case {
        const char* text;
        size_t width;
        const char* left;
        const char* right;
    };
    const std::vector<Case> cases = {
        {"ab", 5, "ab   ", "   ab"},
        {"\xC3\xA9t\xC3\xA9", 5, "\xC3\xA9t\xC3\xA9  ", "  \xC3\xA9t\xC3\xA9"},
        {"abcdef", 3, "abcdef", "abcdef"},
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        std::string left = "|", right = "|";
        AppendLeftJustified(left, c.text, c.width);
        AppendRightJustified(right, c.text, c.width);
        EXPECT_EQ(left, std::string("|") + c.left) << c.text;
        EXPECT_EQ(right, std::string("|") + c.right) << c.text;
    }
}

// These forms return a new string and follow the same rules as the append forms. Padding never
// exceeds 200 blanks: width 201 for one character gives exactly 200, and width 500 gives 200 as
// well.
TEST(Justify, PadsWithoutCuttingAndCapsThePad) {
    EXPECT_EQ(LeftJustify("ab", 5), "ab   ");
    EXPECT_EQ(RightJustify("ab", 5), "   ab");
    EXPECT_EQ(LeftJustify("abcdef", 3), "abcdef");
    EXPECT_EQ(RightJustify("abcdef", 3), "abcdef");
    EXPECT_EQ(LeftJustify("abc", 3), "abc");
    EXPECT_EQ(RightJustify("", 0), "");

    EXPECT_EQ(LeftJustify("x", 201), "x" + std::string(200, ' '));
    EXPECT_EQ(LeftJustify("x", 500), "x" + std::string(200, ' '));
    EXPECT_EQ(RightJustify("x", 500), std::string(200, ' ') + "x");
}

using Sequence = testing::ContextTest<>;

// The width is the grouped text of the count, with a floor of 3 and a cap of 10. For example, 1000
// is "1,000", 5 cells, and 1000000 is "1,000,000", 9 cells. Any count from 10000000 up, int64 max
// included, stays at 10.
TEST_F(Sequence, WidthGrowsWithTheCount) {
    const std::vector<std::pair<int64_t, int>> cases = {
        {0, 3},      {999, 3},     {1000, 5},     {9999, 5},      {10000, 6},
        {99999, 6},  {100000, 7},  {999999, 7},   {1000000, 9},   {9999999, 9},
        {10000000, 10}, {std::numeric_limits<int64_t>::max(), 10},
    };
    for (const auto& [count, width] : cases) {
        EXPECT_EQ(SequenceWidthFor(count), width) << count;
    }
}

// The cell is the grouped number right-aligned to the width. The title right-aligns "SEQ" to the
// same width, and the underline is that many dashes.
TEST_F(Sequence, CellsTitlesAndUnderlinesShareTheWidth) {
    EXPECT_EQ(FormatSequenceCell(CurrentStyle(), 7, 3), "  7");
    EXPECT_EQ(FormatSequenceCell(CurrentStyle(), 1234, 5), "1,234");
    EXPECT_EQ(FormatSequenceCell(CurrentStyle(), 12, 5), "   12");
    EXPECT_EQ(SequenceTitle(3), "SEQ");
    EXPECT_EQ(SequenceTitle(5), "  SEQ");
    EXPECT_EQ(SequenceTitle(10), "       SEQ");
    EXPECT_EQ(SequenceUnderline(3), "---");
    EXPECT_EQ(SequenceUnderline(9), "---------");
    EXPECT_EQ(SequenceUnderline(10), "----------");
}

// The hours are taken modulo a day, so two days plus 03:04:05 shows "03:04:05". Negative spans
// show zero.
TEST(TimeSpan, ShowsHoursWithinADay) {
    EXPECT_EQ(FormatTimeSpan(0), "00:00:00");
    EXPECT_EQ(FormatTimeSpan(67), "00:01:07");
    EXPECT_EQ(FormatTimeSpan(45), "00:00:45");
    EXPECT_EQ(FormatTimeSpan(23 * 3600 + 59 * 60 + 59), "23:59:59");
    EXPECT_EQ(FormatTimeSpan(24 * 3600), "00:00:00");
    EXPECT_EQ(FormatTimeSpan(2 * 86400 + 3 * 3600 + 4 * 60 + 5), "03:04:05");
    EXPECT_EQ(FormatTimeSpan(-5), "00:00:00");
}

// The weekday and month names are English whatever the locale. Two blanks separate the year from
// the time.
TEST(ReportDate, UsesEnglishNamesInLocalTime) {
    EXPECT_EQ(FormatReportDate(kMonday), "Monday, December 14, 2026  10:05");
    EXPECT_EQ(FormatReportDate(1772323200), "Sunday, March 01, 2026  00:00");
    // The POSIX string places the zone one hour ahead of UTC, so 10:05 becomes 11:05.
    TimeZoneGuard tz("CET-1");
    EXPECT_EQ(FormatReportDate(kMonday), "Monday, December 14, 2026  11:05");
}

using PathWidth = testing::ContextTest<>;

// A cell is 12 twips per point of font size, 120 at 10 points. The default page leaves 10800 twips
// between its margins, so it holds 90 cells. At 12 points, 10800 / 144 gives 75. With 1440-twip
// margins, 9360 / 120 gives 78.
TEST_F(PathWidth, CountsCellsOfTheFixedFont) {
    EXPECT_EQ(PrintableLineWidth(CurrentStyle()), 90);  // Letter, half-inch margins, 10 points
    Options().General.FontSize = 12;
    EXPECT_EQ(PrintableLineWidth(CurrentStyle()), 75);
    Options().General.FontSize = 10;
    Options().General.LeftMargin = 1440;
    Options().General.RightMargin = 1440;
    EXPECT_EQ(PrintableLineWidth(CurrentStyle()), 78);
    Options().General.FontSize = 0;  // not a usable size: the default one is measured
    EXPECT_EQ(PrintableLineWidth(CurrentStyle()), 78);
}

// Each valid UTF-8 sequence counts as one cell, whatever its width on screen. Each byte that does
// not form a complete sequence counts as one cell on its own.
TEST_F(PathWidth, TextCellsCountsCodePoints) {
    EXPECT_EQ(TextCells(""), 0u);
    EXPECT_EQ(TextCells("abc"), 3u);
    EXPECT_EQ(TextCells("caf\xC3\xA9"), 4u);         // é
    EXPECT_EQ(TextCells("\xE6\x97\xA5\xE6\x9C\xAC"), 2u);  // two CJK characters
    EXPECT_EQ(TextCells("\xF0\x9F\x98\x80"), 1u);    // one emoji
    EXPECT_EQ(TextCells("caf\xE9"), 4u);             // Latin-1 byte
    EXPECT_EQ(TextCells("\x80\x80"), 2u);            // stray continuation bytes
    // A lead byte with only one of its two continuation bytes counts as two cells, plus one for
    // the 'a'.
    EXPECT_EQ(TextCells("a\xE6\x97"), 3u);           // sequence cut short
    // Runs of ASCII longer than a word, with a sequence or a stray byte at every
    // place around the word's end.
    for (size_t before = 0; before <= 18; ++before) {
        for (size_t after : {size_t(0), size_t(1), size_t(9)}) {
            const std::string ascii(before, 'a'), tail(after, 'z');
            EXPECT_EQ(TextCells(ascii + "\xC3\xA9" + tail), before + 1 + after) << before << " " << after;
            EXPECT_EQ(TextCells(ascii + "\xE6\x97\xA5" + tail), before + 1 + after) << before << " " << after;
            EXPECT_EQ(TextCells(ascii + "\x80" + tail), before + 1 + after) << before << " " << after;
            // The truncated sequence at the very end contributes its two bytes as two cells.
            EXPECT_EQ(TextCells(ascii + "\xE6\x97"), before + 2) << before;
        }
    }
}

// The function is named in full: the suite's name stands for its fixture here.
using AbbreviatePath = testing::ContextTest<>;

// The label takes 18 cells, leaving 72 of the default 90. A path that fits is returned unchanged.
TEST_F(AbbreviatePath, DefaultPageFitsNinetyCellsOrSeventyTwoAfterTheLabel) {
    const std::string fits90 = "/" + std::string(89, 'a');
    const std::string fits72 = "/" + std::string(71, 'b');
    EXPECT_EQ(quillory::AbbreviatePath(CurrentStyle(), fits90, false), fits90);
    EXPECT_EQ(quillory::AbbreviatePath(CurrentStyle(), fits72, true), fits72);

    const std::string long91 = "/srv/" + std::string(40, 'c') + "/" + std::string(45, 'd');
    ASSERT_EQ(long91.size(), 91u);
    // One cell too many: the middle directory becomes "..." while the first component and the
    // final name are kept.
    EXPECT_EQ(quillory::AbbreviatePath(CurrentStyle(), long91, false), "/srv/.../" + std::string(45, 'd'));

    const std::string long73 = "/srv/" + std::string(30, 'c') + "/" + std::string(37, 'd');
    ASSERT_EQ(long73.size(), 73u);
    EXPECT_EQ(quillory::AbbreviatePath(CurrentStyle(), long73, false), long73);
    // 73 cells fit the full line but not the 72 left beside a label.
    EXPECT_EQ(quillory::AbbreviatePath(CurrentStyle(), long73, true), "/srv/.../" + std::string(37, 'd'));
}

// Each candidate drops one more directory from the right of the head. The first candidate that
// fits the page is returned.
TEST_F(AbbreviatePath, DropsOneMoreDirectoryEachRound) {
    const std::string path = "/Projects/Reports/2026/December";  // 31 cells
    struct Case {
        int cells;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {31, "/Projects/Reports/2026/December"},
        {30, "/Projects/Reports/.../December"},
        {29, "/Projects/.../December"},
        {22, "/Projects/.../December"},
        {21, " /.../December"},
        {14, " /.../December"},
        {3, " /.../December"},  // the last candidate is taken even when too wide
        {-10, " /.../December"},
    };
    for (const Case& c : cases) {
        // PaperWidthForCells sets the paper so that exactly this many cells fit. The labelled call
        // gets 18 cells more, so both calls have the same room for the path.
        Run().PaperWidth = PaperWidthForCells(c.cells);
        EXPECT_EQ(quillory::AbbreviatePath(CurrentStyle(), path, false), c.expected) << c.cells;
        Run().PaperWidth = PaperWidthForCells(c.cells + 18);
        EXPECT_EQ(quillory::AbbreviatePath(CurrentStyle(), path, true), c.expected) << c.cells << " with label";
    }
}

TEST_F(AbbreviatePath, NarrowerPageFromFontAndMargins) {
    const std::string path = "/Projects/Reports/2026/December";
    // Cell counts are rounded down: 22.5 cells give 22.
    Options().General.FontSize = 40;  // 10800 / 480: 22 cells
    EXPECT_EQ(quillory::AbbreviatePath(CurrentStyle(), path, false), "/Projects/.../December");
    Options().General.FontSize = 10;
    Options().General.LeftMargin = 5500;
    Options().General.RightMargin = 5500;  // 1240 / 120: 10 cells
    EXPECT_EQ(quillory::AbbreviatePath(CurrentStyle(), path, false), " /.../December");
}

TEST_F(AbbreviatePath, ShortHeadsBecomeOneBlank) {
    // 11 cells is too narrow for each of these paths except "Budget", which is returned unchanged.
    Run().PaperWidth = PaperWidthForCells(11);
    // The cut would leave a separator at position 1.
    EXPECT_EQ(quillory::AbbreviatePath(CurrentStyle(), "x/yy/zz/file", false), " /.../file");
    // A relative head is cut down to its first component before giving up.
    EXPECT_EQ(quillory::AbbreviatePath(CurrentStyle(), "abc/dd/ee/ff", false), "abc/.../ff");
    // No separator at all: a blank, "/..." and the whole path.
    EXPECT_EQ(quillory::AbbreviatePath(CurrentStyle(), "BudgetForTheYear", false), " /...BudgetForTheYear");
    EXPECT_EQ(quillory::AbbreviatePath(CurrentStyle(), "Budget", false), "Budget");
    // Only a root separator in front of the name.
    EXPECT_EQ(quillory::AbbreviatePath(CurrentStyle(), "/BudgetForTheYear", false), " /.../BudgetForTheYear");
}

TEST_F(AbbreviatePath, MeasuresUtf8NamesInCharacters) {
    // 25 characters in 29 bytes.
    const std::string path = "/donn\xC3\xA9" "es/\xC3\xA9t\xC3\xA9/2026/r\xC3\xA9union";
    // Fitting is measured in characters, so at 25 cells the whole 29-byte path fits unchanged.
    ASSERT_EQ(TextCells(path), 25u);
    ASSERT_EQ(path.size(), 29u);
    struct Case {
        int cells;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {25, path},
        {24, "/donn\xC3\xA9" "es/\xC3\xA9t\xC3\xA9/.../r\xC3\xA9union"},
        {23, "/donn\xC3\xA9" "es/.../r\xC3\xA9union"},
        {19, " /.../r\xC3\xA9union"},
    };
    for (const Case& c : cases) {
        Run().PaperWidth = PaperWidthForCells(c.cells);
        EXPECT_EQ(quillory::AbbreviatePath(CurrentStyle(), path, false), c.expected) << c.cells;
    }
}

}  // namespace
}  // namespace quillory

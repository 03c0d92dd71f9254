/*
 * Checks LocalTimeToSeconds, which turns a local date and time into seconds since 1970 plus a flag
 * for times inside a skipped hour. RepeatedHour picks which of the two instants an hour that
 * happens twice maps to. The Berlin table runs under a zone database name and under the same rules
 * as a POSIX TZ string, and both must agree.
 */
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "support/time_zone_guard.h"

namespace quillory {
namespace {

using testing::TimeZoneGuard;

// Berlin's clocks go forward at 02:00 on 2026-03-29 (02:00-02:59 never happens) and
// back at 03:00 on 2026-10-25 (02:00-02:59 happens twice, first in summer time).
TEST(LocalTime, DaylightSavingEdgesInBerlin) {
    struct Case {
        LocalDateTime time;
        RepeatedHour which;
        int64_t seconds;
        bool skipped;
    };
    // First and Last at 02:30 on 25 October differ by exactly 3600 seconds. A skipped 02:00 with
    // Last gives 1774746000, the same instant as 03:00.
    const std::vector<Case> cases = {
        {{2026, 10, 25, 2, 30}, RepeatedHour::First, 1792888200, false},  // 00:30 UTC, summer time
        {{2026, 10, 25, 2, 30}, RepeatedHour::Last, 1792891800, false},   // 01:30 UTC, winter time
        {{2026, 10, 25, 2, 0}, RepeatedHour::First, 1792886400, false},
        {{2026, 10, 25, 2, 59}, RepeatedHour::Last, 1792893540, false},
        {{2026, 10, 24, 25, 59}, RepeatedHour::First, 1792886340, false},  // 01:59 by rolling over, once only
        {{2026, 10, 25, 1, 59}, RepeatedHour::Last, 1792886340, false},
        {{2026, 10, 25, 3, 0}, RepeatedHour::First, 1792893600, false},
        {{2026, 3, 29, 2, 30}, RepeatedHour::First, 1774747800, true},    // skipped: counts as 03:30
        {{2026, 3, 29, 2, 0}, RepeatedHour::Last, 1774746000, true},
        {{2026, 3, 29, 1, 59}, RepeatedHour::First, 1774745940, false},
        {{2026, 3, 29, 3, 0}, RepeatedHour::Last, 1774746000, false},
        {{2026, 1, 15, 12, 0}, RepeatedHour::Last, 1768474800, false},
        {{2026, 13, 1, 0, 0}, RepeatedHour::First, 1798758000, false},   // month 13 is January 2027
    };
    // The zone database, and the same rules written out (which needs no database).
    for (const char* zone : {"Europe/Berlin", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
        TimeZoneGuard tz(zone);
        for (const Case& c : cases) {
            const LocalInstant instant = LocalTimeToSeconds(c.time, c.which);
            // The label names the zone and the time, so a failure shows which run and case broke.
            const std::string label = std::string(zone) + " " + std::to_string(c.time.Year) + "-" +
                                      std::to_string(c.time.Month) + "-" + std::to_string(c.time.Day) + " " +
                                      std::to_string(c.time.Hour) + ":" + std::to_string(c.time.Minute);
            EXPECT_EQ(instant.Seconds, c.seconds) << label;
            EXPECT_EQ(instant.InSkippedHour, c.skipped) << label;
        }
    }
}

TEST(LocalTime, ZonesWithoutChangesHaveOneInstantPerTime) {
    TimeZoneGuard tz("UTC");
    for (const RepeatedHour which : {RepeatedHour::First, RepeatedHour::Last}) {
        EXPECT_EQ(LocalTimeToSeconds({1970, 1, 1, 0, 0}, which).Seconds, 0);
        // Ten years before 1970 hold three leap days, so 3653 days of 86400 seconds give
        // -315619200.
        EXPECT_EQ(LocalTimeToSeconds({1960, 1, 1, 0, 0}, which).Seconds, -315619200);
        // 10413792000 is far beyond what 32 bits hold, so Seconds must carry a 64-bit count.
        EXPECT_EQ(LocalTimeToSeconds({2300, 1, 1, 0, 0}, which).Seconds, 10413792000);
        // Without changes in the zone, no hour is skipped and both choices give one instant.
        EXPECT_FALSE(LocalTimeToSeconds({2026, 3, 29, 2, 30}, which).InSkippedHour);
    }
}

}  // namespace
}  // namespace quillory

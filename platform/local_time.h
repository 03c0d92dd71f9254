// A local date and time, as a person writes it, turned into an instant.
//
// Around a daylight-saving change a local time can name two instants (the hour the
// clocks go back is repeated) or none (the hour they go forward is skipped); mktime
// picks one of the two silently and moves a skipped time on by an hour. Here the
// caller says which of two it means, and hears when there is none.
#pragma once

#include <cstdint>

namespace quillory {

struct LocalDateTime {
    int Year = 1970;
    int Month = 1;   // 1-12
    int Day = 1;     // 1-31
    int Hour = 0;
    int Minute = 0;
};

// Which instant a local time in a repeated hour means: the first for the start of a
// range, the last for its end, so that the range holds both.
enum class RepeatedHour { First, Last };

struct LocalInstant {
    int64_t Seconds = 0;        // since the epoch
    bool InSkippedHour = false; // no such local time: Seconds is an hour later, as mktime gives
};

// Fields out of their range (month 13, minute 75) roll over into the next field, as
// mktime does, before the time zone (TZ) is applied.
LocalInstant LocalTimeToSeconds(const LocalDateTime& time, RepeatedHour which);

}  // namespace quillory

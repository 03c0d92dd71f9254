#include "platform/local_time.h"

#include <algorithm>
#include <ctime>
#include <optional>

namespace quillory {

namespace {

bool SameMinute(const std::tm& a, const std::tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour &&
           a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

}  // namespace

LocalInstant LocalTimeToSeconds(const LocalDateTime& time, RepeatedHour which) {
    std::tm wanted{};
    wanted.tm_year = time.Year - 1900;
    wanted.tm_mon = time.Month - 1;
    wanted.tm_mday = time.Day;
    wanted.tm_hour = time.Hour;
    wanted.tm_min = time.Minute;
    // The wall-clock time read as if it were UTC; timegm also rolls the fields over.
    const time_t wall = timegm(&wanted);

    // Every offset from UTC in force within a day of the time is tried: the local
    // times it gives that read as the wanted one are its instants (none, one or two).
    std::optional<time_t> first;
    std::optional<time_t> last;
    time_t offsetBefore = 0;
    bool known = false;
    for (const time_t probe : {wall - 86400, wall, wall + 86400}) {
        std::tm around{};
        if (localtime_r(&probe, &around) == nullptr) continue;
        known = true;
        if (probe == wall - 86400) offsetBefore = around.tm_gmtoff;
        const time_t candidate = wall - around.tm_gmtoff;
        std::tm local{};
        if (localtime_r(&candidate, &local) == nullptr || !SameMinute(local, wanted)) continue;
        first = first ? std::min(*first, candidate) : candidate;
        last = last ? std::max(*last, candidate) : candidate;
    }
    LocalInstant instant;
    if (!first && !known) {
        instant.Seconds = static_cast<int64_t>(wall);  // beyond what the C library converts
        return instant;
    }
    if (!first) {
        // Skipped: the offset from before the change, which puts it after the change.
        instant.InSkippedHour = true;
        instant.Seconds = static_cast<int64_t>(wall - offsetBefore);
        return instant;
    }
    instant.Seconds = static_cast<int64_t>(which == RepeatedHour::First ? *first : *last);
    return instant;
}

}  // namespace quillory

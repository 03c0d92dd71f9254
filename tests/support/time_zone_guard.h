// Switches the process time zone for one test and puts UTC back afterwards (the
// tests run in UTC).
#pragma once

#include <cstdlib>
#include <ctime>

namespace quillory::testing {

class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TimeZoneGuard() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;
};

}  // namespace quillory::testing

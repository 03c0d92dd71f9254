// File times as the scan records them: nanoseconds since 1970-01-01 UTC.
#pragma once

#include <cstdint>
#include <limits>

namespace quillory {

using FileTime = int64_t;

// A time the file system did not give (no birth time, a volume root's times):
// printed as "(unknown)".
inline constexpr FileTime kUnknownFileTime = std::numeric_limits<int64_t>::min();

inline constexpr FileTime FileTimeFromSeconds(int64_t seconds, int64_t nanoseconds = 0) {
    return seconds * 1000000000 + nanoseconds;
}

// Whole seconds, rounded toward minus infinity so that sub-second parts are dropped.
inline constexpr int64_t FileTimeSeconds(FileTime t) {
    return t >= 0 ? t / 1000000000 : -((-(t + 1)) / 1000000000) - 1;
}

}  // namespace quillory

// File times as the scan records them: microseconds since 1970-01-01 UTC.
#pragma once

#include <cstdint>
#include <limits>

namespace quillory {

// Microseconds reach 292,000 years either side of 1970, so every time a file system
// can store (ext4 up to 2446, XFS and btrfs far beyond) keeps its real date and its
// order; nanoseconds would overflow after 2262.
using FileTime = int64_t;

// A time the file system did not give (no birth time, a volume root's times):
// printed as "(unknown)".
inline constexpr FileTime kUnknownFileTime = std::numeric_limits<int64_t>::min();

inline constexpr int64_t kFileTimeUnitsPerSecond = 1000000;

// Times beyond the range (only a corrupt or hand-made time) stop at its ends, still
// after or before every representable time.
inline constexpr FileTime FileTimeFromSeconds(int64_t seconds, int64_t nanoseconds = 0) {
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / kFileTimeUnitsPerSecond - 1;
    if (seconds > kLimit) return kLimit * kFileTimeUnitsPerSecond;
    if (seconds < -kLimit) return -kLimit * kFileTimeUnitsPerSecond;
    return seconds * kFileTimeUnitsPerSecond + nanoseconds / 1000;
}

// Whole seconds, rounded toward minus infinity so that sub-second parts are dropped.
inline constexpr int64_t FileTimeSeconds(FileTime t) {
    return t >= 0 ? t / kFileTimeUnitsPerSecond : -((-(t + 1)) / kFileTimeUnitsPerSecond) - 1;
}

}  // namespace quillory

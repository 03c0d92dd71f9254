// The Large Files size threshold as typed: digits, optionally followed by a unit
// (KB, MB, GB or TB, powers of 1024), up to the 64-bit range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillory {

enum class SizeUnit { None, KB, MB, GB, TB };

// "KB", "MB", "GB", "TB"; empty for None.
const char* SizeUnitName(SizeUnit unit);

// Removes a trailing unit ("5 GB", "5gb") and the blanks before it from text.
SizeUnit TakeSizeUnit(std::string& text);

struct FileSizeThreshold {
    uint64_t Bytes = 0;
    // As the report's criteria line shows it: the number grouped with the
    // thousands separator, followed by the unit when one was typed ("5 GB").
    std::string Shown;
};

// digits (decimal digits only) times the unit, shown with thousandsSeparator;
// nothing when that passes the 64-bit range (or digits is empty).
std::optional<FileSizeThreshold> FileSizeOf(const std::string& digits, SizeUnit unit,
                                            const std::string& thousandsSeparator);

}  // namespace quillory

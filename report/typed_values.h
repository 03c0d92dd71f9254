// The one reader of sizes, percentages and date-times as people type them, in a
// settings file or a dialog alike: a value is read exactly or refused, and a refusal
// names the forms that are accepted, in the same words everywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "report/file_size_text.h"

namespace quillory {

// The forms accepted, as refusals name them.
inline constexpr const char* kSizeForms =
    "a number of bytes (5,000,000) or a number with a unit, KB, MB, GB or TB in powers of 1024 "
    "(KiB, MiB, GiB, TiB or K, M, G, T alike, any letter case; decimals allowed: 1.5 GB)";
inline constexpr const char* kPercentForms = "a percentage such as 50, 12.5 or 12.5% (at most two decimals)";
inline constexpr const char* kDateTimeForms = "a local date and time as YYYYMMDDhhmm, YYYY-MM-DD hh:mm or "
                                              "YYYY-MM-DDThh:mm";

// "GRFailAbove value "10 GiBs" is refused: use <forms>." The name is the settings
// key or the dialog field.
std::string ValueRefusal(std::string_view name, std::string_view value, const char* forms);

// A size. With designRule, text of digits and separators alone (no unit) is read as
// the Large Files size always was: separators ignored, leading zeros dropped and,
// beyond the 64-bit range, the default of 5,000,000. Blank text is refused here; the
// caller knows what blank means.
// A dialog (tooLargeIsDefault false) refuses a number beyond 64 bits instead, as its
// size field always did.
std::optional<FileSizeThreshold> ReadSizeText(std::string_view text, const std::string& thousandsSeparator,
                                              bool designRule, bool tooLargeIsDefault = true);

// A percentage in hundredths of a percent (12.5% is 1250).
std::optional<int64_t> ReadPercentText(std::string_view text);
// Hundredths of a percent as typed back: "50", "12.5", "0.25".
std::string PercentText(int64_t hundredths);

// A local date and time to the minute, its fields checked (no 13th month, no 30
// February), not yet placed on the time line.
struct LocalMinute {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0;
};
std::optional<LocalMinute> ReadDateTimeText(std::string_view text);

}  // namespace quillory

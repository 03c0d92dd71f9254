// How a settings file spells the value of an option key (see core/option_keys.h),
// both ways, so that what the writer writes is what the reader reads.
#pragma once

#include <cstdint>
#include <string>

#include "core/option_keys.h"
#include "platform/local_time.h"

namespace quillory {

// Takes text, as read from the settings file, into field. now is the time a blank
// date counts from; a file size is shown with thousandsSeparator. Returns the
// refusal of a size, percentage or date-time that cannot be read exactly, or of a
// local time that does not exist (naming the key as name), or "".
std::string ReadSettingsValue(const OptionKey& key, const FieldRef& field, const std::string& text, int64_t now,
                              const std::string& thousandsSeparator, const std::string& name = {});
// The text of field as the reader takes it back.
std::string SettingsValueText(const OptionKey& key, const FieldRef& field);

// A path default: "~/" at its start is the user's home directory, or, without one,
// the working directory.
std::string DefaultPath(const std::string& value);
// A path value: "~/" at its start is the home directory.
std::string ExpandHome(std::string value);

// "LFFileSize" rule: digits kept, leading zeros dropped, 5000000 when empty or
// beyond the 64-bit range. Returns the digit string. A unit (KB, MB, GB, TB) at
// the end of the value is taken off first (TakeSizeUnit).
std::string BatchFileSizeDigits(const std::string& value);
// A date-time value (see ReadDateTimeText) as local time; fallback when it is blank
// or not a date-time. A time in the hour repeated when the clocks go back is its
// first or last instant, as which says; one in the hour they skip sets *skipped (and
// counts from the hour after).
int64_t BatchDateTime(const std::string& value, int64_t fallback, RepeatedHour which = RepeatedHour::First,
                      bool* skipped = nullptr);
// YYYYMMDDhhmm in local time, and its year; empty (year 0) when it has none.
std::string DateTimeCode(int64_t seconds, int* year = nullptr);

}  // namespace quillory

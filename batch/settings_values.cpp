/*
 * Converts between the text a settings file holds and the typed field an option key binds, one
 * ValueFormat at a time. ReadSettingsValue parses text into the field, and SettingsValueText
 * writes the field back in a form the reader accepts. Most formats fall back without a word (a bad
 * number becomes 0, an unknown code index 0), while file sizes, percentages and date-times return
 * a refusal naming the key. The home-directory, size-digit and date-time helpers are used by both
 * the reader and the writer so both sides agree on spelling.
 */
#include "batch/settings_values.h"

#include <charconv>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>

#include "report/file_size_text.h"
#include "report/typed_values.h"

namespace quillory {

namespace {

constexpr const char* kDefaultFileSizeDigits = "5000000";

// The user's home directory: $HOME, else the password entry; empty without one.
std::string HomeDirectory() {
    // An empty $HOME counts as unset, so the password entry is tried next.
    if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') return env;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
    return {};
}

// Blank is the key's own default; the Large Files size keeps the design's reading
// of digits and separators.
std::string ReadFileSize(const OptionKey& key, const FieldRef& field, const std::string& value,
                         const std::string& thousandsSeparator, const std::string& name) {
    const bool designRule = key.DesignSizeRule;
    const bool blank = value.find_first_not_of(" \t") == std::string::npos;
    std::optional<FileSizeThreshold> size =
        ReadSizeText(blank ? std::string_view(key.FileDefault ? key.FileDefault : "0") : value, thousandsSeparator,
                     designRule);
    if (!size) return ValueRefusal(name, value, kSizeForms);
    *field.Bytes() = size->Bytes;
    field.Text() = size->Shown;
    return {};
}

// Plain digits: the reader drops separators anyway, and these cannot be mistaken
// for a decimal point in another locale. A size typed with a unit keeps it, so
// that the batch report shows it as the window's does.
std::string FileSizeText(const FieldRef& field) {
    std::string shown = field.Text();
    // Takes a trailing unit off shown and returns it, leaving the number text.
    const SizeUnit unit = TakeSizeUnit(shown);
    std::string digits;
    for (char c : shown)
        if (c >= '0' && c <= '9') digits += c;
    // Only the bytes are compared: the shown text does not matter here.
    const std::optional<FileSizeThreshold> typed = FileSizeOf(digits, unit, "");
    // The unit form is kept only if its digits in that unit give exactly the stored bytes: for
    // "1.5 MB" the digits 15 in MB differ, so the byte count is written instead.
    if (unit != SizeUnit::None && typed && typed->Bytes == *field.Bytes()) return digits + " " + SizeUnitName(unit);
    return std::to_string(*field.Bytes());
}

}  // namespace

std::string ReadSettingsValue(const OptionKey& key, const FieldRef& field, const std::string& text, int64_t now,
                              const std::string& thousandsSeparator, const std::string& name) {
    const bool blank = text.find_first_not_of(" \t") == std::string::npos;
    switch (key.Format) {
    // Only the exact text "Yes" sets the flag; "yes", "1" or blank give 0.
    case ValueFormat::Flag: field.SetNumber(text == "Yes"); break;
    case ValueFormat::Text: field.Text() = text; break;
    case ValueFormat::Number: {
        int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars must consume the whole text, so "12x", a leading space, blank or an
        // out-of-range number all give 0 rather than a refusal.
        field.SetNumber(error == std::errc() && end == text.data() + text.size() ? value : 0);
        break;
    }
    case ValueFormat::Path: field.Text() = ExpandHome(text); break;
    case ValueFormat::Code: {
        int64_t value = 0;
        // The last matching code wins, and text matching none leaves index 0, so an unknown code
        // picks the first.
        for (size_t i = 0; i < key.Codes.size(); ++i)
            if (text == key.Codes[i]) value = static_cast<int64_t>(i);
        field.SetNumber(value);
        break;
    }
    case ValueFormat::FileSize: return ReadFileSize(key, field, text, thousandsSeparator, name);
    case ValueFormat::Percent: {
        // A blank percentage reads as 0 hundredths.
        const std::optional<int64_t> hundredths = blank ? std::optional<int64_t>(0) : ReadPercentText(text);
        if (!hundredths) return ValueRefusal(name, text, kPercentForms);
        field.SetNumber(*hundredths);
        break;
    }
    case ValueFormat::DateTime: {
        // Blank is the key's default time; anything else must be a date-time.
        if (!blank && !ReadDateTimeText(text)) return ValueRefusal(name, text, kDateTimeForms);
        bool skipped = false;
        // A range's start takes the first instant of a repeated hour and its end the last, so the
        // range covers the whole repeated hour.
        const RepeatedHour which = key.EndOfRange ? RepeatedHour::Last : RepeatedHour::First;
        // A blank value falls back to now plus the key's NowOffset.
        field.SetNumber(BatchDateTime(text, now + key.NowOffset, which, &skipped));
        if (skipped)
            return "the value of " + name + ", " + text + " is a local time that does not exist: the clocks skip that hour";
        break;
    }
    }
    return {};
}

std::string SettingsValueText(const OptionKey& key, const FieldRef& field) {
    switch (key.Format) {
    case ValueFormat::Flag: return field.Number() != 0 ? "Yes" : "No";
    case ValueFormat::Text:
    case ValueFormat::Path: return field.Text();
    case ValueFormat::Number: return std::to_string(field.Number());
    case ValueFormat::Code: {
        const int64_t value = field.Number();
        // An out-of-range number writes the first code, the same one the reader gives for unknown
        // text.
        const bool known = value >= 0 && static_cast<uint64_t>(value) < key.Codes.size();
        return key.Codes[known ? static_cast<size_t>(value) : 0];
    }
    case ValueFormat::FileSize: return FileSizeText(field);
    case ValueFormat::Percent: return PercentText(field.Number());
    case ValueFormat::DateTime: return DateTimeCode(field.Number());
    }
    return {};
}

std::string DefaultPath(const std::string& value) {
    // Only a leading "~/" is expanded; "~user/" or a lone "~" is returned as it is.
    if (value.compare(0, 2, "~/") != 0) return value;
    std::string home = HomeDirectory();
    // With no home directory the "~/" is dropped, leaving a path relative to the working
    // directory.
    if (home.empty()) return value.substr(2);
    if (home.back() != '/') home += '/';
    return home + value.substr(2);
}

std::string ExpandHome(std::string value) {
    if (value.compare(0, 2, "~/") != 0) return value;
    std::string home = HomeDirectory();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // Unlike DefaultPath, no home directory leaves the value unchanged, "~/" included.
    if (!home.empty()) value.replace(0, 1, home == "/" ? "" : home);
    return value;
}

std::string BatchFileSizeDigits(const std::string& value) {
    std::string digits;
    for (char c : value)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.empty()) return kDefaultFileSizeDigits;
    const size_t firstKept = digits.find_first_not_of('0');
    // Leading zeros go but one digit always stays: "000" becomes "0" and "0042" becomes "42".
    digits.erase(0, firstKept == std::string::npos ? digits.size() - 1 : firstKept);
    // Digits FileSizeOf cannot take, such as a value past the 64-bit range, also give the default.
    if (!FileSizeOf(digits, SizeUnit::None, "")) return kDefaultFileSizeDigits;
    return digits;
}

int64_t BatchDateTime(const std::string& value, int64_t fallback, RepeatedHour which, bool* skipped) {
    const std::optional<LocalMinute> local = ReadDateTimeText(value);
    if (!local) return fallback;
    const LocalInstant instant =
        LocalTimeToSeconds(LocalDateTime{local->Year, local->Month, local->Day, local->Hour, local->Minute}, which);
    // skipped is written only for a value that parses; on the fallback the caller's value is left
    // as it was.
    if (skipped) *skipped = instant.InSkippedHour;
    return instant.Seconds;
}

// Seconds have no place in the format: the time is written to the minute, as the
// report header shows it.
std::string DateTimeCode(int64_t seconds, int* year) {
    const time_t t = static_cast<time_t>(seconds);
    std::tm tm{};
    // A time localtime_r cannot convert gives an empty code and year 0.
    if (localtime_r(&t, &tm) == nullptr) {
        if (year) *year = 0;
        return "";
    }
    if (year) *year = tm.tm_year + 1900;
    char text[32];
    // Zero-padded, so years 1000 to 9999 always give twelve digits: four for the year and two each
    // for month, day, hour and minute.
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min);
    return text;
}

}  // namespace quillory

/*
 * Reads sizes, percentages and date-times as typed, exactly or not at all. ReadSizeText trims the
 * text and strips a trailing unit word with TakeUnit. Unit-less text under the design rule goes to
 * DesignReading. Otherwise ReadNumber checks the digit grouping, FileSizeOf sizes the whole part,
 * and a decimal part is added as a rounded multiple of 1024^power in 128-bit arithmetic.
 * ReadPercentText yields hundredths of a percent and PercentText writes them back.
 * ReadDateTimeText matches three fixed patterns and then checks each field's range.
 */
#include "report/typed_values.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "report/text_format.h"

namespace quillory {

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct UnitSpelling {
    const char* Spelling;
    SizeUnit Unit;
    int Power;
};
// Power is the exponent of 1024. Matching compares the whole trailing word, so the order of
// entries does not matter.
constexpr UnitSpelling kUnitSpellings[] = {
    {"KIB", SizeUnit::KB, 1}, {"KB", SizeUnit::KB, 1}, {"K", SizeUnit::KB, 1},
    {"MIB", SizeUnit::MB, 2}, {"MB", SizeUnit::MB, 2}, {"M", SizeUnit::MB, 2},
    {"GIB", SizeUnit::GB, 3}, {"GB", SizeUnit::GB, 3}, {"G", SizeUnit::GB, 3},
    {"TIB", SizeUnit::TB, 4}, {"TB", SizeUnit::TB, 4}, {"T", SizeUnit::TB, 4},
};

// The unit at the end of text, taken off with the blanks before it.
const UnitSpelling* TakeUnit(std::string_view& text) {
    size_t letters = 0;
    while (letters < text.size() && std::isalpha(static_cast<unsigned char>(text[text.size() - 1 - letters])))
        ++letters;
    // Text without trailing letters has no unit and is left as it was.
    if (letters == 0) return nullptr;
    std::string word;
    for (char c : text.substr(text.size() - letters)) word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const UnitSpelling& unit : kUnitSpellings) {
        // An unknown word such as "GIBS" returns nullptr with text untouched. ReadNumber then
        // refuses the letters.
        if (word != unit.Spelling) continue;
        text.remove_suffix(letters);
        text = Trimmed(text);
        return &unit;
    }
    return nullptr;
}

// Digits grouped in threes by one separator (",", a blank, or the locale's), then
// optionally "." and decimals. Whole and Fraction get the digits.
bool ReadNumber(std::string_view text, const std::string& thousandsSeparator, std::string& whole,
                std::string& fraction) {
    whole.clear();
    fraction.clear();
    const size_t point = text.find('.');
    std::string_view integer = text.substr(0, point);
    if (point != std::string_view::npos) {
        std::string_view decimals = text.substr(point + 1);
        // A decimal part must be there after a point: "5." is refused, and so is a second "."
        // among the decimals.
        if (decimals.empty()) return false;
        for (char c : decimals) {
            if (!IsDigit(c)) return false;
            fraction += c;
        }
    }
    // ".5" is refused: a whole part is required.
    if (integer.empty()) return false;
    char separator = 0;
    size_t groupDigits = 0;
    bool grouped = false;
    for (size_t i = 0; i < integer.size(); ++i) {
        const char c = integer[i];
        if (IsDigit(c)) {
            whole += c;
            ++groupDigits;
            if (grouped && groupDigits > 3) return false;
            continue;
        }
        const bool isSeparator = c == ',' || c == ' ' || c == '\'' ||
                                 (thousandsSeparator.size() == 1 && c == thousandsSeparator[0] && c != '.');
        // A separator stands between groups: after one to three digits at first, then
        // after exactly three.
        if (!isSeparator || (separator && c != separator) || groupDigits == 0 || (grouped && groupDigits != 3) ||
            (!grouped && groupDigits > 3))
            return false;
        separator = c;
        grouped = true;
        groupDigits = 0;
    }
    // The final group after a separator must have exactly three digits. Example: "12,345" reads as
    // 12345, while "1,23" and "1234,567" are refused.
    return !grouped || groupDigits == 3;
}

// The design's reading of a size of digits and separators: digits kept.
std::optional<FileSizeThreshold> DesignReading(std::string_view text, const std::string& thousandsSeparator,
                                               bool tooLargeIsDefault) {
    std::string digits;
    for (char c : text) {
        if (IsDigit(c)) digits += c;
        else if (c != ',' && c != '.' && c != ' ' && c != '\'' && thousandsSeparator.find(c) == std::string::npos)
            return std::nullopt;
    }
    if (digits.empty()) return std::nullopt;
    const size_t firstKept = digits.find_first_not_of('0');
    // All zeros erase down to a single "0" rather than to an empty string.
    digits.erase(0, firstKept == std::string::npos ? digits.size() - 1 : firstKept);
    std::optional<FileSizeThreshold> size = FileSizeOf(digits, SizeUnit::None, thousandsSeparator);
    // When FileSizeOf refuses the digits and tooLargeIsDefault is set, the reading becomes
    // 5,000,000 bytes.
    if (size || !tooLargeIsDefault) return size;
    return FileSizeOf("5000000", SizeUnit::None, thousandsSeparator);
}

}  // namespace

std::string ValueRefusal(std::string_view name, std::string_view value, const char* forms) {
    return std::string(name) + " value \"" + std::string(value) + "\" is refused: use " + forms + ".";
}

std::optional<FileSizeThreshold> ReadSizeText(std::string_view typed, const std::string& thousandsSeparator,
                                              bool designRule, bool tooLargeIsDefault) {
    std::string_view text = Trimmed(typed);
    if (text.empty()) return std::nullopt;
    const UnitSpelling* unit = TakeUnit(text);
    // The design rule applies only when no unit was found; text with a unit always takes the
    // strict path.
    if (!unit && designRule) return DesignReading(text, thousandsSeparator, tooLargeIsDefault);
    std::string whole, fraction;
    if (!ReadNumber(text, thousandsSeparator, whole, fraction)) return std::nullopt;
    const int power = unit ? unit->Power : 0;
    // Bytes are whole: decimals need a unit, and the product is rounded to the byte.
    if (!unit && fraction.find_first_not_of('0') != std::string::npos) return std::nullopt;
    std::optional<FileSizeThreshold> size = FileSizeOf(whole, unit ? unit->Unit : SizeUnit::None, thousandsSeparator);
    if (!size) return std::nullopt;
    if (!fraction.empty() && unit) {
        // fraction * 1024^power, exactly: at most 4 * 10 bits more than the digits.
        const uint64_t scale = uint64_t(1) << (10 * power);
        unsigned __int128 numerator = 0, denominator = 1;
        // At most 18 decimals are used. 10^18 times 2^40 times 2 stays well inside 128 bits.
        for (char c : fraction.substr(0, 18)) {
            numerator = numerator * 10 + static_cast<unsigned>(c - '0');
            denominator *= 10;
        }
        // Rounds half up. Example: "1.5 GB" gives (5 * 2^30 * 2 + 10) / 20 = 536870912 extra
        // bytes.
        const unsigned __int128 extra = (numerator * scale * 2 + denominator) / (denominator * 2);
        // A sum past 2^64 - 1 is refused rather than wrapped.
        if (extra > std::numeric_limits<uint64_t>::max() - size->Bytes) return std::nullopt;
        size->Bytes += static_cast<uint64_t>(extra);
        // Shown is rebuilt from the formatted whole part and the decimals exactly as typed,
        // trailing zeros included.
        size->Shown = FormatUnsignedCount(thousandsSeparator, std::stoull(whole)) + "." + fraction + " " +
                      SizeUnitName(unit->Unit);
    }
    return size;
}

std::optional<int64_t> ReadPercentText(std::string_view typed) {
    std::string_view text = Trimmed(typed);
    // A single trailing "%" is allowed, with blanks on either side of it.
    if (!text.empty() && text.back() == '%') text = Trimmed(text.substr(0, text.size() - 1));
    if (text.empty()) return std::nullopt;
    const size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Twelve whole digits at most keep the value times 100 within int64_t. No sign is accepted, so
    // negative values fail as non-digits.
    if (whole.empty() || whole.size() > 12 || (point != std::string_view::npos && fraction.empty())) return std::nullopt;
    int64_t hundredths = 0;
    for (char c : whole) {
        if (!IsDigit(c)) return std::nullopt;
        hundredths = hundredths * 10 + (c - '0');
    }
    hundredths *= 100;
    for (size_t i = 0; i < fraction.size(); ++i) {
        if (!IsDigit(fraction[i])) return std::nullopt;
        if (i >= 2) {
            // Only zeros may follow the hundredths: anything else would be cut.
            if (fraction[i] != '0') return std::nullopt;
            continue;
        }
        // The first decimal weighs 10 and the second 1. Example: "12.5" gives 1200 + 50 = 1250.
        hundredths += (fraction[i] - '0') * (i == 0 ? 10 : 1);
    }
    return hundredths;
}

std::string PercentText(int64_t hundredths) {
    std::string text = std::to_string(hundredths / 100);
    const int64_t rest = hundredths % 100;
    if (rest == 0) return text;
    // Example: 1250 gives "12.5", 25 gives "0.25" and 5 gives "0.05".
    text += rest % 10 == 0 ? "." + std::to_string(rest / 10) : (rest < 10 ? ".0" : ".") + std::to_string(rest);
    return text;
}

std::optional<LocalMinute> ReadDateTimeText(std::string_view typed) {
    const std::string_view text = Trimmed(typed);
    // Each form as a pattern: 'd' a digit, anything else itself (' ' or 'T' between
    // date and time).
    static constexpr const char* kForms[] = {"dddddddddddd", "dddd-dd-dd dd:dd", "dddd-dd-ddTdd:dd"};
    const char* matched = nullptr;
    for (const char* form : kForms) {
        const std::string_view pattern(form);
        // Every form has a fixed length, so a length mismatch rules it out at once.
        if (pattern.size() != text.size()) continue;
        bool same = true;
        for (size_t i = 0; same && i < text.size(); ++i)
            same = pattern[i] == 'd' ? IsDigit(text[i]) : (pattern[i] == 'T' ? (text[i] == 'T' || text[i] == 't')
                                                                              : text[i] == pattern[i]);
        if (same) matched = form;
    }
    if (!matched) return std::nullopt;
    // Every form holds exactly twelve digits in the same order, so the fields sit at fixed offsets
    // of the digit string.
    std::string digits;
    for (char c : text)
        if (IsDigit(c)) digits += c;
    auto field = [&digits](size_t at, size_t length) { return std::stoi(digits.substr(at, length)); };
    LocalMinute t{field(0, 4), field(4, 2), field(6, 2), field(8, 2), field(10, 2)};
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.Year < 1900 || t.Month < 1 || t.Month > 12 || t.Hour > 23 || t.Minute > 59 || t.Day < 1) return std::nullopt;
    // Gregorian rule: 2000 is a leap year and 1900 is not.
    const bool leap = (t.Year % 4 == 0 && t.Year % 100 != 0) || t.Year % 400 == 0;
    // February gets 29 days only in leap years: the 29th is refused in 2023 and accepted in 2024.
    if (t.Day > kDays[t.Month - 1] + (t.Month == 2 && leap ? 1 : 0)) return std::nullopt;
    return t;
}

}  // namespace quillory

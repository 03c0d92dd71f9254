/*
 * Parses the Large Files threshold. TakeSizeUnit strips a trailing unit from typed text.
 * FileSizeOf turns the remaining digits and the unit into a byte count plus its display text.
 * SizeUnitName maps a unit back to its name. All three share kUnits, which pairs each unit with
 * its name and its power of 1024.
 */
#include "report/file_size_text.h"

#include <cctype>
#include <limits>

#include "report/text_format.h"

namespace quillory {

namespace {

struct UnitName {
    SizeUnit Unit;
    const char* Name;
    int Power;  // of 1024
};

constexpr UnitName kUnits[] = {
    {SizeUnit::KB, "KB", 1}, {SizeUnit::MB, "MB", 2}, {SizeUnit::GB, "GB", 3}, {SizeUnit::TB, "TB", 4}};

}  // namespace

const char* SizeUnitName(SizeUnit unit) {
    for (const UnitName& name : kUnits) {
        if (name.Unit == unit) return name.Name;
    }
    return "";
}

// The unit match ignores case and trailing blanks. For "5 gb  ", end stops at 4, "GB" matches,
// start backs over the blank to 1, and text becomes "5". When no unit matches, text is left
// untouched, trailing blanks included.
SizeUnit TakeSizeUnit(std::string& text) {
    size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ') --end;
    if (end < 2) return SizeUnit::None;
    const std::string last{static_cast<char>(std::toupper(static_cast<unsigned char>(text[end - 2]))),
                           static_cast<char>(std::toupper(static_cast<unsigned char>(text[end - 1])))};
    for (const UnitName& unit : kUnits) {
        if (last != unit.Name) continue;
        size_t start = end - 2;
        while (start > 0 && text[start - 1] == ' ') --start;
        text.erase(start);
        return unit.Unit;
    }
    return SizeUnit::None;
}

std::optional<FileSizeThreshold> FileSizeOf(const std::string& digits, SizeUnit unit,
                                            const std::string& thousandsSeparator) {
    if (digits.empty()) return std::nullopt;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    uint64_t number = 0;
    // Every character is taken as a decimal digit, as the header requires. The check rejects the
    // next step exactly when number * 10 + digit would pass the 64-bit maximum.
    for (char c : digits) {
        const auto digit = static_cast<uint64_t>(c - '0');
        if (number > (kMax - digit) / 10) return std::nullopt;
        number = number * 10 + digit;
    }
    FileSizeThreshold threshold;
    threshold.Bytes = number;
    // Shown is built from the number as typed, before scaling. So "5" with GB gives Bytes 5 *
    // 1024^3 = 5368709120 and Shown "5 GB" (grouping as the separator gives).
    threshold.Shown = FormatUnsignedCount(thousandsSeparator, number);
    // SizeUnit::None matches no table entry, so the bytes stay as typed and no unit is appended.
    for (const UnitName& name : kUnits) {
        if (name.Unit != unit) continue;
        for (int i = 0; i < name.Power; ++i) {
            if (threshold.Bytes > kMax / 1024) return std::nullopt;
            threshold.Bytes *= 1024;
        }
        threshold.Shown += std::string(" ") + name.Name;
    }
    return threshold;
}

}  // namespace quillory

#include "platform/system_info.h"
#include "platform/read_file.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>


namespace quillory {

namespace {


std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// os-release values follow shell quoting: "..." with backslash escapes, '...'
// taken literally, or a bare word.
std::string UnquoteShellValue(std::string_view value) {
    if (value.empty()) return {};
    if (value.front() == '\'') {
        size_t close = value.find('\'', 1);
        return std::string(value.substr(1, close == std::string_view::npos ? value.npos : close - 1));
    }
    std::string result;
    bool quoted = value.front() == '"';
    for (size_t i = quoted ? 1 : 0; i < value.size(); ++i) {
        char c = value[i];
        if (quoted && c == '"') break;
        if (c == '\\' && i + 1 < value.size()) c = value[++i];
        result += c;
    }
    return result;
}

enum class DatePart { None, Day, Month, Year };

DatePart PartOfConversion(char conversion) {
    switch (conversion) {
        case 'd':
        case 'e':
            return DatePart::Day;
        case 'm':
        case 'b':
        case 'B':
        case 'h':
            return DatePart::Month;
        case 'y':
        case 'Y':
        case 'C':
        case 'G':
        case 'g':
            return DatePart::Year;
        default:
            return DatePart::None;
    }
}

// Applies the user's locale (as setlocale(LC_ALL, "") would choose it) to this
// thread only while the facts are read: the process keeps its own locale, so
// that printf and strtod elsewhere still use "." for decimals.
class UserLocaleScope {
public:
    UserLocaleScope() : locale_(newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0))) {
        if (locale_) previous_ = uselocale(locale_);
    }
    ~UserLocaleScope() {
        if (!locale_) return;
        uselocale(previous_);
        freelocale(locale_);
    }
    UserLocaleScope(const UserLocaleScope&) = delete;
    UserLocaleScope& operator=(const UserLocaleScope&) = delete;

    // False when the environment names a locale that is not installed; the
    // defaults stay then, as a failed setlocale would leave them.
    bool Active() const { return locale_ != static_cast<locale_t>(0); }

private:
    locale_t locale_;
    locale_t previous_ = static_cast<locale_t>(0);
};

}  // namespace

std::string OsReleasePrettyName(const std::string& osReleaseText) {
    constexpr std::string_view kKey = "PRETTY_NAME=";
    std::string name;
    std::string_view text = osReleaseText;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = TrimBlanks(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Later assignments override earlier ones, as when the file is sourced.
        if (line.substr(0, kKey.size()) == kKey) name = UnquoteShellValue(line.substr(kKey.size()));
    }
    return name;
}

std::string KernelMajorMinor(const std::string& release) {
    size_t at = 0;
    auto number = [&](std::string& out) {
        size_t start = at;
        while (at < release.size() && release[at] >= '0' && release[at] <= '9') ++at;
        if (at == start) return false;
        // Drop leading zeros as a number would print ("05" is 5).
        size_t first = release.find_first_not_of('0', start);
        out = first >= at ? "0" : release.substr(first, at - first);
        return true;
    };
    std::string major;
    std::string minor = "0";
    if (!number(major)) return {};
    if (at < release.size() && release[at] == '.') {
        ++at;
        if (!number(minor)) minor = "0";
    }
    return major + "." + minor;
}

DateFormat DateOrderFromPattern(const std::string& dFmt) {
    // Position of each part's first appearance, in the order of conversions.
    int day = -1;
    int month = -1;
    int year = -1;
    int position = 0;
    auto see = [&](DatePart part) {
        int* slot = part == DatePart::Day ? &day : part == DatePart::Month ? &month
                                               : part == DatePart::Year    ? &year
                                                                            : nullptr;
        if (slot && *slot < 0) *slot = position;
        ++position;
    };
    for (size_t i = 0; i < dFmt.size(); ++i) {
        if (dFmt[i] != '%') continue;
        ++i;
        // glibc flags and field width, then the E and O modifiers ("%Ey", "%Od").
        while (i < dFmt.size() && std::string_view("_-0^#").find(dFmt[i]) != std::string_view::npos) ++i;
        while (i < dFmt.size() && dFmt[i] >= '0' && dFmt[i] <= '9') ++i;
        if (i < dFmt.size() && (dFmt[i] == 'E' || dFmt[i] == 'O')) ++i;
        if (i >= dFmt.size()) break;
        switch (dFmt[i]) {
            case 'D':  // %m/%d/%y
                see(DatePart::Month);
                see(DatePart::Day);
                see(DatePart::Year);
                break;
            case 'F':  // %Y-%m-%d
                see(DatePart::Year);
                see(DatePart::Month);
                see(DatePart::Day);
                break;
            default:
                see(PartOfConversion(dFmt[i]));
                break;
        }
    }
    auto before = [](int a, int b) { return a >= 0 && (b < 0 || a < b); };
    if (before(year, day) && before(year, month)) return DateFormat::YMD;
    if (day >= 0 && month >= 0 && day < month) return DateFormat::DMY;
    return DateFormat::MDY;
}

std::string NormaliseSeparator(const std::string& sep, const std::string& fallback) {
    if (sep.empty()) return fallback;
    // No-break spaces: U+00A0 and U+202F in UTF-8, and the single byte 0xA0 of
    // the 8-bit Latin character sets.
    for (std::string_view space : {"\xC2\xA0", "\xE2\x80\xAF", "\xA0"}) {
        if (sep.compare(0, space.size(), space) == 0) return " ";
    }
    return sep;
}

SystemFacts ReadSystemFacts() {
    SystemFacts facts;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) facts.ComputerName = host;

    std::string osRelease = ReadWholeFile("/etc/os-release");
    if (osRelease.empty()) osRelease = ReadWholeFile("/usr/lib/os-release");
    facts.OsProduct = OsReleasePrettyName(osRelease);

    utsname names;
    if (uname(&names) == 0) {
        facts.OsVersion = KernelMajorMinor(names.release);
        facts.OsBuild = std::string(names.release) + " " + names.version;
    }
    return facts;
}

LocaleFacts ReadLocaleFacts() {
    LocaleFacts facts;
    if (const lconv* conv = localeconv()) {
        facts.DecimalSeparator =
            NormaliseSeparator(conv->decimal_point ? conv->decimal_point : "", ".");
        facts.ThousandsSeparator =
            NormaliseSeparator(conv->thousands_sep ? conv->thousands_sep : "", ",");
    }
    // The first byte is the number itself: 1 metric, 2 US customary.
    const char* measurement = nl_langinfo(_NL_MEASUREMENT_MEASUREMENT);
    facts.MetricUnits = measurement && measurement[0] == 1;
    const char* dateFormat = nl_langinfo(D_FMT);
    facts.DateOrder = DateOrderFromPattern(dateFormat ? dateFormat : "");
    return facts;
}

LocaleFacts ReadUserLocaleFacts() {
    UserLocaleScope scope;
    return scope.Active() ? ReadLocaleFacts() : LocaleFacts{};
}

}  // namespace quillory

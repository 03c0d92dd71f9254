/*
 * Checks the helpers that read facts about the running system and the user's locale. It first
 * tests the parsers for os-release text, kernel release strings, strftime date patterns and
 * separators. It then checks TakeSystemFacts against uname and gethostname, and TakeSeparators
 * with TakeMeasurementSystem against locales compiled for the test. LocaleEnvironment sets LOCPATH
 * and LC_ALL and puts their old values back when the fixture ends.
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "batch/start_up.h"
#include "support/context_test.h"

namespace quillory {
namespace {

TEST(SystemInfo, OsReleasePrettyName) {
    struct Case {
        const char* what;
        const char* text;
        const char* expected;
    };
    // Only a line whose key is exactly PRETTY_NAME counts, after blanks and a CR are dropped.
    // Backslash escapes inside double quotes are undone, and with no such line the result is
    // empty.
    const Case cases[] = {
        {"double quotes", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"single quotes", "PRETTY_NAME='Fedora Linux 40 (Workstation Edition)'\n",
         "Fedora Linux 40 (Workstation Edition)"},
        {"bare word", "ID=arch\nPRETTY_NAME=Arch\n", "Arch"},
        {"escapes inside double quotes", "PRETTY_NAME=\"My \\\"Best\\\" \\$OS\"\n",
         "My \"Best\" $OS"},
        {"CR LF and blanks", "  PRETTY_NAME=\"Alpine Linux v3.20\"  \r\n", "Alpine Linux v3.20"},
        {"comment not taken", "#PRETTY_NAME=\"Old\"\nPRETTY_NAME=\"New\"", "New"},
        {"a similar key not taken", "XPRETTY_NAME=\"X\"\nPRETTY_NAMES=\"Y\"\n", ""},
        {"missing", "NAME=\"Linux\"\n", ""},
        {"empty file", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(OsReleasePrettyName(c.text), c.expected) << c.what;
}

TEST(SystemInfo, KernelMajorMinor) {
    struct Case {
        const char* release;
        const char* expected;
    };
    // The first number and the number after the first dot are read as integers, so "05.04.1" gives
    // "5.4". A missing or non-numeric minor becomes 0, so "6.x" gives "6.0". A release not
    // starting with a digit gives "".
    const Case cases[] = {
        {"6.1.0-18-amd64", "6.1"},     {"5.15.0-105-generic", "5.15"},
        {"6.18.44-fc-v1782", "6.18"},  {"4.19.0", "4.19"},
        {"6.10-rc3", "6.10"},          {"6", "6.0"},
        {"6.x", "6.0"},                {"05.04.1", "5.4"},
        {"", ""},                      {"v6.1", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(KernelMajorMinor(c.release), c.expected) << c.release;
}

TEST(SystemInfo, DateOrderFromPattern) {
    struct Case {
        const char* pattern;
        DateFormat expected;
    };
    // The order in which the day and month conversions, and the year if present, appear decides
    // the result. %e counts as a day and %B or %b as a month; flags and the E and O modifiers are
    // passed over, and "%%" is a literal. A pattern lacking a day or a month, such as "%d", "%" or
    // "", gives MDY.
    const Case cases[] = {
        {"%m/%d/%Y", DateFormat::MDY},       // en_US
        {"%m/%d/%y", DateFormat::MDY},       // C
        {"%d/%m/%y", DateFormat::DMY},       // en_GB
        {"%d.%m.%Y", DateFormat::DMY},       // de_DE
        {"%e.%m.%Y", DateFormat::DMY},       // day without leading zero
        {"%d %B %Y", DateFormat::DMY},       // month by name
        {"%-d/%-m/%Y", DateFormat::DMY},     // glibc flags
        {"%d/%m/%Ey", DateFormat::DMY},      // th_TH, alternative era year
        {"%Y-%m-%d", DateFormat::YMD},       // sv_SE
        {"%Y年%m月%d日", DateFormat::YMD},   // ja_JP
        {"%Y. %m. %d.", DateFormat::YMD},    // hu_HU
        {"%Oy/%Om/%Od", DateFormat::YMD},    // fa_IR, alternative digits
        {"%F", DateFormat::YMD},
        {"%D", DateFormat::MDY},
        {"%%d %m/%d/%Y", DateFormat::MDY},   // "%%" is a literal percent sign
        {"%A %d %b", DateFormat::DMY},       // no year
        {"%x", DateFormat::MDY},
        {"", DateFormat::MDY},
        {"%d", DateFormat::MDY},
        {"%", DateFormat::MDY},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateOrderFromPattern(c.pattern), c.expected) << c.pattern;
    }
}

TEST(SystemInfo, NormaliseSeparator) {
    struct Case {
        const char* what;
        std::string sep;
        std::string expected;
    };
    // An empty separator gives back the default. A no-break space, in UTF-8 or as the single byte
    // 0xA0, becomes a plain blank, and anything else is kept. With "\xA0x" only the blank remains.
    const Case cases[] = {
        {"comma kept", ",", ","},
        {"dot kept", ".", "."},
        {"apostrophe kept", "'", "'"},
        {"right single quote kept", "\xE2\x80\x99", "\xE2\x80\x99"},
        {"empty keeps the default", "", "<default>"},
        {"U+00A0 no-break space", "\xC2\xA0", " "},
        {"U+202F narrow no-break space", "\xE2\x80\xAF", " "},
        {"byte 0xA0 of an 8-bit locale", "\xA0", " "},
        {"no-break space with more after it", "\xA0x", " "},
        {"ordinary blank kept", " ", " "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormaliseSeparator(c.sep, "<default>"), c.expected) << c.what;
    }
}

TEST(SystemInfo, ReadsTheRunningSystem) {
    RunState run;
    TakeSystemFacts(run);
    EXPECT_EQ(run.OsFamily, 6);
    EXPECT_EQ(run.OsName, "Linux");
    char host[256] = {};
    // The buffer is zeroed and one byte is held back, so host stays terminated even if the name is
    // cut.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(run.ComputerName, host);

    utsname names;
    ASSERT_EQ(uname(&names), 0);
    // The version is derived from the same release string read here; the build joins release and
    // version with one blank.
    EXPECT_EQ(run.OsVersion, KernelMajorMinor(names.release));
    EXPECT_FALSE(run.OsVersion.empty());
    EXPECT_EQ(run.OsBuild, std::string(names.release) + " " + names.version);
}

// Sets or restores locale variables for one test.
class LocaleEnvironment {
public:
    // Records LOCPATH and LC_ALL, or that each was unset, before they are changed.
    LocaleEnvironment() {
        for (const char* name : kNames) {
            const char* value = getenv(name);
            saved_[Index(name)] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    // Puts back each recorded value, unsetting a variable that had none.
    ~LocaleEnvironment() {
        for (const char* name : kNames) {
            const auto& value = saved_[Index(name)];
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    }
    // LOCPATH points the C library at the compiled locales, and LC_ALL picks one of them by name.
    void Use(const std::string& localePath, const std::string& locale) {
        setenv("LOCPATH", localePath.c_str(), 1);
        setenv("LC_ALL", locale.c_str(), 1);
    }

private:
    static constexpr const char* kNames[] = {"LOCPATH", "LC_ALL"};
    // Maps each of the two names to its slot in saved_.
    static int Index(const char* name) { return std::string(name) == "LOCPATH" ? 0 : 1; }
    std::optional<std::string> saved_[2];
};

class UserLocaleTest : public testing::ContextTest<> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillory-locales-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Compiles a locale into the test's own directory; false when the machine has
    // no locale sources.
    bool Compile(const std::string& source, const std::string& name) {
        // localedef compiles the source with the UTF-8 charmap into dir_/name, and its output is
        // thrown away.
        std::string command = "localedef -i " + source + " -f UTF-8 " + dir_ + "/" + name +
                              " >/dev/null 2>&1";
        // system returns -1 only when no child could be started, so success is judged by the
        // compiled locale being there.
        return std::system(command.c_str()) != -1 && std::filesystem::exists(dir_ + "/" + name);
    }

    std::string dir_;
    LocaleEnvironment environment_;
};

TEST_F(UserLocaleTest, TakesTheUsersSeparatorsUnitsAndDateOrder) {
    if (!Compile("fr_FR", "fr") || !Compile("en_US", "us")) {
        GTEST_SKIP() << "localedef or locale sources not available";
    }
    // French: decimal comma, narrow no-break space between thousands, day first, metric.
    environment_.Use(dir_, "fr");
    TakeSeparators(Run());
    TakeMeasurementSystem(Options(), Run());
    EXPECT_EQ(Run().DecimalSeparator, ",");
    // The narrow no-break space of the French locale comes back as a plain blank.
    EXPECT_EQ(Run().ThousandsSeparator, " ");
    EXPECT_TRUE(Run().MetricUnits);
    EXPECT_EQ(Options().General.DateFormat, DateFormat::DMY);

    // A date order chosen before is kept.
    environment_.Use(dir_, "us");
    TakeSeparators(Run());
    TakeMeasurementSystem(Options(), Run());
    EXPECT_EQ(Run().DecimalSeparator, ".");
    EXPECT_EQ(Run().ThousandsSeparator, ",");
    EXPECT_FALSE(Run().MetricUnits);
    // The DMY order from the French run counts as chosen, so the US locale keeps it. Only after a
    // reset to NotChosen does the locale's MDY order come in.
    EXPECT_EQ(Options().General.DateFormat, DateFormat::DMY);

    Options().General.DateFormat = DateFormat::NotChosen;
    TakeMeasurementSystem(Options(), Run());
    EXPECT_EQ(Options().General.DateFormat, DateFormat::MDY);

    // The process's own locale is left alone: numbers printed elsewhere keep ".".
    environment_.Use(dir_, "fr");
    TakeSeparators(Run());
    char text[16];
    // snprintf follows the process's own numeric locale. "2.5" here and "C" from setlocale show
    // that the French locale was read without being made the process's own.
    std::snprintf(text, sizeof text, "%.1f", 2.5);
    EXPECT_STREQ(text, "2.5");
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

TEST_F(UserLocaleTest, ALocaleThatCannotBeLoadedKeepsTheDefaults) {
    // A locale name that cannot be loaded leaves every value at its default.
    environment_.Use(dir_, "xx_NOWHERE.UTF-8");
    TakeSeparators(Run());
    TakeMeasurementSystem(Options(), Run());
    EXPECT_EQ(Run().DecimalSeparator, ".");
    EXPECT_EQ(Run().ThousandsSeparator, ",");
    EXPECT_FALSE(Run().MetricUnits);
    EXPECT_EQ(Options().General.DateFormat, DateFormat::MDY);
}

TEST_F(UserLocaleTest, TheCLocaleKeepsTheDefaultSeparators) {
    // The C locale defines no thousands separator, yet "," is expected, as with the empty rule of
    // NormaliseSeparator.
    environment_.Use(dir_, "C");
    TakeSeparators(Run());
    TakeMeasurementSystem(Options(), Run());
    EXPECT_EQ(Run().DecimalSeparator, ".");
    EXPECT_EQ(Run().ThousandsSeparator, ",");
    EXPECT_EQ(Options().General.DateFormat, DateFormat::MDY);
}

}  // namespace
}  // namespace quillory

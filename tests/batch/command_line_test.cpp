/*
 * Table-driven checks of ParseCommandLine. Each argument list maps to a batch flag, a settings
 * file, help and version requests, and an error text. UsageText must name every invocation form,
 * several keys and the exit statuses, and must keep each line within 80 columns.
 */
#include "batch/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory {
namespace {

// Brackets each argument so that empty arguments and blanks show in failure messages, e.g.
// {"-run", ""} gives "quillory [-run] []".
std::string Describe(const std::vector<std::string>& args) {
    std::string text = "quillory";
    for (const std::string& arg : args) text += " [" + arg + "]";
    return text;
}

TEST(CommandLine, Arguments) {
    // Each row gives the arguments and the whole expected result, and an empty error means none.
    // Several rows pair an error with BatchMode still set and a file chosen, so Error is checked
    // apart from BatchMode.
    const struct {
        std::vector<std::string> args;
        bool batch;
        std::string settingsFile;
        bool help;
        bool version;
        std::string error;
    } cases[] = {
        {{}, false, "", false, false, ""},
        {{"-run", "daily.ini"}, true, "daily.ini", false, false, ""},
        {{"/run", "daily.ini"}, true, "daily.ini", false, false, ""},
        {{"daily.ini", "-run"}, true, "daily.ini", false, false, ""},
        {{"-run", "/etc/quillory/daily.ini"}, true, "/etc/quillory/daily.ini", false, false, ""},
        {{"/run", "/run/user/1000/q.ini"}, true, "/run/user/1000/q.ini", false, false, ""},
        // One settings file only; without the switch the last file wins.
        {{"-run", "a.ini", "b.ini"}, true, "b.ini", false, false, "-run takes one settings file, but 2 were given"},
        {{"a.ini", "-run", "extra"}, true, "extra", false, false, "-run takes one settings file, but 2 were given"},
        {{"a.txt", "b.txt"}, false, "b.txt", false, false, ""},
        // The switch alone starts the interactive program.
        {{"-run"}, false, "", false, false, ""},
        {{"/run"}, false, "", false, false, ""},
        // Letter case counts: the file is opened as a report instead.
        {{"-RUN", "daily.ini"}, false, "daily.ini", false, false, "unknown option: -RUN"},
        {{"-Run", "daily.ini"}, false, "daily.ini", false, false, "unknown option: -Run"},
        // On Linux every other argument starting with "/" is a path.
        {{"/RUN", "daily.ini"}, false, "daily.ini", false, false, ""},
        {{"/RUN"}, false, "/RUN", false, false, ""},
        {{"/home/ann/Report1.txt"}, false, "/home/ann/Report1.txt", false, false, ""},
        {{"/running.ini", "-run"}, true, "/running.ini", false, false, ""},
        {{"--run", "daily.ini"}, false, "daily.ini", false, false, "unknown option: --run"},
        {{"-runx", "daily.ini"}, false, "daily.ini", false, false, "unknown option: -runx"},
        {{"report.txt"}, false, "report.txt", false, false, ""},
        {{"--help"}, false, "", true, false, ""},
        {{"-h"}, false, "", true, false, ""},
        {{"--version"}, false, "", false, true, ""},
        {{"-x"}, false, "", false, false, "unknown option: -x"},
        {{"-x", "-y"}, false, "", false, false, "unknown option: -x"},
        {{"-run", "q.ini", "--verbose"}, true, "q.ini", false, false, "unknown option: --verbose"},
        // An empty path with the switch is a mistake, not a request for the window.
        {{"-run", ""}, false, "", false, false, "-run needs a settings file, but its path is empty"},
        {{"-run", "q.ini", ""}, false, "", false, false, "-run needs a settings file, but its path is empty"},
        {{"-run", "", "q.ini"}, true, "q.ini", false, false, ""},
        {{""}, false, "", false, false, ""},
    };
    // All five fields are checked for every row, so each case also pins what it leaves unset; for
    // example "-run" alone gives neither batch mode nor a file.
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        const std::string label = Describe(c.args);
        EXPECT_EQ(line.BatchMode, c.batch) << label;
        EXPECT_EQ(line.SettingsFile, c.settingsFile) << label;
        EXPECT_EQ(line.ShowHelp, c.help) << label;
        EXPECT_EQ(line.ShowVersion, c.version) << label;
        EXPECT_EQ(line.Error, c.error) << label;
    }
}

// Each listed piece must appear somewhere in the text. "0  ", "1  " and "2  " look for the exit
// statuses followed by two blanks.
TEST(CommandLine, UsageNamesEveryFormAndExitStatus) {
    const std::string usage = UsageText();
    for (const char* part : {"quillory FILE.txt", "quillory -run SETTINGS.ini", "--help",
                             "--version", "README", "man quillory", "[Options]", "ReportFile",
                             "BaseDirsList", "ReportType", "DateFormat", "0  ", "1  ", "2  "}) {
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    }
    // It fits a terminal of 80 columns.
    size_t lineStart = 0;
    // Measures each line that ends in a newline, without the newline itself; any text after the
    // last newline is not measured.
    for (size_t end; (end = usage.find('\n', lineStart)) != std::string::npos; lineStart = end + 1)
        EXPECT_LE(end - lineStart, 80u) << usage.substr(lineStart, end - lineStart);
}

}  // namespace
}  // namespace quillory

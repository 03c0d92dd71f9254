/*
 * Checks IniFile::Parse against a table of INI texts and IniFile::Load against a real file. Every
 * read goes through GetString with a fallback, so a case that expects the fallback shows the
 * lookup found nothing. The load test then deletes its file and expects the fallback both for the
 * missing path and for a directory.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace quillory {
namespace {

// One lookup: the INI text, the section and key asked for, and what GetString should return; what
// is printed when the check fails.
struct IniCase {
    const char* what;
    std::string text;
    const char* section;
    const char* key;
    std::string expected;  // "<default>" when the default comes back
};

TEST(IniFile, FollowsThePrivateProfileRules) {
    // A 300-byte value comes back as its first 254 bytes, counted after any quotes are removed.
    // With 253 x's followed by the two-byte UTF-8 é, the cut would fall inside the é, so the whole
    // character goes and 253 bytes remain.
    const IniCase cases[] = {
        {"plain value", "[Options]\nReportType=DS\n", "Options", "ReportType", "DS"},
        {"section and key ignore case", "[OPTIONS]\nreporttype=DS\n", "options", "ReportTYPE",
         "DS"},
        {"blanks around = and at the ends dropped", "[Options]\n  Key \t=  \t a b  \t\n",
         "Options", "Key", "a b"},
        {"blanks inside the section brackets", "[ Options ]\nKey=v\n", "Options", "Key", "v"},
        {"double quotes unwrapped", "[Options]\nKey=\"  spaced  \"\n", "Options", "Key",
         "  spaced  "},
        {"single quotes unwrapped", "[Options]\nKey='x'\n", "Options", "Key", "x"},
        {"unmatched quotes kept", "[Options]\nKey=\"x'\n", "Options", "Key", "\"x'"},
        {"a lone quote kept", "[Options]\nKey=\"\n", "Options", "Key", "\""},
        {"comment line ignored", "[Options]\n;Key=1\n  ; Key=2\nKey=3\n", "Options", "Key", "3"},
        {"no inline comments", "[Options]\nKey=a ; b\n", "Options", "Key", "a ; b"},
        {"hash is not a comment", "[Options]\n#Key=1\n", "Options", "#Key", "1"},
        {"first key wins", "[Options]\nKey=1\nKEY=2\n", "Options", "Key", "1"},
        {"repeated section: its keys count", "[Options]\nA=1\n[Other]\nB=2\n[options]\nB=3\n",
         "Options", "B", "3"},
        {"repeated section: first value wins", "[Options]\nB=1\n[Other]\n[Options]\nB=2\n",
         "Options", "B", "1"},
        {"key of another section not taken", "[Other]\nKey=1\n[Options]\n", "Options", "Key",
         "<default>"},
        {"key before any section not taken", "Key=1\n[Options]\n", "Options", "Key",
         "<default>"},
        {"CR LF line ends", "[Options]\r\nKey=v\r\nNext=w\r\n", "Options", "Key", "v"},
        {"last line without line end", "[Options]\nKey=v", "Options", "Key", "v"},
        {"byte-order mark skipped", "\xEF\xBB\xBF[Options]\nKey=v\n", "Options", "Key", "v"},
        {"line without = ignored", "[Options]\nKey\nKey=v\n", "Options", "Key", "v"},
        {"empty value is not the default", "[Options]\nKey=\n", "Options", "Key", ""},
        {"only blanks is empty", "[Options]\nKey=   \n", "Options", "Key", ""},
        {"value keeps further =", "[Options]\nKey=a=b\n", "Options", "Key", "a=b"},
        {"missing key", "[Options]\nOther=1\n", "Options", "Key", "<default>"},
        {"missing section", "", "Options", "Key", "<default>"},
        {"header without ] is no header", "[Options]\n[Broken\nKey=v\n", "Options", "Key", "v"},
        {"value cut to 254", "[Options]\nKey=" + std::string(300, 'x') + "\n", "Options", "Key",
         std::string(254, 'x')},
        {"cut after unwrapping", "[Options]\nKey=\"" + std::string(300, 'y') + "\"\n", "Options",
         "Key", std::string(254, 'y')},
        {"cut never splits a character", "[Options]\nKey=" + std::string(253, 'x') + "\xC3\xA9\n",
         "Options", "Key", std::string(253, 'x')},
    };
    for (const IniCase& c : cases) {
        // Each case parses afresh, so no case sees the sections of another.
        IniFile ini = IniFile::Parse(c.text);
        EXPECT_EQ(ini.GetString(c.section, c.key, "<default>"), c.expected) << c.what;
    }
}

TEST(IniFile, LoadsAFileAndTreatsAMissingOneAsEmpty) {
    // mkstemp replaces the six X's in place, so path then names the created file.
    char path[] = "/tmp/quillory-ini-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Only the name is needed; the file is written again through a stream.
    close(fd);
    {
        // Binary mode keeps the CR LF line ends exactly as written.
        std::ofstream out(path, std::ios::binary);
        out << "[Options]\r\nReportFile = \"/home/ann/My Report.txt\"\r\n";
    }
    // The value loses the blanks around = and its double quotes, but keeps its inner space.
    EXPECT_EQ(IniFile::Load(path).GetString("options", "reportfile", "x"),
              "/home/ann/My Report.txt");
    std::remove(path);

    // The file was removed, so loading finds nothing and the fallback comes back.
    IniFile missing = IniFile::Load(path);
    EXPECT_EQ(missing.GetString("Options", "ReportFile", "Report1.txt"), "Report1.txt");
    // "/" exists but is a directory, and it too yields the fallback.
    EXPECT_EQ(IniFile::Load("/").GetString("Options", "Key", "d"), "d");
}

}  // namespace
}  // namespace quillory

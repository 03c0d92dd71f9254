// The forms for programs: their text primitives case by case, and whole JSON Lines,
// Prometheus and ncdu reports compared line by line.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "report/machine_text.h"
#include "support/context_test.h"
#include "support/report_harness.h"
#include "support/temp_tree.h"
#include "support/time_zone_guard.h"

namespace quillory {
namespace {

using testing::ExpectLines;
using testing::TempTree;

// Splits on LF alone, so a CR stays inside its line. A last line without its LF gets the <no LF>
// mark, which makes an expected list fail when the output does not end in LF. Text ending in LF
// yields no empty last entry, and empty text yields no lines.
std::vector<std::string> LfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            lines.push_back(text.substr(pos) + "<no LF>");
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

TEST(MachineText, Utf8IsTakenOnlyWhenValid) {
    // The valid case mixes two-, three- and four-byte sequences. The invalid cases include a stray
    // 0xff and a three-byte sequence cut off after its second byte.
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", true},
        {"bad\xff", false},
        {"\xc0\xaf", false},          // overlong "/"
        {"\xed\xa0\x80", false},      // a surrogate
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
        {"cut\xe2\x82", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

TEST(MachineText, JsonTextKeepsEveryByte) {
    struct Case {
        // A std::string, so the case with an embedded NUL keeps all three bytes, where a char
        // pointer would end at the NUL.
        std::string text;
        const char* json;
    } cases[] = {
        {"a\"b\\c", R"("name":"a\"b\\c")"},
        {"line\nfeed\ttab\x1b", R"("name":"line\nfeed\ttab\u001b")"},
        {"caf\xc3\xa9", "\"name\":\"caf\xc3\xa9\""},
        {"bad\xff", R"("name_bytes":"YmFk/w==")"},
        {std::string("n\0l", 3), R"("name":"n\u0000l")"},
        {"", R"("name":"")"},
    };
    for (const Case& c : cases) {
        std::string out;
        AppendJsonText(out, "name", c.text);
        EXPECT_EQ(out, c.json);
    }
    // On padding: two bytes fill three Base64 characters and one '=', while three bytes fill four
    // characters with no padding.
    EXPECT_EQ(Base64("ab"), "YWI=");
    EXPECT_EQ(Base64("abc"), "YWJj");
}

TEST(MachineText, PrometheusLabelsNeverShareAValue) {
    struct Case {
        const char* text;
        const char* label;
    } cases[] = {
        {"/srv/data", R"("/srv/data")"},
        {"q\"uote", R"("q\"uote")"},
        {"line\nfeed", R"("line\nfeed")"},
        {"bad\xff", R"("bad\\xff")"},
        {"bad\\xff", R"("bad\\\\xff")"},  // the name spelt like the escaped byte
    };
    // Label values come quoted, with quote and newline escaped. The name with the 0xff byte comes
    // out with two backslashes before xff, and the name spelt with a real backslash comes out with
    // four, so the two labels differ.
    for (const Case& c : cases) EXPECT_EQ(PrometheusLabelValue(c.text), c.label) << c.text;
}

TEST(MachineText, TimesAreIso8601) {
    {
        // The guard holds the Berlin zone only within this block. December is +01:00, and July, in
        // summer time, is +02:00: 1751328000 is midnight UTC on 1 July, so 02:00 local.
        testing::TimeZoneGuard berlin("Europe/Berlin");
        EXPECT_EQ(IsoLocalTime(1765000000), "2025-12-06T06:46:40+01:00");
        EXPECT_EQ(IsoLocalTime(1751328000), "2025-07-01T02:00:00+02:00");
    }
    // This runs outside the guard and is written with Z, so the UTC form does not depend on the
    // zone: 06:46:40 in Berlin is 05:46:40 UTC.
    EXPECT_EQ(IsoUtcTime(1765000000), "2025-12-06T05:46:40Z");
}

// Five files of 100 to 500 bytes, 1,500 in all. Three sit at the base, one of them named with a
// 0xff byte and one with a quote. One sits in Sub and one in Sub/Deep.
class MachineForms : public testing::ReportTest<> {
protected:
    void SetUp() override {
        tree.File("Base/a.txt", 100).File("Base/b\xff.txt", 200).File("Base/q\"x.txt", 300);
        tree.File("Base/Sub/c.txt", 400).File("Base/Sub/Deep/d.txt", 500);
        base = tree.Path("Base");
    }
    // The text, its version made fixed.
    std::vector<std::string> Lines(ReportKind kind) {
        // Only the first line carries the program's version, in the report record of JSON Lines.
        // Elsewhere the pattern does not match and the line is kept as it is.
        std::vector<std::string> lines = LfLines(harness.ProduceText(kind));
        if (!lines.empty())
            lines[0] = std::regex_replace(lines[0], std::regex("\"version\":\"[^\"]*\""), "\"version\":\"V\"");
        return lines;
    }
    TempTree tree;
    std::string base;
};

TEST_F(MachineForms, JsonLinesFileListing) {
    FileListingOptions& o = Options().FileListing;
    // Reset to defaults, so only the base and the format below differ from them. Subdirectories
    // are not included, which leaves the three base files and a total of 600.
    o = FileListingOptions();
    o.BaseDirectory = base;
    o.ReportFormat = ReportFormat::JsonLines;
    // Each item repeats its directory between its path and its name.
    const std::string item = R"(,"directory":")" + base + R"(",)";
    // time_epoch 1797242700 is the fixed clock, 2026-12-14T10:05:00Z. The name with the 0xff byte
    // is written as path_bytes and name_bytes in Base64, and the other two as path and name with
    // the quote escaped.
    ExpectLines({R"({"record":"report","schema":1,"program":"quillory","version":"V","kind":"FL",)"
                 R"("kind_name":"File Listing","base":")" + base + R"(","host":"PC1","time":"2026-12-14T10:05:00Z",)"
                 R"("time_epoch":1797242700,"options":{"notes":"","include_subdirectories":false,"show_hidden":false,)"
                 R"j("show_system":false,"show_directories":false,"file_type":"All files (*.*)"}})j",
                 R"({"record":"item","seq":1,"type":"file","path":")" + base + "/a.txt\"" + item +
                     R"("name":"a.txt","size":100,"modified":"2025-12-06T05:46:40+00:00","modified_epoch":1765000000,)"
                     R"("hidden":false,"system":false,"read_only":false,"archive":true})",
                 R"({"record":"item","seq":2,"type":"file","path_bytes":")" + Base64(base + "/b\xff.txt") + "\"" +
                     item +
                     R"("name_bytes":"Yv8udHh0","size":200,"modified":"2025-12-06T05:46:40+00:00","modified_epoch":1765000000,)"
                     R"("hidden":false,"system":false,"read_only":false,"archive":true})",
                 R"({"record":"item","seq":3,"type":"file","path":")" + base + R"(/q\"x.txt")" + item +
                     R"("name":"q\"x.txt","size":300,"modified":"2025-12-06T05:46:40+00:00","modified_epoch":1765000000,)"
                     R"("hidden":false,"system":false,"read_only":false,"archive":true})",
                 R"({"record":"totals","items":3,"size":600,"files":3,"directories":0,"unreadable_directories":0,)"
                 R"("cancelled":false,"complete":true})"},
                Lines(ReportKind::FileListing));
}

TEST_F(MachineForms, JsonLinesDirectorySizeInTheCommaLocaleKeepsItsPoint) {
    DirectorySizeOptions& o = Options().DirectorySize;
    o = DirectorySizeOptions();
    o.BaseDirectory = base;
    o.ReportType = DirectoryReportType::Summary;
    o.OutputPercentages = true;
    o.ReportFormat = ReportFormat::JsonLines;
    // The comma locale changes nothing in JSON Lines: the percentages keep their point and four
    // decimals.
    Run().DecimalSeparator = ",";
    Run().ThousandsSeparator = ".";
    // Four lines: the report record, which is left out of the comparison, two directory items, and
    // the totals.
    std::vector<std::string> lines = Lines(ReportKind::DirectorySize);
    ASSERT_EQ(lines.size(), 4u);
    // Summary folds Deep into Sub. Sub has 400 + 500 = 900 bytes in 2 files, which is 60% of 1,500
    // bytes and 40% of 5 files. The base has 600 bytes in 3 files, which is 40% and 60%.
    ExpectLines({R"({"record":"item","seq":1,"type":"directory","path":")" + base +
                     R"(","depth":0,"size":600,"files":3,"size_percent":40.0000,"files_percent":60.0000})",
                 R"({"record":"item","seq":2,"type":"directory","path":")" + base +
                     R"(/Sub","depth":1,"size":900,"files":2,"size_percent":60.0000,"files_percent":40.0000})",
                 R"({"record":"totals","items":2,"size":1500,"files":5,"directories":2,"unreadable_directories":0,)"
                 R"("cancelled":false,"complete":true})"},
                {lines.begin() + 1, lines.end()});
}

TEST_F(MachineForms, PrometheusDirectorySizeDownToItsDepth) {
    DirectorySizeOptions& o = Options().DirectorySize;
    o = DirectorySizeOptions();
    o.BaseDirectory = base;
    o.ReportType = DirectoryReportType::Detailed;
    o.ReportFormat = ReportFormat::Prometheus;
    // With MetricsDepth 1 the per-directory series stop at Sub, one level below the base, so
    // Sub/Deep has none.
    o.MetricsDepth = 1;
    // These labels are shared by every series. The scan and report series add kind, and the
    // directory series add path.
    const std::string labels = "{host=\"PC1\",base=\"" + base + "\"";
    // Detailed gives each directory only its own files: Sub shows 400 bytes and 1 file, while the
    // report totals of 1,500 bytes and 5 files still include Sub/Deep.
    ExpectLines({"# HELP quillory_scan_timestamp_seconds When the report was written, in seconds since 1970.",
                 "# TYPE quillory_scan_timestamp_seconds gauge",
                 "quillory_scan_timestamp_seconds" + labels + ",kind=\"DS\"} 1797242700",
                 "# HELP quillory_scan_complete 1 when every directory was read and the scan ran to its end, else 0.",
                 "# TYPE quillory_scan_complete gauge",
                 "quillory_scan_complete" + labels + ",kind=\"DS\"} 1",
                 "# HELP quillory_scan_unreadable_directories Directories the scan could not read.",
                 "# TYPE quillory_scan_unreadable_directories gauge",
                 "quillory_scan_unreadable_directories" + labels + ",kind=\"DS\"} 0",
                 "# HELP quillory_report_size_bytes Total bytes of the report's items.",
                 "# TYPE quillory_report_size_bytes gauge",
                 "quillory_report_size_bytes" + labels + ",kind=\"DS\"} 1500",
                 "# HELP quillory_report_files Files the report counts.",
                 "# TYPE quillory_report_files gauge",
                 "quillory_report_files" + labels + ",kind=\"DS\"} 5",
                 "# HELP quillory_directory_size_bytes Bytes of the files of the directory, as the report shows them.",
                 "# TYPE quillory_directory_size_bytes gauge",
                 "quillory_directory_size_bytes" + labels + ",path=\"" + base + "\"} 600",
                 "quillory_directory_size_bytes" + labels + ",path=\"" + base + "/Sub\"} 400",
                 "# HELP quillory_directory_files Files of the directory, as the report counts them.",
                 "# TYPE quillory_directory_files gauge",
                 "quillory_directory_files" + labels + ",path=\"" + base + "\"} 3",
                 "quillory_directory_files" + labels + ",path=\"" + base + "/Sub\"} 1"},
                Lines(ReportKind::DirectorySize));
}

TEST_F(MachineForms, NcduExportNestsEveryDirectory) {
    // One entry per directory, so that the walk's order is the only one.
    tree.File("N/Only/x.txt", 700);
    DirectorySizeOptions& o = Options().DirectorySize;
    o = DirectorySizeOptions();
    // The tree N holds one directory and one file, apart from Base.
    o.BaseDirectory = tree.Path("N");
    o.ReportFormat = ReportFormat::NcduExport;
    // Inodes, devices and the sizes of directories are the file system's: only
    // their presence is fixed.
    std::string text = harness.ProduceText(ReportKind::DirectorySize);
    // Inode and device numbers and the directories' dsize vary by file system, so each of these
    // numbers becomes N.
    text = std::regex_replace(text, std::regex("\"(dsize|ino|dev)\":[0-9]+"), "\"$1\":N");
    text = std::regex_replace(text, std::regex("\"progver\":\"[^\"]*\""), "\"progver\":\"V\"");
    // Replaces asize only for the root, whose name starts with a slash, and for Only; the file's
    // asize of 700 stays as written.
    text = std::regex_replace(text, std::regex("\"(name\":\"(/[^\"]*|Only)\"),\"asize\":[0-9]+"), "\"$1,\"asize\":N");
    // The arrays nest: the root's entry, then Only's array holding its entry and x.txt, and only
    // the root carries dev. The last expected line is ]]] without the <no LF> mark, so the export
    // must end in LF.
    ExpectLines({R"([1,2,{"progname":"quillory","progver":"V","timestamp":1797242700},)"
                 R"([{"name":")" + tree.Path("N") + R"(","asize":N,"dsize":N,"dev":N,"ino":N})",
                 R"(,[{"name":"Only","asize":N,"dsize":N,"ino":N})",
                 R"(,{"name":"x.txt","asize":700,"dsize":N,"ino":N})",
                 "]]]"},
                LfLines(text));
}

}  // namespace
}  // namespace quillory

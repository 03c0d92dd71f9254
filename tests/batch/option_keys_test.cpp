// The option table drives the settings reader, the writer and --help, and the man
// page and the README list its keys by hand: each must agree with the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "batch/command_line.h"
#include "batch/settings_file.h"
#include "batch/settings_writer.h"
#include "core/option_keys.h"
#include "core/report_kinds.h"
#include "platform/ini_file.h"
#include "support/other_value.h"

namespace quillory {
namespace {

// The kinds a row is read for: its own, or any one for a general key.
std::vector<ReportKind> KindsOf(const OptionKey& key) {
    // A general key is taken under the LargeFiles row only, so it yields one entry. Any other key
    // yields one entry per kind it Has.
    std::vector<ReportKind> kinds;
    for (const ReportKindRow& row : kReportKinds)
        if (key.IsGeneral() ? row.Kind == ReportKind::LargeFiles : key.Has(row.Kind)) kinds.push_back(row.Kind);
    return kinds;
}

// Rebuilds settings-file text from the writer's key/value pairs, one "key=value" line each under
// [Options], so the reader parses exactly what the writer produced.
std::string TextOf(const BatchSettingsValues& values) {
    std::string text = "[Options]\n";
    for (const auto& [key, value] : values) text += key + '=' + value + '\n';
    return text;
}

// Every settings-file key: general keys, then each kind's code and name.
std::set<std::string> TableFileKeys() {
    // Rows with a null FileKey have no settings-file key and are skipped. The set keeps each key
    // once, so duplicates are left to NoKeyTwiceInOneKindOrSection.
    std::set<std::string> keys;
    for (const OptionKey& key : OptionKeys()) {
        if (!key.FileKey) continue;
        for (ReportKind kind : KindsOf(key)) keys.insert(key.FileKeyFor(kind));
    }
    return keys;
}

// For each key and kind, the test learns the default by reading a file that names only the kind.
// It then sets the field to another value, writes it and reads it back. The read value must equal
// the written one and differ from the default, so a key the writer drops or the reader ignores
// fails.
TEST(OptionKeys, EveryRowComesBackThroughASettingsFile) {
    for (const OptionKey& key : OptionKeys()) {
        if (!key.FileKey) continue;
        for (ReportKind kind : KindsOf(key)) {
            const std::string label = key.FileKeyFor(kind);
            ReportOptions defaults;
            RunState defaultRun;
            defaultRun.ReportKind = kind;
            // Not every kind's keys are read with an empty file: name the kind.
            ReadBatchSettings(IniFile::Parse(std::string("[Options]\nReportType=") + BatchCode(kind)), defaults,
                              defaultRun);

            ReportOptions written;
            RunState run;
            run.ReportKind = kind;
            // The FieldRef points at this kind's field inside written and run, and SetOtherValue
            // moves it away from the default's value.
            const FieldRef field = key.Field.Of(written, run, kind);
            testing::SetOtherValue(key, field, key.Field.Of(defaults, defaultRun, kind));
            const std::string text = TextOf(BatchSettingsOf(written, run));

            ReportOptions read;
            RunState readRun;
            // An empty result from ReadBatchSettings means every value was accepted.
            EXPECT_EQ(ReadBatchSettings(IniFile::Parse(text), read, readRun), "") << label;
            // If ReportType did not come back, the reader read another kind's keys, and the
            // comparison below would check the wrong thing.
            ASSERT_EQ(readRun.ReportKind, run.ReportKind) << text;
            const FieldRef back = key.Field.Of(read, readRun, kind);
            EXPECT_TRUE(back.SameValue(field)) << label << "\n" << text;
            EXPECT_FALSE(back.SameValue(key.Field.Of(defaults, defaultRun, kind))) << label << " kept its default";
        }
    }
}

// General keys count toward every kind's set of file keys, so a per-kind key spelled like a
// general one is caught. Profile keys are compared only among per-kind keys.
TEST(OptionKeys, NoKeyTwiceInOneKindOrSection) {
    for (const ReportKindRow& row : kReportKinds) {
        std::set<std::string> fileKeys;
        std::set<std::string> profileKeys;
        for (const OptionKey& key : OptionKeys()) {
            if (!key.IsGeneral() && !key.Has(row.Kind)) continue;
            if (key.FileKey) {
                EXPECT_TRUE(fileKeys.insert(key.FileKeyFor(row.Kind)).second) << key.FileKey;
            }
            if (key.ProfileKey && !key.IsGeneral()) {
                EXPECT_TRUE(profileKeys.insert(key.ProfileKey).second) << key.ProfileKey;
            }
        }
    }
}

// The man page names general keys and one-kind keys whole, and the names of the
// other keys followed by their kinds in parentheses: "(FL LF TR)".
std::set<std::string> ManPageKeys() {
    // QUILLORY_SOURCE_DIR is a string literal, joined to the relative path at compile time.
    std::ifstream in(QUILLORY_SOURCE_DIR "/docs/quillory.1");
    EXPECT_TRUE(in) << "docs/quillory.1";
    std::set<std::string> keys;
    std::string line;
    std::string section;
    // A ".TP" line inside a key section sets term, and the next line consumes it as the term to
    // read.
    bool term = false;
    const std::regex quoted("\"[^\"]*\"");
    const std::regex kinds("\\(([A-Z ]+)\\)");
    while (std::getline(in, line)) {
        // The section is the text after ".SS " or ".SH " and stays in force until the next
        // heading.
        if (line.rfind(".SS ", 0) == 0 || line.rfind(".SH ", 0) == 0) section = line.substr(4);
        const bool keySection = section == "General keys" || section == "Keys of each kind" ||
                                section == "Keys of one kind";
        if (line == ".TP") {
            term = keySection;
            continue;
        }
        if (!term) continue;
        term = false;
        std::string next;
        // A line ending in a backslash is joined with the next one, without the backslash, so a
        // term split across lines reads as one.
        while (!line.empty() && line.back() == '\\' && std::getline(in, next))
            line = line.substr(0, line.size() - 1) + next;
        std::smatch match;
        std::vector<std::string> codes;
        // The kind codes are found in the whole line, before the quoted text is blanked out below.
        if (std::regex_search(line, match, kinds)) {
            std::istringstream list(match[1].str());
            for (std::string code; list >> code;) codes.push_back(code);
        }
        // The first word is skipped; a line with no blank keeps everything, since npos + 1 wraps
        // to 0. Quoted parts become blanks and give no names. Each remaining word is inserted
        // whole when there are no codes, or once per code: OutputSize with FL and TR gives
        // FLOutputSize and TROutputSize.
        std::istringstream names(std::regex_replace(line.substr(line.find(' ') + 1), quoted, " "));
        for (std::string name; names >> name;) {
            if (codes.empty()) keys.insert(name);
            for (const std::string& code : codes) keys.insert(code + name);
        }
    }
    return keys;
}

// Set equality fails both for a table key the man page leaves out and for a name there that is no
// key.
TEST(OptionKeys, ManPageListsExactlyTheTableKeys) { EXPECT_EQ(ManPageKeys(), TableFileKeys()); }

// The README's key tables: "| Key |" tables name whole keys in their first cell; the
// "| Name | FL | DS |..." table names keys of the kinds whose cell is not "-"; and
// the "Keys of one kind:" paragraph names whole keys in backticks.
std::set<std::string> ReadmeKeys() {
    std::ifstream in(QUILLORY_SOURCE_DIR "/README.md");
    EXPECT_TRUE(in) << "README.md";
    std::set<std::string> keys;
    const std::regex quoted("`([^`]*)`");
    // A whole key is a kind code, then a capital letter, then more letters, so backticked words in
    // the paragraph that are not keys are ignored.
    const std::regex wholeKey("(FL|DS|LF|DC|TR|GR)[A-Z][A-Za-z]*");
    const auto namesIn = [&quoted](const std::string& text) {
        std::vector<std::string> names;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator(); ++it)
            names.push_back((*it)[1].str());
        return names;
    };
    // Drops the leading '|', splits the rest on '|', and trims blanks from each cell; an all-blank
    // cell becomes empty.
    const auto cellsOf = [](const std::string& row) {
        std::vector<std::string> cells;
        std::istringstream parts(row.substr(1));
        for (std::string cell; std::getline(parts, cell, '|');) {
            const size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? std::string() : cell.substr(first, last - first + 1));
        }
        return cells;
    };
    enum class Table { None, Keys, Names } table = Table::None;
    std::vector<std::string> kindCodes;
    bool oneKind = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| Key |", 0) == 0) {
            table = Table::Keys;
            continue;
        }
        if (line.rfind("| Name |", 0) == 0) {
            table = Table::Names;
            const std::vector<std::string> header = cellsOf(line);
            // The first header cell is the name column and the last is dropped, so the kind codes
            // are the cells between them.
            kindCodes.assign(header.begin() + 1, header.end() - 1);
            continue;
        }
        // The one-kind paragraph runs from its title line to the next empty line. Its lines also
        // reach the table check below, where, since they do not start with '|', they close any
        // open table.
        if (line.rfind("Keys of one kind:", 0) == 0) oneKind = true;
        if (line.empty()) oneKind = false;
        if (oneKind) {
            for (const std::string& name : namesIn(line))
                if (std::regex_match(name, wholeKey)) keys.insert(name);
        }
        if (line.rfind("|", 0) != 0) {
            table = Table::None;
            continue;
        }
        // Rows outside a known table give no keys, and neither do "|---" divider rows.
        if (table == Table::None || line.rfind("|---", 0) == 0) continue;
        const std::vector<std::string> cells = cellsOf(line);
        for (const std::string& name : namesIn(cells[0])) {
            if (table == Table::Keys) keys.insert(name);
            // The k + 1 < cells.size() test guards rows that have fewer cells than the header.
            for (size_t k = 0; table == Table::Names && k < kindCodes.size() && k + 1 < cells.size(); ++k)
                if (cells[k + 1] != "-") keys.insert(kindCodes[k] + name);
        }
    }
    return keys;
}

// The two differences are reported separately, so a failure lists which keys the README misses and
// which names it has that are no keys.
TEST(OptionKeys, ReadmeListsExactlyTheTableKeys) {
    const std::set<std::string> readme = ReadmeKeys(), table = TableFileKeys();
    std::vector<std::string> missing, unknown;
    // set_difference needs sorted ranges, which std::set iterates in order.
    std::set_difference(table.begin(), table.end(), readme.begin(), readme.end(), std::back_inserter(missing));
    std::set_difference(readme.begin(), readme.end(), table.begin(), table.end(), std::back_inserter(unknown));
    EXPECT_EQ(missing, std::vector<std::string>()) << "keys the README leaves out";
    EXPECT_EQ(unknown, std::vector<std::string>()) << "keys the README names that do not exist";
}

// --help lists the general keys (with their codes), the names several kinds have
// and the keys of one kind, each list on indented lines below its title.
TEST(OptionKeys, HelpListsExactlyTheTableKeys) {
    std::istringstream usage(UsageText());
    std::set<std::string> general;
    std::set<std::string> shared;
    std::set<std::string> single;
    std::set<std::string>* list = nullptr;
    for (std::string line; std::getline(usage, line);) {
        // Titles sit at a two-blank indent and items at four. Any other line ends the current
        // list, so only lines under a title are read.
        if (line == "  General keys:") list = &general;
        else if (line.rfind("  Keys of several kinds", 0) == 0) list = &shared;
        else if (line == "  Keys of one kind:") list = &single;
        else if (line.rfind("    ", 0) != 0) list = nullptr;
        else if (list) {
            // Parenthesised code lists, commas and periods become blanks, leaving only the names.
            std::istringstream items(std::regex_replace(line, std::regex("\\([^)]*\\)|[,.]"), " "));
            for (std::string item; items >> item;) list->insert(item);
        }
    }
    const std::set<std::string> table = TableFileKeys();
    for (const std::set<std::string>* whole : {&general, &single})
        for (const std::string& key : *whole) EXPECT_TRUE(table.count(key)) << key << " is not a key";
    for (const std::string& name : shared) {
        bool found = false;
        // A shared name counts if some kind's code joined to it is a real key.
        for (const ReportKindRow& row : kReportKinds) found = found || table.count(row.Code + name) > 0;
        EXPECT_TRUE(found) << name << " is not a key's name";
    }
    for (const std::string& key : table)
        EXPECT_TRUE(general.count(key) || single.count(key) || shared.count(key.substr(2))) << key << " is not listed";
    // A renamed title would leave its list empty and let the checks above pass with nothing read;
    // these three checks catch that.
    EXPECT_FALSE(general.empty());
    EXPECT_FALSE(shared.empty());
    EXPECT_FALSE(single.empty());
}

}  // namespace
}  // namespace quillory

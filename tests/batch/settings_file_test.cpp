/*
 * Checks how ReadBatchSettings turns an [Options] section into the context's ReportOptions and
 * RunState, and the helpers it uses for sizes, file-size digits and dates. Every read goes through
 * the BatchSettings fixture. The fixture adds the section header and returns the reader's problem
 * text, which is empty when every value was accepted. Looping tests call ResetContext between
 * cases, and they call FixClock wherever a default depends on the clock. Flag keys are driven by
 * the FlagRows table, which holds each flag's expected result per kind. PoisonAllRecords uses that
 * table to flip every field first, so a value the reader never wrote cannot pass for a default.
 * Strict values either parse or give a refusal message naming the key, the value and the accepted
 * forms.
 */
#include "batch/settings_file.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "platform/ini_file.h"
#include "report/typed_values.h"
#include "support/context_test.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

// The only "now" the tests see once FixClock has run; the Time Range defaults are checked against
// it as kNow - 3600 and kNow.
constexpr int64_t kNow = 1623745800;  // 2021-06-15 08:30 UTC

// Puts the [Options] header in front, so tests pass only key=value lines; an empty string gives a
// section with no keys.
IniFile Settings(const std::string& lines) { return IniFile::Parse("[Options]\n" + lines); }

class BatchSettings : public testing::ContextTest<> {
protected:
    // Returns the reader's problem text, empty when every value was accepted, and reads into the
    // fixture's Options() and Run().
    std::string ReadSettings(const std::string& lines) { return ReadBatchSettings(Settings(lines), Options(), Run()); }
};

// Installs a clock that always returns kNow, so defaults computed from the current time can be
// compared exactly.
void FixClock() {
    SetClockForTesting([] { return kNow; });
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // The old value is saved before the change, and a null value unsets the variable; tzset makes
    // the C library reread TZ at once, which the time-zone test needs.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
        tzset();
    }
    // Puts back the saved value, or unsets the variable if it had none, then calls tzset again so
    // later tests see the old zone.
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
        tzset();
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as the string literals passed
    // here do.
    const char* name_;
    std::optional<std::string> old_;
};

// Listed in the order FL, DS, LF, DC, TR, the same order as FlagRow::cells, which is indexed by
// static_cast<int>(kind); the tests rely on those enum values running 0 to 4 in this order.
constexpr ReportKind kAllKinds[] = {ReportKind::FileListing, ReportKind::DirectorySize,
                                    ReportKind::LargeFiles, ReportKind::DeletionCandidates,
                                    ReportKind::TimeRange};

// ---------------------------------------------------------------------------
// General keys

TEST_F(BatchSettings, ReportTypeCodesAreExactAndCaseSensitive) {
    const struct {
        const char* lines;
        ReportKind kind;
    } cases[] = {
        {"ReportType=FL", ReportKind::FileListing},
        {"ReportType=DS", ReportKind::DirectorySize},
        {"ReportType=LF", ReportKind::LargeFiles},
        {"ReportType=DC", ReportKind::DeletionCandidates},
        {"ReportType=TR", ReportKind::TimeRange},
        {"ReportType=ds", ReportKind::FileListing},
        {"ReportType=Tr", ReportKind::FileListing},
        {"ReportType=DSX", ReportKind::FileListing},
        {"ReportType=", ReportKind::FileListing},
        {"", ReportKind::FileListing},
    };
    // Every invalid code falls back to FileListing rather than keeping the kind set before the
    // read. That covers wrong case, extra letters, an empty value and a missing key.
    for (const auto& c : cases) {
        // Start from another kind, so that an unread key cannot pass.
        Run().ReportKind =
            c.kind == ReportKind::TimeRange ? ReportKind::LargeFiles : ReportKind::TimeRange;
        ReadSettings(c.lines);
        EXPECT_EQ(Run().ReportKind, c.kind) << c.lines;
    }
}

TEST_F(BatchSettings, DateFormatCodes) {
    const struct {
        const char* lines;
        DateFormat format;
    } cases[] = {
        {"DateFormat=DMY", DateFormat::DMY}, {"DateFormat=YMD", DateFormat::YMD},
        {"DateFormat=MDY", DateFormat::MDY}, {"DateFormat=dmy", DateFormat::MDY},
        {"DateFormat=ymd", DateFormat::MDY}, {"DateFormat=DM", DateFormat::MDY},
        {"DateFormat=9", DateFormat::MDY},   {"DateFormat=", DateFormat::MDY},
        {"", DateFormat::MDY},
    };
    // Each case starts from NotChosen, so MDY can only come from the reader. Any value other than
    // the three exact uppercase codes gives MDY, including empty and missing ones.
    for (const auto& c : cases) {
        Options().General.DateFormat = DateFormat::NotChosen;
        ReadSettings(c.lines);
        EXPECT_EQ(Options().General.DateFormat, c.format) << c.lines;
    }
}

TEST_F(BatchSettings, OnlyExactYesTurnsAnOptionOn) {
    const struct {
        const char* value;  // nullptr: key missing
        bool on;
    } cases[] = {
        {"Yes", true},  {"yes", false},  {"YES", false}, {"1", false},
        {"True", false}, {"Y", false},   {"", false},    {nullptr, false},
    };
    // Each case writes the same value to four flags, one in the File Listing record and three
    // general ones; a null value leaves all four keys out.
    for (const auto& c : cases) {
        const std::string value = c.value ? c.value : "";
        // Gives "key=value\n", or nothing when the key is missing, so a missing key and an empty
        // value are tested apart.
        auto line = [&](const char* key) {
            return c.value ? std::string(key) + "=" + value + "\n" : std::string();
        };
        ReadSettings(line("FLShowHidden") + line("ExtendedOwnerProcessing") +
                     line("ShowRunningTimes") + line("DontGroupByDirectory"));
        const std::string label = c.value ? value : "(missing)";
        EXPECT_EQ(Options().FileListing.ShowHidden, c.on) << label;
        EXPECT_EQ(Options().General.ExtendedOwnerProcessing, c.on) << label;
        EXPECT_EQ(Options().General.ShowRunningTimes, c.on) << label;
        EXPECT_EQ(Options().General.DontGroupByDirectory, c.on) << label;
    }
    // A key that defaults to on is turned off by anything but "Yes".
    for (const char* value : {"No", "yes", "", "0"}) {
        ReadSettings(std::string("FLOutputName=") + value);
        EXPECT_FALSE(Options().FileListing.OutputName) << value;
    }
}

TEST_F(BatchSettings, GeneralTextKeys) {
    ReadSettings("ReportFile=/srv/reports/disk.txt\nBaseDirsList=/srv/reports/dirs.txt\n");
    EXPECT_EQ(Run().ReportWorkFile, "/srv/reports/disk.txt");
    EXPECT_EQ(Run().BaseDirsList, "/srv/reports/dirs.txt");
}

// The keys ask for FontSize 8 and LeftMargin 100, and the fields start at 12 and 1440. After
// reading, the font size is 10 and all four margins are 720 anyway.
TEST_F(BatchSettings, FontSizeAndMarginsAreFixed) {
    GeneralOptions& general = Options().General;
    general.FontSize = 12;
    general.LeftMargin = general.TopMargin = general.RightMargin = general.BottomMargin = 1440;
    ReadSettings("FontSize=8\nLeftMargin=100\n");
    EXPECT_EQ(general.FontSize, 10);
    EXPECT_EQ(general.LeftMargin, 720);
    EXPECT_EQ(general.TopMargin, 720);
    EXPECT_EQ(general.RightMargin, 720);
    EXPECT_EQ(general.BottomMargin, 720);
}

// An empty ReportFile stays empty instead of taking the home-directory default, and an empty
// FLBaseDirectory stays empty instead of "/".
TEST_F(BatchSettings, PresentButEmptyTextIsEmpty) {
    ScopedEnv home("HOME", "/home/tester");
    ReadSettings("ReportFile=\nFLBaseDirectory=\nFLFileType=\nFLNotes=\n");
    EXPECT_EQ(Run().ReportWorkFile, "");
    EXPECT_EQ(Options().FileListing.BaseDirectory, "");
    EXPECT_EQ(Options().FileListing.FileType, "");
    EXPECT_EQ(Options().FileListing.Notes, "");
}

// Builds a 300-character path out of repeated ten-letter segments; both it and a 300-character
// note come back cut to their first 254 characters.
TEST_F(BatchSettings, LongValueIsCutTo254Characters) {
    std::string longPath = "/";
    while (longPath.size() < 300) longPath += "abcdefghij/";
    longPath.resize(300);
    ReadSettings("FLBaseDirectory=" + longPath + "\nFLNotes=" + std::string(300, 'n') + "\n");
    EXPECT_EQ(Options().FileListing.BaseDirectory, longPath.substr(0, 254));
    EXPECT_EQ(Options().FileListing.Notes, std::string(254, 'n'));
}

// The two-argument ReadBatchSettings reads the file named by Run().SettingsFile. A path that does
// not exist gives every default, checked here for the general keys and the File Listing record.
TEST_F(BatchSettings, MissingFileGivesEveryDefault) {
    ScopedEnv home("HOME", "/home/tester");
    FixClock();
    Options().General.DateFormat = DateFormat::NotChosen;
    Run().SettingsFile = "/nonexistent/quillory-settings.ini";
    ReadBatchSettings(Options(), Run());

    EXPECT_EQ(Run().ReportWorkFile, "/home/tester/Report1.txt");
    EXPECT_EQ(Run().BaseDirsList, "");
    EXPECT_EQ(Run().ReportKind, ReportKind::FileListing);
    const GeneralOptions& general = Options().General;
    EXPECT_EQ(general.DateFormat, DateFormat::MDY);
    EXPECT_FALSE(general.ExtendedOwnerProcessing);
    EXPECT_FALSE(general.ShowRunningTimes);
    EXPECT_FALSE(general.DontGroupByDirectory);
    EXPECT_EQ(general.FontSize, 10);

    const FileListingOptions& fl = Options().FileListing;
    EXPECT_EQ(fl.BaseDirectory, "/");
    EXPECT_EQ(fl.FileType, "All Files (*.*)");
    EXPECT_FALSE(fl.IncludeSubdirectories);
    EXPECT_TRUE(fl.OutputName);
    EXPECT_TRUE(fl.OutputDateModified);
    EXPECT_EQ(fl.SortBy, SortKey::Name);
}

TEST_F(BatchSettings, ReportFileDefaultsToTheHomeDirectory) {
    {
        // A HOME that already ends in a slash gets no second slash.
        ScopedEnv home("HOME", "/home/tester/");
        ReadSettings("");
        EXPECT_EQ(Run().ReportWorkFile, "/home/tester/Report1.txt");
    }
    {
        // Without HOME the password entry names the home directory.
        ScopedEnv home("HOME", nullptr);
        // Without HOME, the expected path comes from the password entry. A slash is added unless
        // its home directory already ends in one.
        const passwd* pw = getpwuid(getuid());
        ASSERT_NE(pw, nullptr);
        std::string expected = pw->pw_dir;
        if (expected.empty() || expected.back() != '/') expected += '/';
        ReadSettings("");
        EXPECT_EQ(Run().ReportWorkFile, expected + "Report1.txt");
    }
}

// ---------------------------------------------------------------------------
// Per-kind keys

enum Cell { Off, On, Untouched, Absent };  // Untouched: the record has the field, no key

// One row per flag suffix. The key is the kind's code followed by the suffix, for example "FL" +
// "ShowHidden". field reaches the flag in a given kind's record. The cells give, for each kind,
// the value after reading an empty section (Off or On), Untouched when reading leaves the field
// alone, or Absent when that kind's record has no such field.
struct FlagRow {
    const char* suffix;
    std::function<bool&(ReportOptions&, ReportKind)> field;
    Cell cells[5];  // FL, DS, LF, DC, TR
};

// COMMON_FLAG reaches a field that every kind's common record has, through Common(k). RECORD_FLAG
// names one kind's own record and ignores the kind passed in.
#define COMMON_FLAG(f) [](ReportOptions& o, ReportKind k) -> bool& { return o.Common(k).f; }
#define RECORD_FLAG(r, f) [](ReportOptions& o, ReportKind) -> bool& { return o.r.f; }

// Built once as a function-local static and shared by every test that walks the flags.
const std::vector<FlagRow>& FlagRows() {
    static const std::vector<FlagRow> rows = {
        {"ShowHidden", COMMON_FLAG(ShowHidden), {Off, Untouched, Off, Untouched, Off}},
        {"ShowSystem", COMMON_FLAG(ShowSystem), {Off, Untouched, Off, Untouched, Off}},
        {"ShowDirectories", COMMON_FLAG(ShowDirectories),
         {Off, Untouched, Untouched, Untouched, Off}},
        {"IncludeSubdirectories", COMMON_FLAG(IncludeSubdirectories),
         {Off, Untouched, On, On, Off}},
        {"OutputName", COMMON_FLAG(OutputName), {On, On, On, On, On}},
        {"OutputFileCount", RECORD_FLAG(DirectorySize, OutputFileCount),
         {Absent, On, Absent, Absent, Absent}},
        {"OutputDateModified", COMMON_FLAG(OutputDateModified), {On, Off, On, On, On}},
        {"OutputSize", COMMON_FLAG(OutputSize), {On, On, On, On, On}},
        {"OutputAttributes", COMMON_FLAG(OutputAttributes), {On, Untouched, On, On, On}},
        {"OutputDateCreated", COMMON_FLAG(OutputDateCreated), {Off, Off, Off, Off, Off}},
        {"OutputDateAccessed", COMMON_FLAG(OutputDateAccessed), {Off, Off, Off, Off, Off}},
        {"OutputCompressedSize", COMMON_FLAG(OutputCompressedSize), {Off, Off, Off, Off, Off}},
        {"OutputCompressionRatio", COMMON_FLAG(OutputCompressionRatio),
         {Off, Off, Off, Off, Off}},
        {"OutputOwner", COMMON_FLAG(OutputOwner), {Off, Off, Off, Off, Off}},
        {"OutputComputerName", COMMON_FLAG(OutputComputerName), {Off, Off, Off, Off, Off}},
        {"OutputPercentages", RECORD_FLAG(DirectorySize, OutputPercentages),
         {Absent, Off, Absent, Absent, Absent}},
        {"OutputSequenceNo", COMMON_FLAG(OutputSequenceNo), {Off, Off, Off, Off, Off}},
        {"Tmp", RECORD_FLAG(DeletionCandidates, Tmp), {Absent, Absent, Absent, On, Absent}},
        {"Tilde", RECORD_FLAG(DeletionCandidates, Tilde), {Absent, Absent, Absent, On, Absent}},
        {"Gid", RECORD_FLAG(DeletionCandidates, Gid), {Absent, Absent, Absent, On, Absent}},
        {"Fts", RECORD_FLAG(DeletionCandidates, Fts), {Absent, Absent, Absent, On, Absent}},
        {"Bak", RECORD_FLAG(DeletionCandidates, Bak), {Absent, Absent, Absent, On, Absent}},
        {"Zip", RECORD_FLAG(DeletionCandidates, Zip), {Absent, Absent, Absent, On, Absent}},
    };
    return rows;
}

// Every field of every record set away from its initial value, so that a default
// that is never written cannot pass for one that was read.
void PoisonAllRecords(ReportOptions& o) {
    // Absent cells are skipped, because their field exists only in another kind's record. Flipping
    // each present flag means an Untouched field ends up opposite to its fresh value.
    for (ReportKind kind : kAllKinds) {
        for (const FlagRow& row : FlagRows()) {
            if (row.cells[static_cast<int>(kind)] == Absent) continue;
            bool& flag = row.field(o, kind);
            flag = !flag;
        }
        // The text and choice fields get values that no default has, such as BaseDirectory
        // "poison" instead of "/".
        CommonReportOptions& common = o.Common(kind);
        common.BaseDirectory = "poison";
        common.Notes = "poison";
        common.ReportFormat = ReportFormat::TabDelimited;
        common.SortBy = SortKey::NotSorted;
        common.SortOrder = SortOrder::Descending;
    }
    // Fields outside the common record are poisoned too. FileSizeBytes 1 and dates 1 differ from
    // the 5,000,000-byte default and from the kNow-based defaults.
    o.FileListing.FileType = "poison";
    o.DirectorySize.SortBy = DirectorySortKey::NotSorted;
    o.DirectorySize.ReportType = DirectoryReportType::Detailed;
    o.LargeFiles.FileSize = "poison";
    o.LargeFiles.FileSizeBytes = 1;
    o.TimeRange.DateType = DateType::Created;
    o.TimeRange.DateFrom = 1;
    o.TimeRange.DateTo = 1;
}

// For each kind the test resets, poisons every record, and reads a section that names only that
// kind. It then checks that record against the defaults and checks that every other record still
// holds "poison".
TEST_F(BatchSettings, EmptySettingsGiveEachKindsDefaults) {
    FixClock();
    ReportOptions fresh;
    for (ReportKind kind : kAllKinds) {
        ResetContext();
        PoisonAllRecords(Options());
        const std::string code = BatchCode(kind);
        ReadSettings("ReportType=" + code);
        ASSERT_EQ(Run().ReportKind, kind);

        ReportOptions& o = Options();
        for (const FlagRow& row : FlagRows()) {
            const Cell cell = row.cells[static_cast<int>(kind)];
            if (cell == Absent) continue;
            // An Untouched field keeps its poisoned value, which is the opposite of a fresh
            // ReportOptions; Off and On fields must have been written by the reader.
            const bool expected = cell == Untouched
                                      ? !row.field(fresh, kind)
                                      : cell == On;
            EXPECT_EQ(row.field(o, kind), expected) << code << row.suffix;
        }
        const CommonReportOptions& common = o.Common(kind);
        EXPECT_EQ(common.BaseDirectory, "/") << code;
        EXPECT_EQ(common.Notes, "") << code;
        EXPECT_EQ(common.ReportFormat, ReportFormat::Regular) << code;
        // DirectorySize has its own sort key and report type. Its common SortOrder keeps the
        // poisoned Descending, because the reader writes no order for it.
        if (kind == ReportKind::DirectorySize) {
            EXPECT_EQ(o.DirectorySize.SortBy, DirectorySortKey::Name);
            EXPECT_EQ(o.DirectorySize.ReportType, DirectoryReportType::Summary);
            // Directory Size has no sort order.
            EXPECT_EQ(common.SortOrder, SortOrder::Descending);
        } else {
            EXPECT_EQ(common.SortBy, SortKey::Name) << code;
            EXPECT_EQ(common.SortOrder, SortOrder::Ascending) << code;
        }
        switch (kind) {
        case ReportKind::FileListing:
            EXPECT_EQ(o.FileListing.FileType, "All Files (*.*)");
            break;
        case ReportKind::LargeFiles:
            EXPECT_EQ(o.LargeFiles.FileSize, "5,000,000");
            EXPECT_EQ(o.LargeFiles.FileSizeBytes, 5000000u);
            break;
        case ReportKind::TimeRange:
            EXPECT_EQ(o.TimeRange.DateType, DateType::Modified);
            // The Time Range defaults cover the hour before the fixed clock, from kNow - 3600 to
            // kNow.
            EXPECT_EQ(o.TimeRange.DateFrom, kNow - 3600);
            EXPECT_EQ(o.TimeRange.DateTo, kNow);
            break;
        default: break;
        }
        // The records of the other kinds are left alone.
        for (ReportKind other : kAllKinds) {
            if (other == kind) continue;
            EXPECT_EQ(o.Common(other).BaseDirectory, "poison")
                << code << " read " << BatchCode(other);
        }
    }
}

// The reverse of the previous test: from a fresh context, every key of the chosen kind is written
// with a value unlike its default. Each field must change, except Untouched ones, which keep their
// fresh value even though a key for them is present.
TEST_F(BatchSettings, EveryKeyOfTheChosenKindIsRead) {
    FixClock();
    ReportOptions fresh;
    for (ReportKind kind : kAllKinds) {
        ResetContext();
        const std::string code = BatchCode(kind);
        // Each flag key holds the value that would change its field; keys a kind does
        // not have ("DSShowHidden") must have no effect.
        std::string lines = "ReportType=" + code + "\n";
        for (const FlagRow& row : FlagRows()) {
            const Cell cell = row.cells[static_cast<int>(kind)];
            if (cell == Absent) continue;
            // For example, FL's ShowHidden cell is Off, so its key says Yes, and OutputName's cell
            // is On, so its key says No. An Untouched field's key asks for the value that would
            // flip its fresh state.
            const bool changed = cell == Untouched ? !row.field(fresh, kind) : cell != On;
            lines += code + row.suffix + (changed ? "=Yes\n" : "=No\n");
        }
        // The letter codes T, X and D choose TabDelimited, NotSorted and Descending, all different
        // from the defaults.
        lines += code + "BaseDirectory=/srv/data\n" + code + "Notes=weekly run\n" + code +
                 "ReportFormat=T\n" + code + "SortBy=X\n" + code + "SortOrder=D\n";
        ReadSettings(lines);

        ReportOptions& o = Options();
        for (const FlagRow& row : FlagRows()) {
            const Cell cell = row.cells[static_cast<int>(kind)];
            if (cell == Absent) continue;
            const bool initial = row.field(fresh, kind);
            const bool expected = cell == Untouched ? initial : cell != On;
            EXPECT_EQ(row.field(o, kind), expected) << code << row.suffix;
        }
        const CommonReportOptions& common = o.Common(kind);
        EXPECT_EQ(common.BaseDirectory, "/srv/data") << code;
        EXPECT_EQ(common.Notes, "weekly run") << code;
        EXPECT_EQ(common.ReportFormat, ReportFormat::TabDelimited) << code;
        // For DS, SortBy=X gives DirectorySortKey::NotSorted, while the written DSSortOrder=D has
        // no effect and Ascending stays.
        if (kind == ReportKind::DirectorySize) {
            EXPECT_EQ(o.DirectorySize.SortBy, DirectorySortKey::NotSorted);
            EXPECT_EQ(common.SortOrder, SortOrder::Ascending);
        } else {
            EXPECT_EQ(common.SortBy, SortKey::NotSorted) << code;
            EXPECT_EQ(common.SortOrder, SortOrder::Descending) << code;
        }
    }
}

// With ReportType=DS, the keys DS does not have (ShowHidden, ShowSystem, SortOrder) are ignored,
// and so are all the keys of FL and LF.
TEST_F(BatchSettings, KeysOfAnotherKindHaveNoEffect) {
    ReadSettings("ReportType=DS\nDSShowHidden=Yes\nDSShowSystem=Yes\nDSSortOrder=D\n"
                 "FLShowHidden=Yes\nFLBaseDirectory=/srv\nLFFileSize=7\n");
    EXPECT_FALSE(Options().DirectorySize.ShowHidden);
    EXPECT_FALSE(Options().DirectorySize.ShowSystem);
    EXPECT_EQ(Options().DirectorySize.SortOrder, SortOrder::Ascending);
    EXPECT_FALSE(Options().FileListing.ShowHidden);
    EXPECT_EQ(Options().FileListing.BaseDirectory, "/");
    EXPECT_EQ(Options().LargeFiles.FileSizeBytes, 0u);
}

// Each case reads one field as an int, so the expected numbers are enum positions. FLSortBy maps
// N, T, M, S, C, A, O, X to 0 through 7, and any other value, lowercase or a whole word, gives 0.
TEST_F(BatchSettings, LetterCodesOfTheKinds) {
    struct Case {
        const char* lines;
        std::function<int()> field;
        int expected;
    };
    auto fl = [this] { return static_cast<int>(Options().FileListing.SortBy); };
    auto ds = [this] { return static_cast<int>(Options().DirectorySize.SortBy); };
    auto dsType = [this] { return static_cast<int>(Options().DirectorySize.ReportType); };
    auto trType = [this] { return static_cast<int>(Options().TimeRange.DateType); };
    auto format = [this] { return static_cast<int>(Options().FileListing.ReportFormat); };
    auto order = [this] { return static_cast<int>(Options().LargeFiles.SortOrder); };
    auto lf = [this] { return static_cast<int>(Options().LargeFiles.SortBy); };
    auto dc = [this] { return static_cast<int>(Options().DeletionCandidates.SortBy); };
    auto tr = [this] { return static_cast<int>(Options().TimeRange.SortBy); };
    const Case cases[] = {
        {"FLSortBy=N", fl, 0},  {"FLSortBy=T", fl, 1},  {"FLSortBy=M", fl, 2},
        {"FLSortBy=S", fl, 3},  {"FLSortBy=C", fl, 4},  {"FLSortBy=A", fl, 5},
        {"FLSortBy=O", fl, 6},  {"FLSortBy=X", fl, 7},  {"FLSortBy=x", fl, 0},
        {"FLSortBy=Size", fl, 0}, {"FLSortBy=", fl, 0},
        {"ReportType=LF\nLFSortBy=S", lf, 3},
        {"ReportType=DC\nDCSortBy=O", dc, 6},
        {"ReportType=TR\nTRSortBy=A", tr, 5},
        {"ReportType=DS\nDSSortBy=X", ds, 1},  {"ReportType=DS\nDSSortBy=x", ds, 0},
        {"ReportType=DS\nDSSortBy=N", ds, 0},  {"ReportType=DS\nDSSortBy=S", ds, 0},
        {"ReportType=DS\nDSReportType=D", dsType, 1},
        {"ReportType=DS\nDSReportType=d", dsType, 0},
        {"ReportType=DS\nDSReportType=S", dsType, 0},
        {"ReportType=TR\nTRDateType=A", trType, 1}, {"ReportType=TR\nTRDateType=C", trType, 2},
        {"ReportType=TR\nTRDateType=M", trType, 0}, {"ReportType=TR\nTRDateType=c", trType, 0},
        {"FLReportFormat=T", format, 1}, {"FLReportFormat=t", format, 0},
        {"FLReportFormat=Tab", format, 0},
        {"ReportType=LF\nLFSortOrder=D", order, 1}, {"ReportType=LF\nLFSortOrder=d", order, 0},
        {"ReportType=LF\nLFSortOrder=Descending", order, 0},
    };
    // ResetContext runs before each case, so one case's value cannot carry into the next. A kind's
    // keys other than FL's are only read when ReportType names that kind.
    for (const Case& c : cases) {
        ResetContext();
        ReadSettings(c.lines);
        EXPECT_EQ(c.field(), c.expected) << c.lines;
    }
}

// Parentheses, semicolons and asterisks in the value are kept as written.
TEST_F(BatchSettings, FileTypeIsTakenAsWritten) {
    ReadSettings("FLFileType=Text files (*.txt;*.log)");
    EXPECT_EQ(Options().FileListing.FileType, "Text files (*.txt;*.log)");
}

// Only an exact "Yes" is on, so "no" turns Zip off just as "No" turns Tmp off. The four patterns
// with no key keep their default, on.
TEST_F(BatchSettings, DeletionCandidatePatternsDefaultOnAndTurnOff) {
    ReadSettings("ReportType=DC\nDCTmp=No\nDCZip=no\n");
    const DeletionCandidatesOptions& dc = Options().DeletionCandidates;
    EXPECT_FALSE(dc.Tmp);
    EXPECT_TRUE(dc.Tilde);
    EXPECT_TRUE(dc.Gid);
    EXPECT_TRUE(dc.Fts);
    EXPECT_TRUE(dc.Bak);
    EXPECT_FALSE(dc.Zip);
}

// ---------------------------------------------------------------------------
// Large Files size

TEST_F(BatchSettings, LargeFilesSizeRule) {
    // Each case gives the value, the bytes expected and the stored display text. A null display
    // text means the value is refused. Units are powers of 1024: "1.5g" is 1.5 × 2^30 =
    // 1610612736. "16777216 TB" is 2^24 × 2^40 = 2^64, one past the largest uint64, so it is
    // refused. A digits-only value past that largest value instead falls back to the 5,000,000
    // default.
    const struct {
        const char* value;  // nullptr: key missing
        uint64_t bytes;
        const char* shown;
    } cases[] = {
        {"1.500.000", 1500000, "1,500,000"},
        {"1,500,000", 1500000, "1,500,000"},
        {"007", 7, "7"},
        {"000", 0, "0"},
        {"0", 0, "0"},
        {"abc", 0, nullptr},  // refused, as below
        {"", 5000000, "5,000,000"},
        {nullptr, 5000000, "5,000,000"},
        {"12,345,678,901", 12345678901, "12,345,678,901"},
        {"1234567890", 1234567890, "1,234,567,890"},
        {"18446744073709551615", 18446744073709551615ULL, "18,446,744,073,709,551,615"},
        {"18446744073709551616", 5000000, "5,000,000"},
        {"-300", 0, nullptr},
        {"999,999,999", 999999999, "999,999,999"},
        {"000123456789", 123456789, "123,456,789"},  // zeros go before the length check
        {"10 MB", 10ULL << 20, "10 MB"},
        {"4gb", 4ULL << 30, "4 GB"},
        {"1,536 KB", 1536ULL << 10, "1,536 KB"},
        {"2 TB", 2ULL << 40, "2 TB"},
        {"16777216 TB", 0, nullptr},
        {"10 PB", 0, nullptr},
        {"1e6", 0, nullptr},
        {"0.5 MB", 524288, "0.5 MB"},
        {"10 GiB", 10ULL << 30, "10 GB"},
        {"1.5g", 1610612736, "1.5 GB"},
    };
    // A null value leaves the LFFileSize line out entirely, which gives the same default as an
    // empty value.
    for (const auto& c : cases) {
        ResetContext();
        const std::string problem = ReadSettings(std::string("ReportType=LF\n") +
                                                 (c.value ? std::string("LFFileSize=") + c.value : ""));
        const std::string label = c.value ? c.value : "(missing)";
        // A refusal's message quotes the value exactly as written, followed by kSizeForms.
        if (!c.shown) {
            EXPECT_EQ(problem, std::string("LFFileSize value \"") + c.value + "\" is refused: use " + kSizeForms + ".");
            continue;
        }
        EXPECT_EQ(problem, "") << label;
        EXPECT_EQ(Options().LargeFiles.FileSizeBytes, c.bytes) << label;
        EXPECT_EQ(Options().LargeFiles.FileSize, c.shown) << label;
    }
}

// The display text uses Run().ThousandsSeparator, here a dot, even though the file wrote commas;
// the byte count is unchanged.
TEST_F(BatchSettings, LargeFilesSizeUsesTheLocaleSeparator) {
    Run().ThousandsSeparator = ".";
    ReadSettings("ReportType=LF\nLFFileSize=1,500,000");
    EXPECT_EQ(Options().LargeFiles.FileSize, "1.500.000");
    EXPECT_EQ(Options().LargeFiles.FileSizeBytes, 1500000u);
}

// BatchFileSizeDigits returns the value as plain digits, with leading zeros and blanks dropped.
// Empty, non-numeric and overflowing input all give "5000000".
TEST_F(BatchSettings, FileSizeDigits) {
    const struct {
        const char* value;
        const char* digits;
    } cases[] = {
        {"000", "0"}, {"007", "7"}, {"", "5000000"}, {"x", "5000000"},
        {"123456789", "123456789"}, {"1234567890", "1234567890"}, {" 4 096 ", "4096"},
        {"18446744073709551616", "5000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(BatchFileSizeDigits(c.value), c.digits) << c.value;
}

// ---------------------------------------------------------------------------
// Time Range dates

TEST_F(BatchSettings, DateTimeRule) {
    // kFallback is returned for any value that is not a complete, valid date and time; 42 just
    // differs from every expected valid result.
    constexpr int64_t kFallback = 42;
    const struct {
        const char* value;
        int64_t expected;
    } cases[] = {
        {"200012312359", 978307140},
        {"196001010000", -315619200},       // before 1970
        {"210001010000", 4102444800},       // after 2038
        {"197001010000", 0},
        {"2000-12-31 23:59", 978307140},    // ISO 8601, with a blank or a T
        {"2000-12-31T23:59", 978307140},
        {"200002291200", 951825600},        // a leap day
        {"200013010000", kFallback},        // no month 13, no rolling over
        {"200001010075", kFallback},
        {"200003000000", kFallback},
        {"200102290000", kFallback},        // 2001 has no 29 February
        {"2000-1010000", kFallback},
        {"2000ab010000", kFallback},
        {" 20001010000", kFallback},
        {"2000-12-31", kFallback},          // a date alone
        {"20001231235", kFallback},
        {"2000123123590", kFallback},
        {"", kFallback},
    };
    // Two forms are accepted: twelve digits (year, month, day, hour, minute), or the dashed form
    // with a blank or a T before the time. Out-of-range fields and wrong lengths give the
    // fallback, and so do stray characters and a date without a time.
    for (const auto& c : cases) EXPECT_EQ(BatchDateTime(c.value, kFallback), c.expected) << c.value;
}

// BatchDateTime reads the value as local time. The same clock time therefore maps to instants
// whose UTC hours differ by one between summer and winter.
TEST_F(BatchSettings, DateTimeIsLocalTimeWithDaylightSaving) {
    // A rule-only zone needs no time-zone database on the test machine.
    ScopedEnv tz("TZ", "EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(BatchDateTime("200007011200", 0), 962467200);  // 16:00 UTC, summer time
    EXPECT_EQ(BatchDateTime("200001011200", 0), 946746000);  // 17:00 UTC, winter time
}

// A missing or empty date key falls back on its own. From becomes an hour before the fixed clock
// and To the clock itself, as the second case shows.
TEST_F(BatchSettings, TimeRangeDates) {
    FixClock();
    const struct {
        const char* lines;
        int64_t from;
        int64_t to;
    } cases[] = {
        {"TRDateFrom=200012312359\nTRDateTo=200101010000", 978307140, 978307200},
        {"TRDateFrom=2000-12-31 23:59", 978307140, kNow},
        {"TRDateFrom=\nTRDateTo=", kNow - 3600, kNow},
        {"", kNow - 3600, kNow},
        // A reversed range is taken as it is.
        {"TRDateFrom=200101010000\nTRDateTo=200012312359", 978307200, 978307140},
    };
    for (const auto& c : cases) {
        ResetContext();
        // The clock is fixed again after the reset, so that the kNow-based defaults hold in every
        // case.
        FixClock();
        ReadSettings(std::string("ReportType=TR\n") + c.lines);
        EXPECT_EQ(Options().TimeRange.DateFrom, c.from) << c.lines;
        EXPECT_EQ(Options().TimeRange.DateTo, c.to) << c.lines;
    }
}

// A value is read exactly or the run stops, naming the key, the value and the forms.
TEST_F(BatchSettings, StrictValuesAreReadOrRefused) {
    FixClock();
    // Size units ignore letter case and an optional blank, and K, M, G and T (with or without B or
    // iB) are powers of 1024: "0.5 MB" is 2^19 = 524288. A plain number must be whole bytes
    // grouped by threes, so "0.5" and "1,00,000" are refused, while an empty value reads as 0.
    // Percent is kept in hundredths: "12.5" is 1250, and a third decimal is refused.
    const struct {
        const char* line;
        uint64_t failAbove;      // GRFailAbove, bytes
        int64_t hundredths;      // GRMinChangePercent
        int64_t before;          // GRCompareBefore
        const char* forms;       // refused: the forms named; else null
    } cases[] = {
        {"GRFailAbove=10 GiB", 10ULL << 30, 0, kNow, nullptr},
        {"GRFailAbove=10GB", 10ULL << 30, 0, kNow, nullptr},
        {"GRFailAbove=10 g", 10ULL << 30, 0, kNow, nullptr},
        {"GRFailAbove=0.5 MB", 524288, 0, kNow, nullptr},
        {"GRFailAbove=1,536 kib", 1536ULL << 10, 0, kNow, nullptr},
        {"GRFailAbove=2 TB", 2ULL << 40, 0, kNow, nullptr},
        {"GRFailAbove=1,000,000", 1000000, 0, kNow, nullptr},
        {"GRFailAbove=", 0, 0, kNow, nullptr},
        {"GRFailAbove=abc", 0, 0, kNow, kSizeForms},
        {"GRFailAbove=1e9", 0, 0, kNow, kSizeForms},
        {"GRFailAbove=0.5", 0, 0, kNow, kSizeForms},  // half a byte
        {"GRFailAbove=10 PB", 0, 0, kNow, kSizeForms},
        {"GRFailAbove=16777216 TB", 0, 0, kNow, kSizeForms},
        {"GRFailAbove=1,00,000", 0, 0, kNow, kSizeForms},
        {"GRMinChangePercent=12.5", 0, 1250, kNow, nullptr},
        {"GRMinChangePercent=50%", 0, 5000, kNow, nullptr},
        {"GRMinChangePercent=0.25 %", 0, 25, kNow, nullptr},
        {"GRMinChangePercent=12.50", 0, 1250, kNow, nullptr},
        {"GRMinChangePercent=12.505", 0, 0, kNow, kPercentForms},
        {"GRMinChangePercent=-5", 0, 0, kNow, kPercentForms},
        {"GRMinChangePercent=half", 0, 0, kNow, kPercentForms},
        {"GRCompareBefore=2026-12-15 23:03", 0, 0, testing::UtcTime(2026, 12, 15, 23, 3), nullptr},
        {"GRCompareBefore=2026-12-15T23:03", 0, 0, testing::UtcTime(2026, 12, 15, 23, 3), nullptr},
        {"GRCompareBefore=202612152303", 0, 0, testing::UtcTime(2026, 12, 15, 23, 3), nullptr},
        {"GRCompareBefore=2026-02-30 10:00", 0, 0, kNow, kDateTimeForms},
        {"GRCompareBefore=yesterday", 0, 0, kNow, kDateTimeForms},
    };
    for (const auto& c : cases) {
        ResetContext();
        FixClock();
        const std::string line = c.line;
        // Every case names GR so the Growth keys are read. The two fields a case does not set stay
        // at 0, 0 or kNow, so each case also shows that one key changes only its own field.
        const std::string problem = ReadSettings("ReportType=GR\n" + line);
        if (c.forms) {
            const size_t equals = line.find('=');
            // The expected message is built from the line itself: the key before '=', the quoted
            // value after it, then the forms.
            EXPECT_EQ(problem, line.substr(0, equals) + " value \"" + line.substr(equals + 1) + "\" is refused: use " +
                                   c.forms + ".");
            continue;
        }
        EXPECT_EQ(problem, "") << line;
        EXPECT_EQ(Options().Growth.FailAbove, c.failAbove) << line;
        EXPECT_EQ(Options().Growth.MinChangeHundredths, c.hundredths) << line;
        EXPECT_EQ(Options().Growth.CompareBefore, c.before) << line;
    }
}

}  // namespace
}  // namespace quillory

/*
 * Checks that the batch settings writer produces text that the batch settings reader turns back
 * into the options it was given. Each round trip writes with BatchSettingsText, parses with
 * IniFile::Parse and reads with ReadBatchSettings into a fresh ReportOptions and RunState.
 * Differences then compares the written and read options for one kind and returns the names of the
 * fields that differ, so a failing expectation shows which option was lost. Other tests check that
 * BatchSettingsProblem names values a settings file cannot hold, the exact key set from
 * BatchSettingsOf, dates written in local time, and the file's header and layout. The time-zone
 * test changes the process TZ and sets it back before its assertions.
 */
#include "batch/settings_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "batch/settings_file.h"
#include "platform/ini_file.h"
#include "report/text_format.h"

namespace quillory {
namespace {

// All six kinds; the round-trip tests loop over this so that each kind's writer and reader are
// paired at least once.
constexpr ReportKind kAllKinds[] = {ReportKind::FileListing, ReportKind::DirectorySize,
                                    ReportKind::LargeFiles, ReportKind::DeletionCandidates,
                                    ReportKind::TimeRange, ReportKind::Growth};

// 2024-07-01 09:30 and 2024-07-03 17:45 UTC: whole minutes, as the format keeps them.
constexpr int64_t kFrom = 1719826200;
constexpr int64_t kTo = 1720028700;

const CommonReportOptions& CommonOf(ReportKind kind, const ReportOptions& options) {
    // Reaches a kind's shared options through Common, which is called here on a non-const
    // reference; callers only read the result.
    return const_cast<ReportOptions&>(options).Common(kind);
}

// Names of the fields that differ, so that a failure says which option was lost.
std::vector<std::string> Differences(const CommonReportOptions& a, const CommonReportOptions& b) {
    // Field order in the result follows the macro calls, so a failure message lists the lost
    // fields in this fixed order.
    std::vector<std::string> out;
// Stringizes the field name and tests with !(a == b), so each field type only needs operator==.
#define QUILLORY_FIELD(f) \
    if (!(a.f == b.f)) out.push_back(#f)
    QUILLORY_FIELD(BaseDirectory); QUILLORY_FIELD(Notes); QUILLORY_FIELD(IncludeSubdirectories);
    QUILLORY_FIELD(ShowHidden); QUILLORY_FIELD(ShowSystem); QUILLORY_FIELD(ShowDirectories);
    QUILLORY_FIELD(OutputName); QUILLORY_FIELD(OutputDateModified); QUILLORY_FIELD(OutputSize);
    QUILLORY_FIELD(OutputAttributes); QUILLORY_FIELD(OutputDateCreated);
    QUILLORY_FIELD(OutputDateAccessed); QUILLORY_FIELD(OutputCompressedSize);
    QUILLORY_FIELD(OutputCompressionRatio); QUILLORY_FIELD(OutputOwner);
    QUILLORY_FIELD(OutputComputerName); QUILLORY_FIELD(OutputSequenceNo);
    QUILLORY_FIELD(ReportFormat); QUILLORY_FIELD(SortBy); QUILLORY_FIELD(SortOrder); QUILLORY_FIELD(OwnerTotals);
#undef QUILLORY_FIELD
    return out;
}

std::vector<std::string> Differences(ReportKind kind, const ReportOptions& a, const ReportOptions& b) {
    // The shared fields come first, then the kind's own fields, then the General fields, all
    // appended to the same list.
    std::vector<std::string> out = Differences(CommonOf(kind, a), CommonOf(kind, b));
    // Grouped comparisons push one name for several fields, so any of the six deletion switches
    // being lost is reported as "search-for switches".
    auto field = [&out](bool same, const char* name) {
        if (!same) out.push_back(name);
    };
    switch (kind) {
    case ReportKind::FileListing:
        field(a.FileListing.FileType == b.FileListing.FileType, "FileType");
        field(a.FileListing.Filetypes == b.FileListing.Filetypes, "Filetypes");
        break;
    case ReportKind::DirectorySize:
        field(a.DirectorySize.ReportType == b.DirectorySize.ReportType, "ReportType");
        // Named DirectorySortBy so it cannot be confused with the shared SortBy already compared
        // above.
        field(a.DirectorySize.SortBy == b.DirectorySize.SortBy, "DirectorySortBy");
        field(a.DirectorySize.OutputFileCount == b.DirectorySize.OutputFileCount, "OutputFileCount");
        field(a.DirectorySize.OutputPercentages == b.DirectorySize.OutputPercentages, "OutputPercentages");
        break;
    case ReportKind::LargeFiles:
        field(a.LargeFiles.FileSize == b.LargeFiles.FileSize, "FileSize");
        field(a.LargeFiles.FileSizeBytes == b.LargeFiles.FileSizeBytes, "FileSizeBytes");
        break;
    case ReportKind::DeletionCandidates: {
        const DeletionCandidatesOptions& x = a.DeletionCandidates;
        const DeletionCandidatesOptions& y = b.DeletionCandidates;
        field(x.Tmp == y.Tmp && x.Tilde == y.Tilde && x.Gid == y.Gid && x.Fts == y.Fts &&
                  x.Bak == y.Bak && x.Zip == y.Zip,
              "search-for switches");
        break;
    }
    case ReportKind::TimeRange:
        field(a.TimeRange.DateType == b.TimeRange.DateType, "DateType");
        field(a.TimeRange.DateFrom == b.TimeRange.DateFrom, "DateFrom");
        field(a.TimeRange.DateTo == b.TimeRange.DateTo, "DateTo");
        break;
    case ReportKind::Growth: {
        const GrowthOptions& x = a.Growth;
        const GrowthOptions& y = b.Growth;
        field(x.CompareWith == y.CompareWith && x.CompareBefore == y.CompareBefore, "CompareWith/Before");
        field(x.MinChangeBytes == y.MinChangeBytes && x.MinChangeHundredths == y.MinChangeHundredths, "MinChange");
        field(x.Figure == y.Figure && x.CompareHost == y.CompareHost, "DirectorySize/CompareHost");
        field(x.Hosts == y.Hosts, "Hosts");
        field(x.ShowLargeFiles == y.ShowLargeFiles, "ShowLargeFiles");
        field(x.SortBy == y.SortBy, "GrowthSortBy");
        field(x.FailAbove == y.FailAbove, "FailAbove");
        break;
    }
    }
    // General options are compared for every kind, because the general keys are written whatever
    // kind is chosen.
    const GeneralOptions& g = a.General;
    const GeneralOptions& h = b.General;
    field(g.DateFormat == h.DateFormat, "DateFormat");
    field(g.ExtendedOwnerProcessing == h.ExtendedOwnerProcessing, "ExtendedOwnerProcessing");
    field(g.ShowRunningTimes == h.ShowRunningTimes, "ShowRunningTimes");
    field(g.DontGroupByDirectory == h.DontGroupByDirectory, "DontGroupByDirectory");
    field(g.HistoryFile == h.HistoryFile && g.HistoryDatabase == h.HistoryDatabase &&
              g.RecordHistory == h.RecordHistory,
          "History");
    field(g.CountHardLinks == h.CountHardLinks && g.StayOnFileSystem == h.StayOnFileSystem, "Walk");
    return out;
}

// Each name gets a trailing blank, and an empty list gives "", so comparing the result with ""
// passes exactly when nothing differs.
std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + " ";
    return text;
}

// Writes, parses and reads back into fresh options and run state; returns what was read.
ReportOptions RoundTrip(ReportKind kind, const ReportOptions& written, const std::string& reportFile) {
    // The same text is parsed and read. Tests that also want the raw text call BatchSettingsText
    // again with the same arguments.
    const std::string text = BatchSettingsText(kind, written, reportFile);
    ReportOptions options;
    RunState run;
    // A kind of another record than the one written must not be what is read back.
    run.ReportKind = kind == ReportKind::TimeRange ? ReportKind::FileListing : ReportKind::TimeRange;
    ReadBatchSettings(IniFile::Parse(text), options, run);
    EXPECT_EQ(run.ReportKind, kind) << text;
    EXPECT_EQ(run.ReportWorkFile, reportFile) << text;
    // BaseDirsList is written with an empty value, so the reader must leave it empty too.
    EXPECT_EQ(run.BaseDirsList, "") << text;
    return options;
}

// Every keyed option of every kind set away from its default, in two different
// ways, so that each value of each code is written and read at least once.
ReportOptions Tuned(int variant) {
    ReportOptions o;
    // Variants 0 and 2 set each flag one way and variant 1 the other. DateFormat and DateType take
    // a different value in each of the three variants, so all three are covered.
    const bool on = variant % 2 == 0;
    o.General.DateFormat = variant == 0 ? DateFormat::DMY : variant == 1 ? DateFormat::YMD : DateFormat::MDY;
    o.General.ExtendedOwnerProcessing = on;
    o.General.ShowRunningTimes = !on;
    o.General.DontGroupByDirectory = on;
    const ReportKind kinds[] = {ReportKind::FileListing, ReportKind::DirectorySize, ReportKind::LargeFiles,
                                ReportKind::DeletionCandidates, ReportKind::TimeRange};
    for (ReportKind kind : kinds) {
        CommonReportOptions& c = o.Common(kind);
        // One path contains a blank, so a value with an inner space also round-trips.
        c.BaseDirectory = on ? "/srv/data" : "/home/anna/Mes documents";
        // The empty Notes of the odd variant checks that an empty value is read back as empty
        // rather than left at a default.
        c.Notes = on ? "nightly check" : "";
        c.IncludeSubdirectories = on;
        c.ShowHidden = !on;
        c.ShowSystem = on;
        c.ShowDirectories = !on;
        c.OutputName = !on;
        c.OutputDateModified = on;
        c.OutputSize = !on;
        c.OutputAttributes = !on;
        c.OutputDateCreated = on;
        c.OutputDateAccessed = !on;
        c.OutputCompressedSize = on;
        c.OutputCompressionRatio = !on;
        c.OutputOwner = on;
        c.OutputComputerName = !on;
        c.OutputSequenceNo = on;
        c.ReportFormat = on ? ReportFormat::TabDelimited : ReportFormat::Regular;
        c.SortOrder = on ? SortOrder::Descending : SortOrder::Ascending;
    }
    // Directory Size has no keys for these, so they stay at their defaults.
    DirectorySizeOptions& ds = o.DirectorySize;
    // A default-constructed object supplies the values the reader leaves in fresh options, since
    // no key for them is written.
    const DirectorySizeOptions plain;
    ds.IncludeSubdirectories = plain.IncludeSubdirectories;
    ds.ShowHidden = plain.ShowHidden;
    ds.ShowSystem = plain.ShowSystem;
    ds.ShowDirectories = plain.ShowDirectories;
    ds.OutputAttributes = plain.OutputAttributes;
    ds.SortOrder = plain.SortOrder;
    ds.SortBy = on ? DirectorySortKey::NotSorted : DirectorySortKey::Name;
    ds.ReportType = on ? DirectoryReportType::Detailed : DirectoryReportType::Summary;
    ds.OutputFileCount = !on;
    ds.OutputPercentages = on;
    // These two kinds have no ShowDirectories key, so the flag is held at false so that the fresh
    // options on the read side match it.
    for (CommonReportOptions* c : {static_cast<CommonReportOptions*>(&o.LargeFiles),
                                   static_cast<CommonReportOptions*>(&o.DeletionCandidates)}) {
        c->ShowDirectories = false;
    }
    // Deletion Candidates also has no ShowHidden or ShowSystem key, so both stay false for the
    // same reason.
    o.DeletionCandidates.ShowHidden = o.DeletionCandidates.ShowSystem = false;

    o.FileListing.FileType = on ? "Logs (*.log; *.txt)" : "All files (*.*)";
    // A large and a tiny size, so both a grouped and an ungrouped formatted size are written.
    o.LargeFiles.FileSizeBytes = on ? 1500000 : 7;
    // In the separator of a fresh run state, which the reader formats the size in.
    o.LargeFiles.FileSize = FormatUnsignedCount(RunState().ThousandsSeparator, o.LargeFiles.FileSizeBytes);
    DeletionCandidatesOptions& dc = o.DeletionCandidates;
    dc.Tmp = !on;
    dc.Tilde = on;
    dc.Gid = !on;
    dc.Fts = on;
    dc.Bak = !on;
    dc.Zip = on;
    o.TimeRange.DateType = variant == 0 ? DateType::Accessed : variant == 1 ? DateType::Created : DateType::Modified;
    o.TimeRange.DateFrom = on ? kFrom : kTo;
    o.TimeRange.DateTo = on ? kTo : kFrom;  // reversed: batch mode takes it as it is
    return o;
}

TEST(BatchSettingsWriter, EveryKindReadsBackTheOptionsItWrote) {
    // Three variants times six kinds make eighteen round trips. A failure prints the kind's code,
    // the variant and the whole written text.
    for (int variant = 0; variant < 3; ++variant) {
        const ReportOptions written = Tuned(variant);
        for (ReportKind kind : kAllKinds) {
            const ReportOptions read = RoundTrip(kind, written, "/var/reports/nightly.txt");
            EXPECT_EQ(Joined(Differences(kind, written, read)), "")
                << BatchCode(kind) << " variant " << variant << "\n"
                << BatchSettingsText(kind, written, "/var/reports/nightly.txt");
        }
    }
}

TEST(BatchSettingsWriter, DefaultOptionsReadBackAsThemselves) {
    // Only the date format and the size are set, and the rest keep the values a default
    // ReportOptions has.
    ReportOptions defaults;
    defaults.General.DateFormat = DateFormat::MDY;
    defaults.LargeFiles.FileSizeBytes = 5000000;
    for (ReportKind kind : kAllKinds) {
        ReportOptions written = defaults;
        // Dates are set to whole-minute times because the written form keeps only minutes, and
        // seconds would not come back.
        written.TimeRange.DateFrom = kFrom;
        written.TimeRange.DateTo = kTo;
        const ReportOptions read = RoundTrip(kind, written, "/tmp/r.txt");
        EXPECT_EQ(Joined(Differences(kind, written, read)), "") << BatchCode(kind);
    }
}

TEST(BatchSettingsWriter, EverySortCodeOfTheFileReports) {
    // SortKey values 0 to 7 are tried on each of the four file reports, thirty-two round trips in
    // all. Directory Size and Growth are left out because they sort by their own key types.
    for (int key = 0; key <= 7; ++key) {
        for (ReportKind kind : {ReportKind::FileListing, ReportKind::LargeFiles,
                                ReportKind::DeletionCandidates, ReportKind::TimeRange}) {
            ReportOptions written;
            written.General.DateFormat = DateFormat::MDY;
            written.Common(kind).SortBy = static_cast<SortKey>(key);
            const ReportOptions read = RoundTrip(kind, written, "/tmp/r.txt");
            // Only SortBy is checked, so a mismatch points straight at the sort code mapping.
            EXPECT_EQ(CommonOf(kind, read).SortBy, static_cast<SortKey>(key)) << BatchCode(kind) << key;
        }
    }
}

// Texts the reader would trim, unquote or take for something else.
TEST(BatchSettingsWriter, TextValuesSurviveTheReadersRules) {
    // The empty text is also used as the report file name, so RoundTrip then expects an empty
    // ReportWorkFile to be read back.
    const char* texts[] = {
        "/data/with=equals",         " /leading blank",         "/trailing blank ",
        "\"/quoted\"",               "'/single quoted'",        "\"/half quoted",
        "/ends with quote\"",        ";/looks like a comment",  "[/looks like a section]",
        "/données/été",              "\t/tab at start",         "",
    };
    for (const char* text : texts) {
        ReportOptions written;
        written.General.DateFormat = DateFormat::MDY;
        written.FileListing.BaseDirectory = text;
        written.FileListing.Notes = text;
        written.FileListing.FileType = text;
        // One text fills three keys and the report file at once, so each kind of text value meets
        // the same reader rules.
        const ReportOptions read = RoundTrip(ReportKind::FileListing, written, text);
        EXPECT_EQ(read.FileListing.BaseDirectory, text);
        EXPECT_EQ(read.FileListing.Notes, text);
        EXPECT_EQ(read.FileListing.FileType, text);
        // None of these texts may be refused, because the writer must encode them rather than
        // report them as a problem.
        EXPECT_EQ(BatchSettingsProblem(ReportKind::FileListing, written, text), "") << text;
    }
}

TEST(BatchSettingsWriter, ValuesASettingsFileCannotKeepAreNamed) {
    // 254 characters: the first case builds a 254-character path, which must be accepted, and the
    // second builds 255, which must be named.
    const std::string longest(254, 'a');
    const struct {
        std::string baseDirectory;
        std::string reportFile;
        // Matched as a substring of the problem text, so the message may say more than the key
        // name.
        const char* problemNames;  // empty: no problem
    } cases[] = {
        {"/" + longest.substr(1), "/r.txt", ""},
        {"/" + longest, "/r.txt", "FLBaseDirectory"},
        {"/a\nb", "/r.txt", "FLBaseDirectory"},
        {"/a\rb", "/r.txt", "FLBaseDirectory"},
        {"/a", "/r\n.txt", "ReportFile"},
    };
    for (const auto& c : cases) {
        ReportOptions written;
        written.FileListing.BaseDirectory = c.baseDirectory;
        const std::string problem = BatchSettingsProblem(ReportKind::FileListing, written, c.reportFile);
        // An empty problemNames, checked by its first character, means the case must produce no
        // problem at all.
        if (*c.problemNames == '\0') {
            EXPECT_EQ(problem, "") << c.baseDirectory.size();
        } else {
            // On failure the whole problem text is printed, to show what was named instead.
            EXPECT_NE(problem.find(c.problemNames), std::string::npos) << problem;
        }
    }
    // The same path is fine for a kind that does not write it.
    ReportOptions other;
    other.FileListing.BaseDirectory = "/a\nb";
    // Directory Size does not write FLBaseDirectory, so the newline in it is not a problem for
    // that kind.
    EXPECT_EQ(BatchSettingsProblem(ReportKind::DirectorySize, other, "/r.txt"), "");
}

TEST(BatchSettingsWriter, TimeRangeDatesAreWrittenToTheMinuteInLocalTime) {
    ReportOptions written;
    // 59 extra seconds must be dropped, not rounded up to the next minute, so the value reads back
    // as kFrom.
    written.TimeRange.DateFrom = kFrom + 59;  // seconds are not part of the format
    written.TimeRange.DateTo = kTo;
    const ReportOptions read = RoundTrip(ReportKind::TimeRange, written, "/r.txt");
    EXPECT_EQ(read.TimeRange.DateFrom, kFrom);
    EXPECT_EQ(read.TimeRange.DateTo, kTo);
    // This literal passes only where the process zone gives UTC for this date, since the writer
    // uses local time.
    EXPECT_NE(BatchSettingsText(ReportKind::TimeRange, written, "/r.txt").find("TRDateFrom=202407010930\n"),
              std::string::npos);

    // In a zone with summer time the local fields are written and read back alike.
    const char* oldTz = std::getenv("TZ");
    const std::string saved = oldTz ? oldTz : "";
    // Berlin is UTC+2 in July, so 09:30 UTC is written as 11:30 and read back in the same zone as
    // the same instant.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    written.TimeRange.DateFrom = kFrom;
    const std::string text = BatchSettingsText(ReportKind::TimeRange, written, "/r.txt");
    const ReportOptions berlin = RoundTrip(ReportKind::TimeRange, written, "/r.txt");
    // TZ is set back before any assertion, so later tests run in the zone they started with.
    setenv("TZ", saved.c_str(), 1);
    tzset();
    EXPECT_NE(text.find("TRDateFrom=202407011130\n"), std::string::npos) << text;
    EXPECT_EQ(berlin.TimeRange.DateFrom, kFrom);
    EXPECT_EQ(berlin.TimeRange.DateTo, kTo);

    // The four-digit year field of the written date cannot hold year 10000, so this must be
    // reported as a problem.
    written.TimeRange.DateTo = 253402300800;  // year 10000
    EXPECT_NE(BatchSettingsProblem(ReportKind::TimeRange, written, "/r.txt"), "");
}

// The keys of each kind are exactly those the settings reader knows, and only the
// chosen kind's keys are written.
TEST(BatchSettingsWriter, WritesExactlyTheKeysOfTheKind) {
    // Thirteen general keys without a kind prefix, written for every kind.
    const std::set<std::string> general = {"ReportFile", "BaseDirsList", "DateFormat", "ExtendedOwnerProcessing",
                                           "ShowRunningTimes", "DontGroupByDirectory", "HistoryFile",
                                           "HistoryDatabase", "RecordHistory", "WalkThreads", "CountHardLinks",
                                           "StayOnFileSystem", "ReportType"};
    const std::set<std::string> common = {"BaseDirectory", "Notes", "ReportFormat", "OutputName",
                                          "OutputDateModified", "OutputSize", "OutputDateCreated",
                                          "OutputDateAccessed", "OutputCompressedSize", "OutputCompressionRatio",
                                          "OutputOwner", "OutputComputerName", "OutputSequenceNo", "SortBy"};
    const std::set<std::string> fileReport = {"IncludeSubdirectories", "OutputAttributes", "SortOrder"};
    const struct {
        ReportKind kind;
        std::set<std::string> own;
    } cases[] = {
        {ReportKind::FileListing, {"ShowHidden", "ShowSystem", "ShowDirectories", "FileType"}},
        {ReportKind::DirectorySize, {"OutputFileCount", "OutputPercentages", "ReportType", "MetricsDepth", "OwnerTotals"}},
        {ReportKind::LargeFiles, {"ShowHidden", "ShowSystem", "FileSize"}},
        {ReportKind::DeletionCandidates, {"Tmp", "Tilde", "Gid", "Fts", "Bak", "Zip"}},
        {ReportKind::TimeRange, {"ShowHidden", "ShowSystem", "ShowDirectories", "DateType", "DateFrom", "DateTo"}},
        {ReportKind::Growth, {"CompareWith", "CompareBefore", "MinChange", "MinChangePercent", "ShowLargeFiles",
                              "OwnerTotals", "SortBy", "FailAbove", "DirectorySize", "CompareHost", "Hosts"}},
    };
    // Growth's lines are changes, not files: of the columns it has only these.
    const std::set<std::string> growthCommon = {"BaseDirectory", "Notes", "ReportFormat", "OutputComputerName",
                                                "OutputSequenceNo"};
    for (const auto& c : cases) {
        std::set<std::string> expected = general;
        // Growth takes only its five shared columns, not the full common set.
        std::set<std::string> suffixes = c.kind == ReportKind::Growth ? growthCommon : common;
        suffixes.insert(c.own.begin(), c.own.end());
        // IncludeSubdirectories, OutputAttributes and SortOrder belong only to the four
        // file-by-file reports.
        if (c.kind != ReportKind::DirectorySize && c.kind != ReportKind::Growth)
            suffixes.insert(fileReport.begin(), fileReport.end());
        // Each suffix gets the kind's code as a prefix, so "DS" and "BaseDirectory" give
        // "DSBaseDirectory" as in the header test.
        for (const std::string& suffix : suffixes) expected.insert(BatchCode(c.kind) + suffix);

        std::set<std::string> keys;
        std::vector<std::string> order;
        // BatchSettingsOf yields key and value pairs in write order, and a set insert that returns
        // false catches a key written twice.
        for (const auto& [key, value] : BatchSettingsOf(c.kind, ReportOptions{}, "/r.txt")) {
            EXPECT_TRUE(keys.insert(key).second) << "written twice: " << key;
            order.push_back(key);
        }
        EXPECT_EQ(keys, expected) << BatchCode(c.kind);
        // The general keys come first, in the order the reader takes them.
        ASSERT_GE(order.size(), 13u);
        EXPECT_EQ(order[0], "ReportFile");
        // ReportType is the thirteenth and last general key, so the reader knows the kind before
        // the prefixed keys follow.
        EXPECT_EQ(order[12], "ReportType");
    }
}

TEST(BatchSettingsWriter, TheFileIsAPlainSettingsFileWithAComment) {
    ReportOptions options;
    options.DirectorySize.BaseDirectory = "/srv";
    const std::string text = BatchSettingsText(ReportKind::DirectorySize, options, "/var/r.txt");
    // The first line is a comment, which the settings reader skips, and it names the run command.
    EXPECT_EQ(text.substr(0, 1), ";");
    EXPECT_NE(text.find("quillory -run"), std::string::npos);
    // The general keys follow directly after the [Options] section line, and an empty BaseDirsList
    // is still written.
    EXPECT_NE(text.find("\n[Options]\nReportFile=/var/r.txt\nBaseDirsList=\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nReportType=DS\nDSBaseDirectory=/srv\n"), std::string::npos) << text;
    // Lines end in LF only, and the text ends with a newline so the last key is a complete line.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

}  // namespace
}  // namespace quillory

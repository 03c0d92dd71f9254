// Whole Growth reports from two recorded scans of a tree changed in between, and the
// owners' block of Directory Size, compared line by line.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "history/history_store.h"
#include "report/report_pipeline.h"
#include "support/context_test.h"
#include "support/report_harness.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::Concat;
using testing::ExpectLines;
using testing::FixedNow;
using testing::ReportHarness;
using testing::SharedHeader;
using testing::TempTree;

constexpr uid_t kNobody = 65534;

class GrowthReport : public testing::ReportTest<> {
protected:
    void SetUp() override {
        tree.File("Base/grow/g1", 1000).File("Base/shrink/s1", 5000).File("Base/shrink/s2", 3000);
        tree.File("Base/gone/x", 700).File("Base/big1", 150000000).File("Base/big2", 200000000);
        tree.File("Base/keep", 10);
        base = tree.Path("Base");
        Options().Growth.BaseDirectory = base;
        Options().General.HistoryFile = tree.Path("history.sqlite");
    }

    // The tree a day later: a directory grown, one shrunk, one new, one removed, a large
    // file added, one removed and one grown, and a file given to another owner.
    void ChangeTree() {
        tree.File("Base/grow/g2", 4000).File("Base/new/n1", 300);
        tree.File("Base/big1", 160000000).File("Base/big3", 120000000);
        std::filesystem::remove(tree.Path("Base/shrink/s2"));
        std::filesystem::remove_all(tree.Path("Base/gone"));
        std::filesystem::remove(tree.Path("Base/big2"));
        ownerChanged = geteuid() == 0 && lchown(tree.Path("Base/keep").c_str(), kNobody, kNobody) == 0;
    }

    // The report a day after the first scan, which is recorded first.
    std::vector<std::string> ReportADayLater() {
        harness.Produce(ReportKind::Growth);
        ChangeTree();
        Control().Now = [] { return FixedNow() + 86400; };
        return harness.Produce(ReportKind::Growth);
    }

    std::vector<std::string> Header(const std::vector<std::string>& own) {
        std::vector<std::string> header = SharedHeader("Quillory Growth Report", base);
        header[1] = "Tuesday, December 15, 2026  10:05";
        return Concat(header, own);
    }

    TempTree tree;
    std::string base;
    bool ownerChanged = false;
};

TEST_F(GrowthReport, RegularAfterADayOfChanges) {
    Options().Growth.OwnerTotals = true;
    const std::vector<std::string> actual = ReportADayLater();
    if (!ownerChanged) GTEST_SKIP() << "giving a file to another owner needs root";
    auto expected = Header({
        "Compared with.... Scan of Monday, December 14, 2026  10:05 on PC1",
        "Directories...... Every one that changed",
        "Sizes............ Whole subtree of each directory",
        "Large files...... Shown (100,000,000 bytes or more)",
        "Sorted by........ Change in descending order",
        "",
        "   OLD SIZE     NEW SIZE        CHANGE  CHANGE %  FILES CHANGE  PATH",
        "-----------  -----------  ------------  --------  ------------  --------------------",
        "",
        "Directories that changed",
        "      1,000        5,000        +4,000  +400.00%            +1  /grow",
        "                     300          +300     (new)            +1  /new",
        "        700                       -700    (gone)            -1  /gone",
        "      8,000        5,000        -3,000   -37.50%            -1  /shrink",
        "350,009,710  280,010,310   -69,999,400   -20.00%             0  /",
        "",
        "New large files",
        "             120,000,000  +120,000,000     (new)                /big3",
        "",
        "Vanished large files",
        "200,000,000               -200,000,000    (gone)                /big2",
        "",
        "Large files that grew",
        "150,000,000  160,000,000   +10,000,000    +6.67%                /big1",
        "",
        "Owners",
        "350,009,710  280,010,300   -69,999,410   -20.00%            -1  root",
        "                      10           +10     (new)            +1  nobody",
        "-----------  -----------  ------------  --------  ------------  --------------------",
        "",
        "               350,009,710 TOTAL SIZE THEN",
        "               280,010,310 TOTAL SIZE NOW",
        "               -69,999,400 TOTAL CHANGE",
        "                         0 FILES CHANGE",
    });
    ExpectLines(expected, actual);
}

TEST_F(GrowthReport, TabDelimitedNamesThePartOfEachLine) {
    Options().Growth.ReportFormat = ReportFormat::TabDelimited;
    Options().Growth.Notes = "nightly";
    Options().Growth.SortBy = GrowthSortKey::Path;
    const std::vector<std::string> actual = ReportADayLater();
    // The title line went out with the first report of the work file.
    ExpectLines({"nightly\tDirectory\t350,009,710\t280,010,310\t-69,999,400\t-20.00%\t0\t/",
                 "nightly\tDirectory\t700\t\t-700\t(gone)\t-1\t/gone",
                 "nightly\tDirectory\t1,000\t5,000\t+4,000\t+400.00%\t+1\t/grow",
                 "nightly\tDirectory\t\t300\t+300\t(new)\t+1\t/new",
                 "nightly\tDirectory\t8,000\t5,000\t-3,000\t-37.50%\t-1\t/shrink",
                 "nightly\tNew large file\t\t120,000,000\t+120,000,000\t(new)\t\t/big3",
                 "nightly\tVanished large file\t200,000,000\t\t-200,000,000\t(gone)\t\t/big2",
                 "nightly\tGrown large file\t150,000,000\t160,000,000\t+10,000,000\t +6.67%\t\t/big1",
                 // A spreadsheet has the totals too, as a line of their own.
                 "nightly\tTotal\t350,009,710\t280,010,310\t-69,999,400\t-20.00%\t0\t"},
                actual);
}

TEST_F(GrowthReport, LimitsLeaveOutSmallChanges) {
    Options().Growth.MinChange = "3 KB";
    Options().Growth.MinChangeBytes = 3072;
    Options().Growth.MinChangeHundredths = 30000;
    Options().Growth.ShowLargeFiles = false;
    const std::vector<std::string> actual = ReportADayLater();
    const std::vector<std::string> lines(actual.begin() + 8, actual.begin() + 14);
    ExpectLines({"Directories...... Changed by at least 3 KB or 300%",
                 "Sizes............ Whole subtree of each directory",
                 "Large files...... Not shown",
                 "Sorted by........ Change in descending order",
                 "",
                 "   OLD SIZE     NEW SIZE       CHANGE  CHANGE %  FILES CHANGE  PATH"},
                lines);
    // Grown by 400 %; gone and new pass the percent limit; shrunk by 3,000 bytes only.
    const std::vector<std::string> directories(actual.begin() + 17, actual.end() - 6);
    ExpectLines({"      1,000        5,000       +4,000  +400.00%            +1  /grow",
                 "                     300         +300     (new)            +1  /new",
                 "        700                      -700    (gone)            -1  /gone",
                 "350,009,710  280,010,310  -69,999,400   -20.00%             0  /"},
                directories);
}

TEST_F(GrowthReport, TheFirstScanSaysSoAndIsRecorded) {
    ExpectLines(Concat(SharedHeader("Quillory Growth Report", base),
                       {"Compared with.... (no earlier scan)", "Directories...... Every one that changed",
                        "Sizes............ Whole subtree of each directory",
                        "Large files...... Shown (100,000,000 bytes or more)",
                        "Sorted by........ Change in descending order", "",
                        "OLD SIZE  NEW SIZE  CHANGE  CHANGE %  FILES CHANGE  PATH",
                        "--------  --------  ------  --------  ------------  --------------------", "",
                        "No earlier scan of this base directory is in the history; this scan was recorded."}),
                harness.Produce(ReportKind::Growth));
    // The same tree a minute later: compared with the recorded scan, nothing changed.
    Control().Now = [] { return FixedNow() + 60; };
    const std::vector<std::string> second = harness.Produce(ReportKind::Growth);
    EXPECT_EQ(second[7], "Compared with.... Scan of Monday, December 14, 2026  10:05 on PC1");
    ExpectLines({"", "*****************************************************",
                 "* Found no changes that met your selection criteria *",
                 "*****************************************************", "",
                 "               350,009,710 TOTAL SIZE THEN", "               350,009,710 TOTAL SIZE NOW",
                 "                         0 TOTAL CHANGE", "                         0 FILES CHANGE"},
                std::vector<std::string>(second.end() - 9, second.end()));
}

TEST_F(GrowthReport, AHistoryOfANewerLayoutIsNamedAndNotTouched) {
    harness.Produce(ReportKind::Growth);
    const std::string command = "sqlite3 '" + Options().General.HistoryFile + "' 'PRAGMA user_version=7'";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "the sqlite3 program is not installed";
    const std::vector<std::string> report = harness.Produce(ReportKind::Growth);
    // Not "(no earlier scan)": the history could not be read, and the report says why.
    EXPECT_EQ(report[7], "Compared with.... (the history could not be used)");
    EXPECT_NE(report[12].find("History.......... Could not be used: History file"), std::string::npos) << report[12];
    EXPECT_NE(report[12].find("newer version of Quillory (schema 7; this version reads up to 3)"), std::string::npos);
    EXPECT_EQ(report.back(),
              "The history of scans could not be used: nothing was compared, and this scan was not recorded.");
}

// A large file that is smaller now is listed as shrunk, and one no longer large as
// "shrank below" with its size now: neither is gone.
TEST_F(GrowthReport, LargeFilesThatShrankAreNotGone) {
    Options().Growth.SortBy = GrowthSortKey::Path;
    harness.Produce(ReportKind::Growth);
    tree.File("Base/big1", 50000000).File("Base/big2", 180000000);
    Control().Now = [] { return FixedNow() + 86400; };
    const std::vector<std::string> actual = harness.Produce(ReportKind::Growth);
    ExpectLines({"Directories that changed",
                 "350,009,710  230,009,710  -120,000,000       -34.28%             0  /",
                 "",
                 "Large files that shrank",
                 "150,000,000   50,000,000  -100,000,000  shrank below                /big1",
                 "200,000,000  180,000,000   -20,000,000       -10.00%                /big2"},
                std::vector<std::string>(actual.begin() + 16, actual.begin() + 22));
}

// Only whole scans become history: a run stopped by a signal records nothing, and
// the next report compares with the scan before it.
TEST_F(GrowthReport, ARunStoppedBeforeItsReportWasWholeRecordsNothing) {
    harness.Produce(ReportKind::Growth);
    tree.File("Base/grow/g2", 4000);
    Control().Now = [] { return FixedNow() + 3600; };
    const std::atomic<int> terminated{SIGTERM};
    Control().Termination = &terminated;
    Run().ReportKind = ReportKind::Growth;
    const ReportResult stopped = ProduceReport(Context());
    Control().Termination = nullptr;
    EXPECT_NE(stopped.Write.Status, WriteStatus::Written);
    HistoryStore store;
    ASSERT_EQ(store.Open(Options().General.HistoryFile, HistoryStore::OpenMode::ExistingOnly), "");
    std::vector<ScanSummary> scans;
    ASSERT_EQ(store.ListScans(scans), "");
    ASSERT_EQ(scans.size(), 1u);
    store.Close();
    // So the growth it found is still news to the next run.
    Control().Now = [] { return FixedNow() + 7200; };
    const std::vector<std::string> next = harness.Produce(ReportKind::Growth);
    auto has = [&next](const std::string& line) { return std::find(next.begin(), next.end(), line) != next.end(); };
    EXPECT_TRUE(has("Compared with.... Scan of Monday, December 14, 2026  10:05 on PC1"));
    EXPECT_TRUE(has("                    +4,000 TOTAL CHANGE"));
}

TEST(DirectorySizeOwners, ClosingBlockInBothForms) {
    TempTree tree;
    tree.File("Base/a", 3000).File("Base/b", 1000);
    const bool other = geteuid() == 0 && lchown(tree.Path("Base/b").c_str(), kNobody, kNobody) == 0;
    if (!other) GTEST_SKIP() << "giving a file to another owner needs root";
    ReportHarness harness;
    harness.Options().DirectorySize.BaseDirectory = tree.Path("Base");
    harness.Options().DirectorySize.OwnerTotals = true;
    harness.Options().General.RecordHistory = false;
    const std::vector<std::string> regular = harness.Produce(ReportKind::DirectorySize);
    ExpectLines({"                         1 DIRECTORIES PROCESSED", "", "OWNER   FILES  TOTAL SIZE   SIZE %",
                 "------  -----  ----------  -------", "root        1       3,000   75.00%",
                 "nobody      1       1,000   25.00%"},
                std::vector<std::string>(regular.end() - 6, regular.end()));
    harness.Options().DirectorySize.ReportFormat = ReportFormat::TabDelimited;
    const std::vector<std::string> tab = harness.Produce(ReportKind::DirectorySize);
    ExpectLines({"", "Owner\tFiles\tTotal Size\tSize %", "root\t1\t3,000\t 75.00%", "nobody\t1\t1,000\t 25.00%"},
                std::vector<std::string>(tab.end() - 4, tab.end()));
}

// Runs a Directory Size report of base, of the type given, that records its scan in
// history, and reads back the one scan recorded there.
void RecordOneScan(const std::string& base, DirectoryReportType type, const std::string& history,
                   bool stayOnFileSystem, RecordedScan& scan) {
    ReportHarness harness;
    harness.Options().DirectorySize.BaseDirectory = base;
    harness.Options().DirectorySize.ReportType = type;
    harness.Options().General.StayOnFileSystem = stayOnFileSystem;
    harness.Options().General.RecordHistory = true;
    harness.Options().General.HistoryFile = history;
    harness.Produce(ReportKind::DirectorySize);
    HistoryStore store;
    ASSERT_EQ(store.Open(history, HistoryStore::OpenMode::ExistingOnly), "");
    std::vector<ScanSummary> scans;
    ASSERT_EQ(store.ListScans(scans, std::nullopt), "");
    ASSERT_EQ(scans.size(), 1u);
    ASSERT_EQ(store.LoadScan(scans[0].Id, scan), "");
}

// What a Directory Size run leaves in the history, as a later comparison reads it back:
// every directory walked, by its path below the base, with the files directly in it,
// the same whichever report type was asked for (a detailed run records them from its
// own records, a summary run keeps a table of its own).
TEST(DirectorySizeHistory, RecordsEveryDirectoryByItsPathBelowTheBase) {
    TempTree tree;
    std::string deep = "Base/deep";
    for (int i = 0; i < 40; ++i) deep += "/d" + std::to_string(i);
    tree.File("Base/top", 10).File("Base/a/x", 100).File("Base/a/b/y", 1000).File("Base/a/b/z", 1);
    tree.File(deep + "/leaf", 7).Dir("Base/empty").File("Base/caf\xe9 \x01/f", 5);
    std::vector<std::pair<std::string, uint64_t>> expected = {
        {"", 10}, {"a", 100}, {"a/b", 1001}, {"caf\xe9 \x01", 5}, {"deep", 0}, {"empty", 0}};
    for (std::string at = "deep"; at.size() < deep.size() - 5;) {
        at += "/d" + std::to_string(expected.size() - 6);
        expected.push_back({at, at.size() == deep.size() - 5 ? 7u : 0u});
    }
    std::sort(expected.begin(), expected.end());

    std::vector<std::vector<RecordedDirectory>> byType;
    for (DirectoryReportType type : {DirectoryReportType::Detailed, DirectoryReportType::Summary}) {
        const std::string history = tree.Path(type == DirectoryReportType::Detailed ? "d.sqlite" : "s.sqlite");
        RecordedScan scan;
        ASSERT_NO_FATAL_FAILURE(RecordOneScan(tree.Path("Base") + "/", type, history, false, scan));
        EXPECT_EQ(scan.Summary.Files, 6u);
        EXPECT_EQ(scan.Summary.Size, 1123u);
        std::vector<std::pair<std::string, uint64_t>> recorded;
        for (const RecordedDirectory& directory : scan.Directories.WithPaths())
            recorded.push_back({directory.Path, directory.Size});
        std::sort(recorded.begin(), recorded.end());
        EXPECT_EQ(recorded, expected);
        byType.push_back(scan.Directories.WithPaths());
    }
    // Row for row, in the same order, files and allocated sizes too.
    ASSERT_EQ(byType[0].size(), byType[1].size());
    for (size_t i = 0; i < byType[0].size(); ++i) {
        const RecordedDirectory& detailed = byType[0][i];
        const RecordedDirectory& summary = byType[1][i];
        EXPECT_EQ(detailed.Path, summary.Path);
        EXPECT_EQ(detailed.Files, summary.Files) << detailed.Path;
        EXPECT_EQ(detailed.Size, summary.Size) << detailed.Path;
        EXPECT_EQ(detailed.Allocated, summary.Allocated) << detailed.Path;
    }
}

// Directories listed but not entered (other file systems, with StayOnFileSystem) are
// left out of the history, and the rows after them keep their parents: detailed and
// summary runs record the same rows. One such directory in each top branch, so that
// in any order of the walk a branch is walked after one of them.
TEST(DirectorySizeHistory, DirectoriesNotEnteredAreLeftOutAlike) {
    TempTree tree;
    tree.File("Base/a/b/x", 100).File("Base/a/c/y", 20).Dir("Base/a/mnt");
    tree.File("Base/z/w/v", 3).Dir("Base/z/mnt");
    struct Unmount {
        std::string at;
        ~Unmount() {
            if (!at.empty()) umount2(at.c_str(), MNT_DETACH);
        }
    } mounted[2];
    for (int i = 0; i < 2; ++i) {
        const std::string at = tree.Path(i == 0 ? "Base/a/mnt" : "Base/z/mnt");
        if (mount("quillory-test", at.c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "mounting a tmpfs needs root";
        mounted[i].at = at;
    }
    tree.File("Base/a/mnt/inside/f", 5000).File("Base/z/mnt/g", 7);

    std::vector<std::vector<RecordedDirectory>> byType;
    for (DirectoryReportType type : {DirectoryReportType::Detailed, DirectoryReportType::Summary}) {
        const std::string history = tree.Path(type == DirectoryReportType::Detailed ? "d.sqlite" : "s.sqlite");
        RecordedScan scan;
        ASSERT_NO_FATAL_FAILURE(RecordOneScan(tree.Path("Base"), type, history, true, scan));
        byType.push_back(scan.Directories.WithPaths());
    }
    std::vector<std::pair<std::string, uint64_t>> recorded;
    for (const RecordedDirectory& directory : byType[0]) recorded.push_back({directory.Path, directory.Size});
    std::sort(recorded.begin(), recorded.end());
    const std::vector<std::pair<std::string, uint64_t>> expected = {
        {"", 0}, {"a", 0}, {"a/b", 100}, {"a/c", 20}, {"z", 0}, {"z/w", 3}};
    EXPECT_EQ(recorded, expected);
    ASSERT_EQ(byType[0].size(), byType[1].size());
    for (size_t i = 0; i < byType[0].size(); ++i) {
        EXPECT_EQ(byType[0][i].Path, byType[1][i].Path);
        EXPECT_EQ(byType[0][i].Files, byType[1][i].Files) << byType[0][i].Path;
        EXPECT_EQ(byType[0][i].Size, byType[1][i].Size) << byType[0][i].Path;
    }
}

// A base with no subdirectories and no files is one row, the base itself.
TEST(DirectorySizeHistory, AnEmptyBaseIsRecordedToo) {
    for (DirectoryReportType type : {DirectoryReportType::Detailed, DirectoryReportType::Summary}) {
        TempTree tree;
        tree.Dir("Base");
        RecordedScan scan;
        ASSERT_NO_FATAL_FAILURE(RecordOneScan(tree.Path("Base"), type, tree.Path("h.sqlite"), false, scan));
        ASSERT_EQ(scan.Directories.size(), 1u);
        EXPECT_EQ(scan.Directories.Path(0), "");
    }
}

}  // namespace
}  // namespace quillory

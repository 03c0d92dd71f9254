#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "history/history_fixture.h"
#include "history/history_path.h"
#include "history/history_store.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::FreshHistory;
using testing::MadeScan;
using testing::QueryText;
using testing::StoreKind;
using testing::TempTree;

// The same behaviour of both stores.
class HistoryStores : public ::testing::TestWithParam<StoreKind> {};

INSTANTIATE_TEST_SUITE_P(Sqlite, HistoryStores, ::testing::Values(StoreKind::Sqlite), testing::StoreKindName);
INSTANTIATE_TEST_SUITE_P(Postgres, HistoryStores, ::testing::Values(StoreKind::Postgres), testing::StoreKindName);

TEST_P(HistoryStores, RecordsAndReloadsAWholeScanByteForByte) {
    FreshHistory history(GetParam());
    RecordedScan scan = MadeScan("/srv/data", 1765000000, 4);
    scan.Summary.Threshold = 100000002;  // d0/big and d1/big are below it
    std::vector<RecordedDirectory> directories = scan.Directories.WithPaths();
    directories.push_back({"caf\xe9/\x01odd name", 7, UINT64_MAX, 1});  // not UTF-8; the largest size
    scan.Directories = RecordedDirectories::FromPaths(directories);
    scan.Owners.push_back({"DOMAIN\\user", 1, 2});
    scan.Summary.FsType = "ext4";
    scan.Summary.Device = "/dev/mapper/vg-data";
    scan.Unreadable = {"d1", "caf\xe9/locked"};

    HistoryStore store;
    ASSERT_EQ(history.Open(store), "");
    int64_t id = 0;
    ASSERT_EQ(store.Record(scan, &id), "");
    store.Close();

    ASSERT_EQ(history.Open(store, HistoryStore::OpenMode::ExistingOnly), "");
    RecordedScan loaded;
    ASSERT_EQ(store.LoadScan(id, loaded), "");
    EXPECT_EQ(loaded.Summary.Id, id);
    EXPECT_EQ(loaded.Summary.Base, "/srv/data");
    EXPECT_EQ(loaded.Summary.Host, "host-a");
    EXPECT_EQ(loaded.Summary.Time, 1765000000);
    EXPECT_EQ(loaded.Summary.Files, scan.Summary.Files);
    EXPECT_EQ(loaded.Summary.Size, scan.Summary.Size);
    EXPECT_EQ(loaded.Summary.Allocated, scan.Summary.Allocated);
    EXPECT_EQ(loaded.Summary.Threshold, 100000002u);
    ASSERT_EQ(loaded.Directories.size(), 5u);
    EXPECT_EQ(loaded.Directories.Path(4), "caf\xe9/\x01odd name");
    EXPECT_EQ(loaded.Directories[4].Size, UINT64_MAX);
    EXPECT_EQ(loaded.Directories[2].Files, 2u);
    EXPECT_EQ(loaded.Directories[2].Allocated, 2u * 4096);
    ASSERT_EQ(loaded.LargeFiles.size(), 2u);
    EXPECT_EQ(loaded.LargeFiles[0].Path, "d2/big");
    EXPECT_EQ(loaded.LargeFiles[0].Size, 100000002u);
    EXPECT_EQ(loaded.LargeFiles[0].Owner, "root");
    EXPECT_EQ(loaded.LargeFiles[0].Modified, 1765000000 - 60);
    ASSERT_EQ(loaded.Owners.size(), 2u);
    EXPECT_EQ(loaded.Owners[1].Owner, "DOMAIN\\user");
    EXPECT_EQ(loaded.Summary.FsType, "ext4");
    EXPECT_EQ(loaded.Summary.Device, "/dev/mapper/vg-data");
    EXPECT_EQ(loaded.Unreadable, scan.Unreadable);

    EXPECT_EQ(store.LoadScan(id + 1, loaded), history.Name() + " has no scan " + std::to_string(id + 1) + ".");
    if (GetParam() == StoreKind::Postgres)
        EXPECT_EQ(history.Query("SELECT version FROM quillory_schema"), "3");
}

TEST(HistoryStore, MakesItsFileAndFolderPrivate) {
    TempTree tree;
    std::string path = tree.Path("state/quillory/history.sqlite");
    HistoryStore store;
    ASSERT_EQ(store.Open(path), "");
    ASSERT_EQ(store.Record(MadeScan("/srv", 1000), nullptr), "");
    store.Close();
    struct stat info {};
    ASSERT_EQ(stat(tree.Path("state/quillory").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(QueryText(path, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(QueryText(path, "PRAGMA user_version"), "3");
}

TEST_P(HistoryStores, FindsThePreviousScanOfABaseAndHost) {
    FreshHistory history(GetParam());
    HistoryStore store;
    ASSERT_EQ(history.Open(store), "");
    int64_t a = 0, b = 0, c = 0, other = 0, elsewhere = 0;
    ASSERT_EQ(store.Record(MadeScan("/srv", 1000), &a), "");
    ASSERT_EQ(store.Record(MadeScan("/srv", 2000), &b), "");
    ASSERT_EQ(store.Record(MadeScan("/home", 2500), &other), "");
    RecordedScan onB = MadeScan("/srv", 2600);
    onB.Summary.Host = "host-b";
    ASSERT_EQ(store.Record(onB, &elsewhere), "");
    // Counted another way (hard links once, one file system): not comparable.
    RecordedScan once = MadeScan("/srv", 2800);
    once.Summary.Counting = "links=once;one-fs";
    int64_t onceId = 0;
    ASSERT_EQ(store.Record(once, &onceId), "");
    ASSERT_EQ(store.Record(MadeScan("/srv", 3000), &c), "");

    struct Case {
        std::string host, counting;
        int64_t time, exclude, expected;  // 0: none
    } cases[] = {
        {"host-a", "links=each", 3000, c, b},      // the scan being made is left out
        {"host-a", "links=each", 3000, 0, c},      // at the time itself counts
        {"host-a", "links=each", 1999, 0, a},      // before a chosen time
        {"host-a", "links=each", 999, 0, 0},       // nothing that early
        {"", "links=each", 2999, 0, elsewhere},    // any host
        {"host-b", "links=each", 9999, 0, elsewhere},
        {"host-a", "links=once;one-fs", 9999, 0, onceId},
        {"host-a", "links=once", 9999, 0, 0},
    };
    for (const Case& test : cases) {
        std::optional<ScanSummary> found;
        ASSERT_EQ(store.PreviousScan("/srv", test.host, test.counting, test.time, test.exclude, found), "");
        EXPECT_EQ(found ? found->Id : 0, test.expected) << test.host << " " << test.counting << " " << test.time;
    }

    std::vector<ScanSummary> scans;
    ASSERT_EQ(store.ListScans(scans, std::string("/srv")), "");
    ASSERT_EQ(scans.size(), 5u);
    EXPECT_EQ(scans.front().Id, a);
    EXPECT_EQ(scans.back().Id, c);
    ASSERT_EQ(store.ListScans(scans), "");
    EXPECT_EQ(scans.size(), 6u);
}

// A run over many bases writes its small scans together: each comes back as if
// recorded alone.
TEST_P(HistoryStores, RecordsManyScansTogether) {
    FreshHistory history(GetParam());
    HistoryStore store;
    ASSERT_EQ(history.Open(store), "");
    std::vector<RecordedScan> scans = {MadeScan("/srv/a", 1000, 5), MadeScan("/srv/b", 1000, 1), MadeScan("/srv/c", 1000, 40, 3)};
    scans[1].Owners.clear();
    scans[2].Unreadable = {"d7"};
    ASSERT_EQ(store.RecordMany(scans), "");
    ASSERT_EQ(store.RecordMany({}), "");
    std::vector<ScanSummary> listed;
    ASSERT_EQ(store.ListScans(listed), "");
    ASSERT_EQ(listed.size(), 3u);
    for (size_t i = 0; i < scans.size(); ++i) {
        RecordedScan loaded;
        ASSERT_EQ(store.LoadScan(listed[i].Id, loaded), "");
        EXPECT_EQ(loaded.Summary.Base, scans[i].Summary.Base);
        EXPECT_EQ(loaded.Directories.WithPaths().size(), scans[i].Directories.size());
        EXPECT_EQ(loaded.Directories.Path(scans[i].Directories.size() - 1),
                  scans[i].Directories.Path(scans[i].Directories.size() - 1));
        EXPECT_EQ(loaded.LargeFiles.size(), scans[i].LargeFiles.size());
        EXPECT_EQ(loaded.Owners.size(), scans[i].Owners.size());
        EXPECT_EQ(loaded.Unreadable, scans[i].Unreadable);
    }
    // Positions run on from directories to large files, owners and unreadable
    // directories within each scan, as a single recording numbers them.
    EXPECT_EQ(history.Query("SELECT max(position) FROM unreadable WHERE scan = " + std::to_string(listed[2].Id)),
              "55");  // after 40 directories, 14 large files and one owner
}

TEST_P(HistoryStores, PrunesOldScansWithTheirRows) {
    FreshHistory history(GetParam());
    HistoryStore store;
    ASSERT_EQ(history.Open(store), "");
    int64_t kept = 0;
    ASSERT_EQ(store.Record(MadeScan("/srv", 1000), nullptr), "");
    ASSERT_EQ(store.Record(MadeScan("/home", 1500), nullptr), "");
    ASSERT_EQ(store.Record(MadeScan("/srv", 2000), &kept), "");

    uint64_t removed = 0;
    ASSERT_EQ(store.Prune(1600, std::string("/home"), removed), "");
    EXPECT_EQ(removed, 1u);
    ASSERT_EQ(store.Prune(2000, std::nullopt, removed), "");  // the scan at 2000 is not older
    EXPECT_EQ(removed, 1u);
    std::vector<ScanSummary> scans;
    ASSERT_EQ(store.ListScans(scans), "");
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0].Id, kept);
    for (const char* table : {"directory", "large_file", "owner", "unreadable"})
        EXPECT_EQ(history.Query(std::string("SELECT count(*) FROM ") + table + " WHERE scan <> " +
                                std::to_string(kept)),
                  "0")
            << table;
}

TEST_P(HistoryStores, RefusesANewerLayoutAndAnEmptyPlaceToRead) {
    FreshHistory history(GetParam());
    HistoryStore store;
    const std::string missing = GetParam() == StoreKind::Sqlite ? " does not exist." : " holds no Quillory history.";
    EXPECT_EQ(history.Open(store, HistoryStore::OpenMode::ExistingOnly), history.Name() + missing);
    EXPECT_FALSE(store.IsOpen());
    ASSERT_EQ(history.Open(store), "");
    store.Close();
    const bool sqlite = GetParam() == StoreKind::Sqlite;
    ASSERT_EQ(history.Query(sqlite ? "PRAGMA user_version=7" : "UPDATE quillory_schema SET version = 7"), "<no row>");
    EXPECT_EQ(history.Open(store),
              history.Name() + " was written by a newer version of Quillory (schema 7; this version reads up to 3).");
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(history.Query(sqlite ? "PRAGMA user_version" : "SELECT version FROM quillory_schema"), "7");
}

TEST(HistoryStore, RefusesAnotherProgramsDatabase) {
    TempTree tree;
    std::string foreign = tree.Path("foreign.sqlite");
    HistoryStore store;

    ASSERT_EQ(QueryText(foreign, "CREATE TABLE notes(text)"), "<no row>");
    EXPECT_EQ(store.Open(foreign), "History file " + foreign + " is another program's database, not a Quillory history.");

    std::ofstream(tree.Path("text.sqlite")) << "not a database at all, but long enough to have a header......\n";
    EXPECT_NE(store.Open(tree.Path("text.sqlite")).find("file is not a database"), std::string::npos);
    EXPECT_EQ(store.Open(tree.Path("missing.sqlite"), HistoryStore::OpenMode::ExistingOnly),
              "History file " + tree.Path("missing.sqlite") + " does not exist.");
}

TEST(HistoryStore, RefusesPlantedFilesInASharedFolder) {
    TempTree tree;
    tree.File("victim", 0);
    std::string link = tree.Path("link.sqlite"), fifo = tree.Path("fifo.sqlite"), folder = tree.Path("dir.sqlite");
    tree.Symlink("link.sqlite", tree.Path("victim"));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    tree.Dir("dir.sqlite");
    std::string companion = tree.Path("c.sqlite");
    tree.Symlink("c.sqlite-wal", tree.Path("victim"));

    HistoryStore store;
    EXPECT_EQ(store.Open(link), "History file " + link + " is a symbolic link, not a regular file; it is not used.");
    EXPECT_EQ(store.Open(fifo), "History file " + fifo + " is a FIFO, not a regular file; it is not used.");
    EXPECT_EQ(store.Open(folder), "History file " + folder + " is a folder, not a regular file; it is not used.");
    EXPECT_EQ(store.Open(companion), "History file " + companion + " has a companion " + companion +
                                         "-wal that is a symbolic link; it is not used.");
    EXPECT_EQ(testing::ReadFile(tree.Path("victim")), "");
    EXPECT_NE(access(companion.c_str(), F_OK), 0);
}

TEST(HistoryStore, UpgradesAVersionOneFileKeepingItsScans) {
    TempTree tree;
    const std::string path = tree.Path("old.sqlite");
    // The first layout, as the first release wrote it.
    for (const char* sql : {
             "CREATE TABLE scan(id INTEGER PRIMARY KEY, base BLOB NOT NULL, host BLOB NOT NULL,"
             " time INTEGER NOT NULL, files INTEGER NOT NULL, size INTEGER NOT NULL,"
             " allocated INTEGER NOT NULL, threshold INTEGER NOT NULL)",
             "CREATE TABLE directory(scan INTEGER NOT NULL, position INTEGER NOT NULL, parent INTEGER,"
             " name BLOB NOT NULL, files INTEGER NOT NULL, size INTEGER NOT NULL,"
             " allocated INTEGER NOT NULL, PRIMARY KEY(scan, position)) WITHOUT ROWID",
             "CREATE TABLE large_file(scan INTEGER NOT NULL, position INTEGER NOT NULL, path BLOB NOT NULL,"
             " size INTEGER NOT NULL, owner BLOB NOT NULL, modified INTEGER NOT NULL,"
             " PRIMARY KEY(scan, position)) WITHOUT ROWID",
             "CREATE TABLE owner(scan INTEGER NOT NULL, position INTEGER NOT NULL, owner BLOB NOT NULL,"
             " files INTEGER NOT NULL, size INTEGER NOT NULL, PRIMARY KEY(scan, position)) WITHOUT ROWID",
             "INSERT INTO scan VALUES(1, CAST('/srv' AS BLOB), CAST('vm' AS BLOB), 1000, 2, 20, 4096, 100000000)",
             "INSERT INTO directory VALUES(1, 1, NULL, x'', 2, 20, 4096)",
             "PRAGMA user_version=1",
             "PRAGMA application_id=1364543820",
         })
        ASSERT_EQ(QueryText(path, sql), "<no row>") << sql;
    HistoryStore store;
    ASSERT_EQ(store.Open(path), "");
    RecordedScan loaded;
    ASSERT_EQ(store.LoadScan(1, loaded), "");
    EXPECT_EQ(loaded.Summary.Base, "/srv");
    EXPECT_EQ(loaded.Summary.Size, 20u);
    EXPECT_EQ(loaded.Summary.FsType, "");
    // It counted every name of a file, as every scan did then.
    EXPECT_EQ(loaded.Summary.Counting, "links=each");
    EXPECT_TRUE(loaded.Unreadable.empty());
    EXPECT_EQ(QueryText(path, "PRAGMA user_version"), "3");
}

// The report file's rules, for a file that would receive root's scans.
TEST(HistoryStore, RefusesWhatAnotherUserOwnsOrMayReplace) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hand files to another user";
    TempTree tree;
    const uid_t other = 65534;
    HistoryStore store;
    // Another user's file, as pre-created 0666 in a shared folder.
    const std::string theirs = tree.Path("theirs.sqlite");
    tree.File("theirs.sqlite", 0);
    ASSERT_EQ(chmod(theirs.c_str(), 0666), 0);
    ASSERT_EQ(chown(theirs.c_str(), other, other), 0);
    EXPECT_EQ(store.Open(theirs), "History file " + theirs + " is owned by another user; it is not used.");
    // Our own file with another user's write-ahead log beside it.
    const std::string ours = tree.Path("ours.sqlite");
    ASSERT_EQ(store.Open(ours), "");
    store.Close();
    tree.File("ours.sqlite-wal", 0);
    ASSERT_EQ(chown((ours + "-wal").c_str(), other, other), 0);
    EXPECT_EQ(store.Open(ours), "History file " + ours + " has a companion " + ours +
                                    "-wal owned by another user; it is not used.");
    // A folder every user may change, without the sticky bit.
    tree.Dir("open");
    ASSERT_EQ(chmod(tree.Path("open").c_str(), 0777), 0);
    const std::string open = tree.Path("open/h.sqlite");
    EXPECT_EQ(store.Open(open), "History file " + open + " is in " + tree.Path("open") +
                                    ", a folder every user may change without the sticky bit; it is not used.");
    EXPECT_NE(access(open.c_str(), F_OK), 0);
    // With the sticky bit (as /tmp), one's own file is used.
    ASSERT_EQ(chmod(tree.Path("open").c_str(), 01777), 0);
    EXPECT_EQ(store.Open(open), "");
}

TEST(HistoryPath, FollowsTheBaseDirectoryRules) {
    struct Case {
        const char* service;
        const char* state;
        const char* home;
        std::string expected;
    } cases[] = {
        {nullptr, "/var/state", "/home/ann", "/var/state/quillory/history.sqlite"},
        {nullptr, nullptr, "/home/ann/", "/home/ann/.local/state/quillory/history.sqlite"},
        {nullptr, "relative/state", "/home/ann", "/home/ann/.local/state/quillory/history.sqlite"},
        // systemd's StateDirectory= comes first; of several folders, the first.
        {"/var/lib/quillory", "/var/state", "/home/ann", "/var/lib/quillory/history.sqlite"},
        {"/var/lib/a:/var/lib/b", nullptr, "/home/ann", "/var/lib/a/history.sqlite"},
        {"relative", nullptr, "/home/ann", "/home/ann/.local/state/quillory/history.sqlite"},
    };
    const char* savedState = std::getenv("XDG_STATE_HOME");
    const char* savedHome = std::getenv("HOME");
    std::string state = savedState ? savedState : "", home = savedHome ? savedHome : "";
    for (const Case& test : cases) {
        if (test.service) setenv("STATE_DIRECTORY", test.service, 1); else unsetenv("STATE_DIRECTORY");
        if (test.state) setenv("XDG_STATE_HOME", test.state, 1); else unsetenv("XDG_STATE_HOME");
        setenv("HOME", test.home, 1);
        EXPECT_EQ(DefaultHistoryPath(), test.expected);
    }
    // Root whose home is "/" (a cron job's, often) never writes into "/.local".
    unsetenv("STATE_DIRECTORY");
    unsetenv("XDG_STATE_HOME");
    setenv("HOME", "/", 1);
    if (geteuid() == 0) EXPECT_EQ(DefaultHistoryPath(), "/var/lib/quillory/history.sqlite");
    else EXPECT_EQ(DefaultHistoryPath().find("/.local"), DefaultHistoryPath().find("/home"));
    if (savedState) setenv("XDG_STATE_HOME", state.c_str(), 1); else unsetenv("XDG_STATE_HOME");
    if (savedHome) setenv("HOME", home.c_str(), 1); else unsetenv("HOME");
}

TEST(HistoryPath, CanonicalBaseIsOneSpellingPerTree) {
    TempTree tree;
    tree.Dir("srv/data");
    tree.Dir("srv/x");
    tree.Symlink("link", tree.Path("srv/data"));
    const std::string data = CanonicalBase(tree.Path("srv/data"));
    for (const std::string& spelling : {tree.Path("srv/data/"), tree.Path("srv//data"), tree.Path("srv/x/../data"),
                                        tree.Path("link"), tree.Path("srv/./data/.")})
        EXPECT_EQ(CanonicalBase(spelling), data) << spelling;
    EXPECT_EQ(data.find("//"), std::string::npos);
    EXPECT_NE(data.back(), '/');
    // A base that is not there is made absolute by its text alone.
    EXPECT_EQ(CanonicalBase("/nowhere//a/../b/"), "/nowhere/b");
    EXPECT_EQ(CanonicalBase("/"), "/");
}

}  // namespace
}  // namespace quillory

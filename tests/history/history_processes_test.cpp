// Runs that record at the same time, and a run killed while recording.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "history/history_fixture.h"
#include "history/history_store.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::FreshHistory;
using testing::MadeScan;
using testing::QueryText;
using testing::StoreKind;
using testing::TempTree;

// Forks a child that opens the history and records scan; it first waits for a byte
// on start, and calls hook after each row. Returns the child's pid.
pid_t RecordInChild(const FreshHistory& history, const RecordedScan& scan, int start,
                    std::function<void(uint64_t)> hook = {}) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    char byte;
    if (read(start, &byte, 1) != 1) _exit(3);
    HistoryStore store;
    store.SetRecordHookForTesting(std::move(hook));
    std::string problem = history.Open(store);
    if (problem.empty()) problem = store.Record(scan);
    if (!problem.empty()) std::fprintf(stderr, "child %d: %s\n", static_cast<int>(getpid()), problem.c_str());
    _exit(problem.empty() ? 0 : 1);
}

int ExitStatus(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class HistoryProcessesOnStores : public ::testing::TestWithParam<StoreKind> {};

INSTANTIATE_TEST_SUITE_P(Sqlite, HistoryProcessesOnStores, ::testing::Values(StoreKind::Sqlite), testing::StoreKindName);
INSTANTIATE_TEST_SUITE_P(Postgres, HistoryProcessesOnStores, ::testing::Values(StoreKind::Postgres),
                         testing::StoreKindName);

TEST_P(HistoryProcessesOnStores, TwoRunsRecordingAtOnceBothLand) {
    FreshHistory history(GetParam());  // made by both runs
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    // Each recording takes a while, so that the second waits on the first's lock.
    auto slow = [](uint64_t rows) {
        if (rows % 2000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    pid_t first = RecordInChild(history, MadeScan("/srv", 1000, 20000, 10), start[0], slow);
    pid_t second = RecordInChild(history, MadeScan("/home", 1001, 20000, 10), start[0], slow);
    close(start[0]);
    ASSERT_EQ(write(start[1], "go", 2), 2);
    close(start[1]);
    EXPECT_EQ(ExitStatus(first), 0);
    EXPECT_EQ(ExitStatus(second), 0);

    HistoryStore store;
    ASSERT_EQ(history.Open(store), "");
    std::vector<ScanSummary> scans;
    ASSERT_EQ(store.ListScans(scans), "");
    ASSERT_EQ(scans.size(), 2u);
    for (const ScanSummary& scan : scans) {
        RecordedScan loaded;
        ASSERT_EQ(store.LoadScan(scan.Id, loaded), "");
        EXPECT_EQ(loaded.Directories.size(), 20000u) << scan.Base;
        EXPECT_EQ(loaded.LargeFiles.size(), 2000u) << scan.Base;
    }
    if (GetParam() == StoreKind::Sqlite) EXPECT_EQ(history.Query("PRAGMA integrity_check"), "ok");
}

TEST(HistoryProcesses, AKilledRecordingLeavesTheEarlierHistoryWhole) {
    FreshHistory history(StoreKind::Sqlite);
    const std::string& path = history.Location();
    int64_t earlier = 0;
    {
        HistoryStore store;
        ASSERT_EQ(history.Open(store), "");
        ASSERT_EQ(store.Record(MadeScan("/srv", 1000, 5000), &earlier), "");
    }
    int start[2], halfway[2];
    ASSERT_EQ(pipe(start), 0);
    ASSERT_EQ(pipe(halfway), 0);
    // Past the page cache: SQLite has begun writing the big transaction to the file.
    pid_t child = RecordInChild(history, MadeScan("/srv", 2000, 200000, 7), start[0], [&](uint64_t rows) {
        if (rows != 150000) return;
        if (write(halfway[1], "!", 1) != 1) _exit(4);
        pause();
    });
    ASSERT_EQ(write(start[1], "go", 2), 2);
    char byte;
    ASSERT_EQ(read(halfway[0], &byte, 1), 1);
    struct stat wal {};
    EXPECT_EQ(stat((path + "-wal").c_str(), &wal), 0);
    EXPECT_GT(wal.st_size, 1000000) << "the uncommitted rows should have reached the file";
    kill(child, SIGKILL);
    EXPECT_EQ(ExitStatus(child), 128 + SIGKILL);
    for (int fd : {start[0], start[1], halfway[0], halfway[1]}) close(fd);

    EXPECT_EQ(QueryText(path, "PRAGMA integrity_check"), "ok");
    HistoryStore store;
    ASSERT_EQ(store.Open(path), "");
    std::vector<ScanSummary> scans;
    ASSERT_EQ(store.ListScans(scans), "");
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0].Id, earlier);
    RecordedScan loaded;
    ASSERT_EQ(store.LoadScan(earlier, loaded), "");
    EXPECT_EQ(loaded.Directories.size(), 5000u);
    EXPECT_EQ(loaded.LargeFiles.size(), 5000u);
    EXPECT_EQ(QueryText(path, "SELECT count(*) FROM directory"), "5000");
    // The next run records as usual.
    ASSERT_EQ(store.Record(MadeScan("/srv", 3000), nullptr), "");
    ASSERT_EQ(store.ListScans(scans), "");
    EXPECT_EQ(scans.size(), 2u);
}

// Fifty hosts record their nightly scans into one database at once (the first of
// them making its tables) while five Growth reports read: every scan lands, and no
// reader ever sees one in part.
TEST(HistoryPostgres, FiftyHostsRecordAtOnceWhileReportsRead) {
    FreshHistory history(StoreKind::Postgres);
    constexpr int kHosts = 50, kReaders = 5, kDirectories = 3000;
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> writers, readers;
    for (int i = 0; i < kHosts; ++i) {
        RecordedScan scan = MadeScan("/srv", 1000 + i, kDirectories, 10);
        scan.Summary.Host = "host-" + std::to_string(i);
        writers.push_back(RecordInChild(history, scan, start[0]));
    }
    for (int r = 0; r < kReaders; ++r) {
        pid_t pid = fork();
        if (pid == 0) {
            char byte;
            if (read(start[0], &byte, 1) != 1) _exit(3);
            HistoryStore store;
            // The tables may not be made yet when a reader starts.
            for (int tries = 0; tries < 200 && !history.Open(store, HistoryStore::OpenMode::ExistingOnly).empty(); ++tries)
                usleep(50000);
            if (!store.IsOpen()) _exit(4);
            size_t seen = 0;
            for (int round = 0; round < 40 && seen < kHosts; ++round) {
                std::vector<ScanSummary> scans;
                if (!store.ListScans(scans).empty()) _exit(5);
                seen = scans.size();
                for (size_t k = 0; k < scans.size(); k += 7) {
                    std::optional<ScanSummary> previous;
                    RecordedScan loaded;
                    if (!store.PreviousScan("/srv", scans[k].Host, kCountingOfOldScans, 5000, -1, previous).empty() || !previous ||
                        !store.LoadScan(previous->Id, loaded).empty())
                        _exit(6);
                    if (loaded.Directories.size() != kDirectories || loaded.LargeFiles.size() != kDirectories / 10 ||
                        loaded.Owners.size() != 1) {
                        std::fprintf(stderr, "reader: scan %lld in part\n", static_cast<long long>(previous->Id));
                        _exit(7);
                    }
                }
                usleep(20000);
            }
            _exit(0);
        }
        readers.push_back(pid);
    }
    close(start[0]);
    const std::string go(kHosts + kReaders, '!');
    ASSERT_EQ(write(start[1], go.data(), go.size()), static_cast<ssize_t>(go.size()));
    close(start[1]);
    for (pid_t pid : writers) EXPECT_EQ(ExitStatus(pid), 0);
    for (pid_t pid : readers) EXPECT_EQ(ExitStatus(pid), 0);

    EXPECT_EQ(history.Query("SELECT count(DISTINCT host) FROM scan"), std::to_string(kHosts));
    EXPECT_EQ(history.Query("SELECT count(*) FROM directory"), std::to_string(kHosts * kDirectories));
    EXPECT_EQ(history.Query("SELECT count(*) FROM scan s WHERE (SELECT count(*) FROM directory d WHERE d.scan = s.id)"
                            " <> " + std::to_string(kDirectories)),
              "0");
}

// The server stops (and comes back) while a scan is being recorded: the scan is
// rolled back whole and the recording says why.
TEST(HistoryPostgres, AServerStoppedWhileRecordingRollsTheScanBack) {
    FreshHistory history(StoreKind::Postgres);
    const char* control = std::getenv("QUILLORY_TEST_PGCTL");
    const char* folder = std::getenv("QUILLORY_TEST_PGHOST");
    ASSERT_TRUE(control && folder);
    int64_t earlier = 0;
    {
        HistoryStore store;
        ASSERT_EQ(history.Open(store), "");
        ASSERT_EQ(store.Record(MadeScan("/srv", 1000, 500), &earlier), "");
    }
    int start[2], halfway[2], resume[2];
    ASSERT_EQ(pipe(start), 0);
    ASSERT_EQ(pipe(halfway), 0);
    ASSERT_EQ(pipe(resume), 0);
    // Past the first megabyte sent: the server holds part of the scan.
    int errors[2];
    ASSERT_EQ(pipe(errors), 0);
    pid_t child = fork();
    if (child == 0) {
        dup2(errors[1], 2);
        char byte;
        if (read(start[0], &byte, 1) != 1) _exit(3);
        HistoryStore store;
        store.SetRecordHookForTesting([&](uint64_t rows) {
            if (rows != 60000) return;
            if (write(halfway[1], "!", 1) != 1 || read(resume[0], &byte, 1) != 1) _exit(4);
        });
        std::string problem = history.Open(store);
        if (problem.empty()) problem = store.Record(MadeScan("/srv", 2000, 100000, 7));
        if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
        _exit(problem.empty() ? 0 : 1);
    }
    close(errors[1]);
    ASSERT_EQ(write(start[1], "!", 1), 1);
    char byte;
    ASSERT_EQ(read(halfway[0], &byte, 1), 1);
    EXPECT_EQ(std::system((std::string(control) + " stop " + folder).c_str()), 0);
    ASSERT_EQ(write(resume[1], "!", 1), 1);
    EXPECT_EQ(ExitStatus(child), 1);
    char text[4096];
    ssize_t got = read(errors[0], text, sizeof text);
    const std::string said(text, got > 0 ? static_cast<size_t>(got) : 0);
    EXPECT_EQ(said.rfind(history.Name() + " could not be written: ", 0), 0u) << said;
    for (int fd : {start[0], start[1], halfway[0], halfway[1], resume[0], resume[1], errors[0]}) close(fd);

    ASSERT_EQ(std::system((std::string(control) + " start " + folder).c_str()), 0);
    EXPECT_EQ(history.Query("SELECT count(*) FROM scan"), "1");
    EXPECT_EQ(history.Query("SELECT count(*) FROM directory"), "500");
    HistoryStore store;
    ASSERT_EQ(history.Open(store), "");
    RecordedScan loaded;
    ASSERT_EQ(store.LoadScan(earlier, loaded), "");
    EXPECT_EQ(loaded.Directories.size(), 500u);
    ASSERT_EQ(store.Record(MadeScan("/srv", 3000), nullptr), "");
}

}  // namespace
}  // namespace quillory

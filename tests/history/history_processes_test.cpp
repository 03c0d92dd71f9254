// Runs that record at the same time, and a run killed while recording.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "history/history_fixture.h"
#include "history/history_store.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::MadeScan;
using testing::QueryText;
using testing::TempTree;

// Forks a child that opens path and records scan; it first waits for a byte on
// start, and calls hook after each row. Returns the child's pid.
pid_t RecordInChild(const std::string& path, const RecordedScan& scan, int start,
                    std::function<void(uint64_t)> hook = {}) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    char byte;
    if (read(start, &byte, 1) != 1) _exit(3);
    HistoryStore::SetRecordHookForTesting(std::move(hook));
    HistoryStore store;
    std::string problem = store.Open(path);
    if (problem.empty()) problem = store.Record(scan);
    if (!problem.empty()) std::fprintf(stderr, "child %d: %s\n", static_cast<int>(getpid()), problem.c_str());
    _exit(problem.empty() ? 0 : 1);
}

int ExitStatus(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(HistoryProcesses, TwoRunsRecordingAtOnceBothLand) {
    TempTree tree;
    std::string path = tree.Path("shared/history.sqlite");  // made by both runs
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    // Each recording takes a while, so that the second waits on the first's lock.
    auto slow = [](uint64_t rows) {
        if (rows % 2000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    pid_t first = RecordInChild(path, MadeScan("/srv", 1000, 20000, 10), start[0], slow);
    pid_t second = RecordInChild(path, MadeScan("/home", 1001, 20000, 10), start[0], slow);
    close(start[0]);
    ASSERT_EQ(write(start[1], "go", 2), 2);
    close(start[1]);
    EXPECT_EQ(ExitStatus(first), 0);
    EXPECT_EQ(ExitStatus(second), 0);

    HistoryStore store;
    ASSERT_EQ(store.Open(path), "");
    std::vector<ScanSummary> scans;
    ASSERT_EQ(store.ListScans(scans), "");
    ASSERT_EQ(scans.size(), 2u);
    for (const ScanSummary& scan : scans) {
        RecordedScan loaded;
        ASSERT_EQ(store.LoadScan(scan.Id, loaded), "");
        EXPECT_EQ(loaded.Directories.size(), 20000u) << scan.Base;
        EXPECT_EQ(loaded.LargeFiles.size(), 2000u) << scan.Base;
    }
    EXPECT_EQ(QueryText(path, "PRAGMA integrity_check"), "ok");
}

TEST(HistoryProcesses, AKilledRecordingLeavesTheEarlierHistoryWhole) {
    TempTree tree;
    std::string path = tree.Path("history.sqlite");
    int64_t earlier = 0;
    {
        HistoryStore store;
        ASSERT_EQ(store.Open(path), "");
        ASSERT_EQ(store.Record(MadeScan("/srv", 1000, 5000), &earlier), "");
    }
    int start[2], halfway[2];
    ASSERT_EQ(pipe(start), 0);
    ASSERT_EQ(pipe(halfway), 0);
    // Past the page cache: SQLite has begun writing the big transaction to the file.
    pid_t child = RecordInChild(path, MadeScan("/srv", 2000, 200000, 7), start[0], [&](uint64_t rows) {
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

}  // namespace
}  // namespace quillory

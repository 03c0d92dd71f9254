// Trees nobody would make on purpose: loops, special files, huge and sparse files,
// odd times and names, very deep paths, bind mounts, unreadable directories.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "batch/batch_driver.h"
#include "core/report_context.h"
#include "core/scan_statistics.h"
#include "scan/directory_size_scan.h"
#include "scan/file_listing_scan.h"
#include "scan/tree_walk.h"
#include "platform/volumes.h"
#include "support/report_harness.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::ReportHarness;
using testing::TempTree;
using testing::UtcTime;

// Runs fn in a child process (for limits, namespaces and identities that must not
// leak into the test program) and returns its exit status, or -1.
int InChild(const std::function<int()>& fn) {
    // Pending stdio buffers are flushed first, so the child's copy of them cannot be written out a
    // second time.
    fflush(nullptr);
    pid_t pid = fork();
    // _exit ends the child without running exit handlers or test-framework teardown inherited from
    // the parent.
    if (pid == 0) _exit(fn());
    int status = 0;
    // A failed fork, a failed wait, or a child killed by a signal all give -1, which no test
    // expects as a status.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A multiset, so a name listed twice shows up as a duplicate instead of merging.
std::multiset<std::string> Names(const FileScan& scan) {
    std::multiset<std::string> names;
    for (int64_t i = 0; i < scan.GetItemCount(); ++i) names.emplace(scan.GetItemName(i));
    return names;
}

TEST(HostileTrees, LinksAreListedNeverFollowedAndSpecialFilesNeverOpened) {
    TempTree tree;
    // "loop" points back at its own directory and "up" at the parent; following either would list
    // "file" again or climb out of the tree.
    tree.File("dir/file", 3).Symlink("dir/loop", ".").Symlink("dir/up", "..").Symlink("dir/dangling", "nowhere");
    // A FIFO blocks an open for reading until a writer appears, so a scan that opened it would
    // hang.
    ASSERT_EQ(mkfifo(tree.Path("dir/fifo").c_str(), 0644), 0);
    OwnedReportContext own;
    auto& o = own.Options.FileListing;
    o.BaseDirectory = tree.Root();
    o.IncludeSubdirectories = true;
    o.ShowSystem = true;
    FileListingScan scan(own.Context);
    scan.Scan();
    // Each link and the FIFO appear exactly once as entries, and nothing reached through "loop" or
    // "up" repeats.
    EXPECT_EQ(Names(scan), (std::multiset<std::string>{"file", "loop", "up", "dangling", "fifo"}));
    // Six entries: "dir" in the root plus the five inside it.
    EXPECT_EQ(own.Statistics.EntriesSearched, 6u);
}

TEST(HostileTrees, HugeSparseFilesAndTimesFarFromNow) {
    TempTree tree;
    // 5,368,709,120 bytes is 5 GiB, past 32 bits; 1960 lies before the Unix epoch and 2100 after
    // 2038, so both times test signed and 64-bit time handling.
    tree.File("huge.img", 5368709120ull, UtcTime(1960, 6, 1, 12, 0)).File("future", 1, UtcTime(2100, 1, 1, 0, 0));
    OwnedReportContext own;
    ReportHarness harness(own.Context);
    auto& o = own.Options.FileListing;
    o.BaseDirectory = tree.Root();
    o.ReportFormat = ReportFormat::TabDelimited;
    o.OutputAttributes = false;
    o.OutputName = false;
    o.SortBy = SortKey::Size;
    // Sorted by size ascending, the 1-byte file comes first; sizes carry thousands separators and
    // dates read month/day/year.
    testing::ExpectLines({"Size\tLast Modified", "1\t01/01/2100 00:00", "5,368,709,120\t06/01/1960 12:00"},
                         harness.Produce(ReportKind::FileListing));
}

TEST(HostileTrees, ControlCharactersAndFormulasCannotBreakLinesOrCells) {
    TempTree tree;
    // Names with a tab, a newline, a spreadsheet formula, invalid UTF-8 and a terminal escape,
    // sized 1 to 5 so the size sort fixes the line order.
    tree.File("tab\there", 1).File("new\nline", 2).File("=SUM(A1)", 3).File("bad\xff\xfe", 4).File("esc\x1b[31m", 5);
    OwnedReportContext own;
    ReportHarness harness(own.Context);
    auto& o = own.Options.FileListing;
    o.BaseDirectory = tree.Root();
    o.ReportFormat = ReportFormat::TabDelimited;
    o.OutputDateModified = o.OutputAttributes = false;
    o.SortBy = SortKey::Size;
    const std::string d = tree.Root();
    // Tab, newline and the escape byte become backslash text, the formula gets a leading quote so
    // a spreadsheet takes it as text, and the invalid bytes pass through unchanged.
    testing::ExpectLines({"Directory\tFile Name\tSize", d + "\ttab\\there\t1", d + "\tnew\\nline\t2",
                          d + "\t'=SUM(A1)\t3", d + "\tbad\xff\xfe\t4", d + "\tesc\\x1b[31m\t5"},
                         harness.Produce(ReportKind::FileListing));
}

// Walk threads, and the directory reads after which helpers join a walk that started
// alone (0: from its first run; -1: when it waits, as in a run).
struct WalkThreadsCase {
    int Threads;
    int64_t JoinAfter;
};

TEST(HostileTrees, DeeperThanPathMaxWithFewDescriptors) {
    TempTree tree;
    // Each "level/" adds six bytes, so the bottom path is about 15,000 bytes, far past PATH_MAX;
    // the tree is built relative to descriptors because no full path that long could be opened.
    const int depth = 2500;
    int fd = open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(mkdirat(fd, "level", 0755), 0);
        int next = openat(fd, "level", O_RDONLY | O_DIRECTORY);
        // Only one directory descriptor is open at a time while building.
        close(fd);
        fd = next;
    }
    close(openat(fd, "bottom.txt", O_WRONLY | O_CREAT, 0644));
    close(fd);
    // A descriptor limit far below the depth: the walk must still reach the bottom,
    // alone, with helpers reading ahead, or with helpers joining far below the levels
    // it gave back.
    for (const WalkThreadsCase c : {WalkThreadsCase{1, -1}, {5, 0}, {5, 1500}}) {
        int status = InChild([&] {
            // 300 descriptors against 2500 levels: a walk holding one descriptor per level would
            // run out long before the bottom.
            struct rlimit limit = {300, 300};
            // Exit 3 tells a failure to set the limit apart from a walk that came up short.
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 3;
            OwnedReportContext own;
            own.Options.General.WalkThreads = c.Threads;
            own.Control.HelpersJoinAfterRuns = c.JoinAfter;
            own.Options.FileListing.BaseDirectory = tree.Root();
            own.Options.FileListing.IncludeSubdirectories = true;
            own.Options.FileListing.ShowDirectories = true;
            FileListingScan scan(own.Context);
            scan.Scan();
            bool found = false;
            for (int64_t i = 0; i < scan.GetItemCount(); ++i) found |= scan.GetItemName(i) == "bottom.txt";
            // With directories shown, 2500 "level" entries plus "bottom.txt" make depth + 1 items.
            return found && scan.GetItemCount() == depth + 1 && scan.GetUnreadableDirectories() == 0 ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << c.Threads << " threads, joining after " << c.JoinAfter;
    }
    // Paths this long are beyond what most removal code handles.
    EXPECT_EQ(system(("rm -rf '" + tree.Root() + "/level'").c_str()), 0);
}

// A chain of depth directories "d", each holding filesPerLevel files.
void MakeChain(const TempTree& tree, int depth, int filesPerLevel) {
    // Files go into each directory before its "d" is made, so the root and the first depth - 1 "d"
    // directories each hold filesPerLevel files and the deepest "d" is empty, giving depth *
    // filesPerLevel files in all.
    int fd = open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < depth; ++i) {
        for (int f = 0; f < filesPerLevel; ++f)
            close(openat(fd, ("f" + std::to_string(f)).c_str(), O_WRONLY | O_CREAT, 0644));
        mkdirat(fd, "d", 0755);
        int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    close(fd);
}

TEST(HostileTrees, EveryLevelIsListedUnderATinyDescriptorLimit) {
    TempTree tree;
    MakeChain(tree, 60, 1);
    for (const WalkThreadsCase c : {WalkThreadsCase{1, -1}, {5, 0}, {5, 30}}) {
        int status = InChild([&] {
            // 20 descriptors, a third of the 60 levels.
            struct rlimit limit = {20, 20};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 3;
            OwnedReportContext own;
            own.Options.General.WalkThreads = c.Threads;
            own.Control.HelpersJoinAfterRuns = c.JoinAfter;
            own.Options.FileListing.BaseDirectory = tree.Root();
            own.Options.FileListing.IncludeSubdirectories = true;
            FileListingScan scan(own.Context);
            scan.Scan();
            // Directories are not listed here, so the 60 items are exactly the 60 files, one per
            // level.
            return scan.GetItemCount() == 60 && scan.GetUnreadableDirectories() == 0 ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << c.Threads << " threads, joining after " << c.JoinAfter;
    }
}

// Moves the directory at one depth away while it is walked.
class MovingClient : public TreeWalkClient {
public:
    MovingClient(std::string from, std::string to, uint32_t depth) : from_(from), to_(to), depth_(depth) {}
    void OnDirectoryStart(const WalkDirectory& dir) override {
        // Renaming by full path from inside the walk moves the directory out from under it; moved_
        // records whether the rename took effect.
        if (dir.Depth == depth_) moved_ = rename(from_.c_str(), to_.c_str()) == 0;
    }
    // Counted across the whole walk, including files below the moved directory.
    void OnFile(const WalkDirectory&, const WalkEntry&) override { ++files_; }
    bool OnDirectory(const WalkDirectory&, const WalkEntry&) override { return true; }
    int files_ = 0;
    bool moved_ = false;

private:
    std::string from_, to_;
    uint32_t depth_;
};

TEST(HostileTrees, ADirectoryMovedAwayDeepDownLeavesItsAncestorsWhole) {
    TempTree tree;
    // 300 levels of 5 files make 1500 files; the directory at depth 250 is renamed to "moved"
    // beside the chain when the walk reaches it.
    const int depth = 300, filesPerLevel = 5, movedDepth = 250;
    MakeChain(tree, depth, filesPerLevel);
    std::string from = tree.Root();
    for (int i = 0; i < movedDepth; ++i) from += "/d";
    // Few descriptors, so that the levels above the moved one are closed meanwhile.
    int status = InChild([&] {
        struct rlimit limit = {64, 64};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 3;
        OwnedReportContext own;
        MovingClient client(from, tree.Path("moved"), movedDepth);
        WalkOutcome outcome = WalkTree(tree.Root(), client, MountTable::Load(), own.Context);
        if (!client.moved_) return 4;
        // All 1500 files must still be found and nothing reported unreadable, so the walk must
        // continue below the moved directory and return to its ancestors without relying on the
        // old path.
        return client.files_ == depth * filesPerLevel && outcome.UnreadableDirectories == 0 ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    // Removes both the rest of the chain and the part moved out of it.
    EXPECT_EQ(system(("rm -rf '" + tree.Root() + "/d' '" + tree.Root() + "/moved'").c_str()), 0);
}

TEST(HostileTrees, BindMountLoopAndProcBelowTheBase) {
    TempTree tree;
    tree.File("a/inner/file", 1).Dir("proc");
    int status = InChild([&] {
        // 77 marks an environment without mount namespaces, and the parent skips the test on it.
        if (unshare(CLONE_NEWNS) != 0) return 77;
        // Making all mounts private keeps the bind and proc mounts below from propagating out of
        // this namespace.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
        // Binding the base onto "a/inner" makes the tree contain itself and hides "a/inner/file"
        // behind the mount.
        if (mount(tree.Root().c_str(), tree.Path("a/inner").c_str(), nullptr, MS_BIND, nullptr) != 0) return 77;
        if (mount("proc", tree.Path("proc").c_str(), "proc", 0, nullptr) != 0) return 77;
        // The walk alone, and workers walking "a" and "proc" whole, the base's
        // identity handed to them.
        for (const int shares : {0, 1}) {
            OwnedReportContext own;
            own.Options.DirectorySize.BaseDirectory = tree.Root();
            own.Options.DirectorySize.ReportType = DirectoryReportType::Detailed;
            own.Options.General.WalkThreads = 3;
            own.Control.WalkShares = shares;
            DirectorySizeScan scan(own.Context);
            scan.Scan();
            // Root, a, a/inner (the base again, not entered), proc (not entered).
            std::set<std::string> names;
            for (int64_t i = 0; i < scan.GetItemCount(); ++i) names.emplace(scan.GetItemName(i));
            // No files at all: the only file lies under the bind mount, and the base seen again
            // through "a/inner" is not walked into.
            if (names != std::set<std::string>{"", "a", "inner", "proc"} || scan.GetTotalFiles() != 0) return 1;
        }
        return 0;
    });
    if (status == 77) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(status, 0);
}

TEST(HostileTrees, UnreadableDirectoriesAreNamedAndMakeTheRunIncomplete) {
    TempTree tree;
    tree.File("one/a.txt", 1).Dir("one/locked");
    // The root is opened to everyone so that, after dropping privileges, the child can still write
    // report.txt there.
    chmod(tree.Root().c_str(), 0777);
    // Mode 0 makes "one/locked" unreadable to anyone but root.
    chmod(tree.Path("one/locked").c_str(), 0);
    int status = InChild([&] {
        // Root reads everything: take the identity of nobody first.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                               setresuid(65534, 65534, 65534) != 0))
            return 77;
        OwnedReportContext own;
        own.Run.BatchMode = true;
        own.Run.ReportWorkFile = tree.Path("report.txt");
        own.Options.FileListing.BaseDirectory = tree.Path("one");
        own.Options.FileListing.IncludeSubdirectories = true;
        // RunBatch's result becomes the child's exit status, which the parent compares with the
        // incomplete code.
        return RunBatch(own.Context);
    });
    if (status == 77) GTEST_SKIP() << "cannot drop privileges";
    EXPECT_EQ(status, kBatchIncomplete);
    // The readable part is still reported: "a.txt" is in the report despite the locked directory.
    EXPECT_NE(testing::ReadFile(tree.Path("report.txt")).find("a.txt"), std::string::npos);
}

}  // namespace
}  // namespace quillory

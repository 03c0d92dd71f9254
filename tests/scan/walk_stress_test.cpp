// The walk with helper threads where their hand-overs are hardest to get right:
// every ancestor spans several reads, the descriptor limit is too tight to keep the
// path open, and helpers join at many points. Each walk runs in a child process
// under a watchdog, so that a walk that never ends fails instead of stalling.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/report_context.h"
#include "scan/file_listing_scan.h"
#include "scan/tree_walk.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::TempTree;

constexpr int kDepth = 50;
constexpr int kFilesPerLevel = 450;  // about two reads of a directory
constexpr int kLeavesPerLevel = 3;
constexpr unsigned kWatchdogSeconds = 120;

// A chain of kDepth directories "d"; each level also holds kFilesPerLevel files with
// long names and a few leaf directories of one file, interleaved so that the next
// level falls anywhere among the level's reads.
void MakeLayeredChain(const TempTree& tree) {
    int fd = open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < kDepth; ++level) {
        for (int f = 0; f < kFilesPerLevel; ++f) {
            char name[64];
            snprintf(name, sizeof name, "entry-with-a-longer-name-%04d", f);
            close(openat(fd, name, O_WRONLY | O_CREAT, 0644));
            if (f % (kFilesPerLevel / kLeavesPerLevel) == 7) {
                const std::string leaf = "leaf-" + std::to_string(f);
                ASSERT_EQ(mkdirat(fd, leaf.c_str(), 0755), 0);
                close(openat(fd, (leaf + "/only").c_str(), O_WRONLY | O_CREAT, 0644));
            }
            if (f == kFilesPerLevel / 2) {
                ASSERT_EQ(mkdirat(fd, "d", 0755), 0);
            }
        }
        int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
        ASSERT_GE(fd, 0);
    }
    close(fd);
}

// Items of the File Listing of base, in the order walked, one line each.
std::string ListingOf(ReportContext& context, const std::string& base) {
    auto& o = context.Options.FileListing;
    o.BaseDirectory = base;
    o.IncludeSubdirectories = true;
    o.ShowDirectories = true;
    o.SortBy = SortKey::NotSorted;
    FileListingScan scan(context);
    scan.Scan();
    std::string items;
    for (int64_t i = 0; i < scan.GetItemCount(); ++i)
        items.append(scan.GetItemDirectory(i)).append("/").append(scan.GetItemName(i)).append("\n");
    if (scan.GetUnreadableDirectories() != 0) items += "unreadable directories\n";
    return items;
}

// Runs fn in a child under the descriptor limit and the watchdog; its exit status,
// or -1 when it was killed (SIGALRM: it did not finish in time).
int InChildWithin(rlim_t descriptors, const std::function<int()>& fn) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        alarm(kWatchdogSeconds);
        struct rlimit limit = {descriptors, descriptors};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(3);
        _exit(fn());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    if (WIFSIGNALED(status)) ADD_FAILURE() << "the walk was killed by signal " << WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WalkStress, AncestorsSpanningReadsUnderTightLimitsWithHelpersJoiningAnywhere) {
    TempTree tree;
    MakeLayeredChain(tree);
    OwnedReportContext own;
    own.Options.General.WalkThreads = 1;
    const std::string alone = ListingOf(own.Context, tree.Root());
    ASSERT_EQ(std::count(alone.begin(), alone.end(), '\n'),
              kDepth * (1 + kFilesPerLevel + 2 * kLeavesPerLevel));

    struct Case {
        rlim_t Descriptors;
        int Threads;
    };
    // Joining from the start, in the first levels, in the middle of a level's reads,
    // deep down where ancestors have been given back, and near the end.
    const std::vector<int64_t> joinAfter = {-1, 0, 1, 2, 3, 5, 8, 13, 40, 77, 99, 140};
    for (const Case c : {Case{24, 2}, Case{24, 5}, Case{24, 64}, Case{64, 2}, Case{64, 5}, Case{64, 64}}) {
        for (const int64_t runs : joinAfter) {
            const int status = InChildWithin(c.Descriptors, [&] {
                own.Options.General.WalkThreads = c.Threads;
                own.Control.HelpersJoinAfterRuns = runs;
                return ListingOf(own.Context, tree.Root()) == alone ? 0 : 1;
            });
            EXPECT_EQ(status, 0) << "ulimit -n " << c.Descriptors << ", " << c.Threads
                                 << " threads, helpers joining after " << runs << " runs";
        }
    }
}

// Workers walking whole subdirectories of the chain, under limits that leave each
// walk a few dozen descriptors: they give levels back and reopen them as the walk
// alone does, and helpers join the walk that gave them their shares.
TEST(WalkStress, SharedSubdirectoriesUnderTightLimits) {
    TempTree tree;
    MakeLayeredChain(tree);
    OwnedReportContext own;
    own.Options.General.WalkThreads = 1;
    const std::string alone = ListingOf(own.Context, tree.Root());
    for (const rlim_t descriptors : {rlim_t{64}, rlim_t{100}, rlim_t{256}}) {
        for (const int threads : {2, 5, 64}) {
            for (const int64_t joinAfter : {int64_t{-1}, int64_t{4}, int64_t{60}}) {
                const int status = InChildWithin(descriptors, [&] {
                    own.Options.General.WalkThreads = threads;
                    own.Control.WalkShares = 1;
                    own.Control.HelpersJoinAfterRuns = joinAfter;
                    return ListingOf(own.Context, tree.Root()) == alone ? 0 : 1;
                });
                EXPECT_EQ(status, 0) << "ulimit -n " << descriptors << ", " << threads
                                     << " threads sharing, helpers joining after " << joinAfter << " runs";
            }
        }
    }
}

// Helpers that leave the walk and join it again, with streams of every level still
// theirs when they leave, and ancestors given back meanwhile.
TEST(WalkStress, HelpersLeavingAndJoiningAgainUnderTightLimits) {
    TempTree tree;
    MakeLayeredChain(tree);
    OwnedReportContext own;
    own.Options.General.WalkThreads = 1;
    const std::string alone = ListingOf(own.Context, tree.Root());
    for (const rlim_t descriptors : {rlim_t{24}, rlim_t{64}}) {
        for (const int threads : {2, 5, 64}) {
            for (const int64_t turn : {1, 2, 7, 31}) {
                const int status = InChildWithin(descriptors, [&] {
                    own.Options.General.WalkThreads = threads;
                    own.Control.HelpersJoinAfterRuns = 3;
                    own.Control.HelpersTakeTurns = turn;
                    return ListingOf(own.Context, tree.Root()) == alone ? 0 : 1;
                });
                EXPECT_EQ(status, 0) << "ulimit -n " << descriptors << ", " << threads
                                     << " threads, helpers taking turns of " << turn << " runs";
            }
        }
    }
}

}  // namespace
}  // namespace quillory

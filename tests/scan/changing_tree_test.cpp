// A tree that another process changes while it is walked: the walk finishes, on any
// number of threads, and never lists what lies outside the base, even when a
// directory is swapped for a link to the outside or moved out and back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "core/report_context.h"
#include "scan/directory_size_scan.h"
#include "scan/file_listing_scan.h"
#include "scan/tree_walk.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::TempTree;

void MakeTree(TempTree& tree) {
    tree.Dir("outside/outside-deeper").File("outside/outside-secret.txt", 10).File("outside/outside-deeper/outside-deep.txt", 10);
    for (int d = 0; d < 20; ++d) {
        const std::string dir = "base/d" + std::to_string(d);
        tree.Dir(dir + "/sub");
        for (int f = 0; f < 40; ++f) tree.File(dir + "/f" + std::to_string(f) + ".txt", f);
        tree.File(dir + "/sub/inner.txt", 1);
    }
    tree.Dir("base/swap/sub").File("base/swap/kept.txt", 1);
    tree.Dir("base/victim/sub").File("base/victim/moving.txt", 1);
    tree.Dir("base/churn");
}

// Swaps a directory for a link to the outside and back, moves another out of the
// base and back, and adds and removes entries, until told to stop.
void Mutate(const TempTree& tree, const std::atomic<bool>& stop) {
    const std::string swap = tree.Path("base/swap"), parked = tree.Path("parked");
    const std::string victim = tree.Path("base/victim"), away = tree.Path("outside/victim-away");
    for (unsigned i = 0; !stop.load(); ++i) {
        if (rename(swap.c_str(), parked.c_str()) == 0) {
            (void)symlink(tree.Path("outside").c_str(), swap.c_str());
            std::this_thread::yield();
            unlink(swap.c_str());
            rename(parked.c_str(), swap.c_str());
        }
        if (rename(victim.c_str(), away.c_str()) == 0) {
            std::this_thread::yield();
            rename(away.c_str(), victim.c_str());
        }
        const std::string entry = tree.Path("base/churn/e" + std::to_string(i % 50));
        if (i % 2) {
            mkdir(entry.c_str(), 0755);
            rmdir(tree.Path("base/churn/e" + std::to_string((i + 25) % 50)).c_str());
        } else {
            int fd = open(entry.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) close(fd);
            unlink(tree.Path("base/churn/e" + std::to_string((i + 25) % 50)).c_str());
        }
    }
}

bool Outside(std::string_view name) { return name.find("outside") != std::string_view::npos; }

TEST(ChangingTree, WalkFinishesAndStaysInsideTheBase) {
    TempTree tree;
    MakeTree(tree);
    const std::string base = tree.Path("base");
    OwnedReportContext own;
    own.Options.SetBaseDirectoryOfAll(base);
    own.Options.FileListing.IncludeSubdirectories = true;
    own.Options.FileListing.ShowDirectories = true;
    own.Options.DirectorySize.ReportType = DirectoryReportType::Detailed;
    std::atomic<bool> stop{false};
    std::thread mutator(Mutate, std::cref(tree), std::cref(stop));
    // joining: helpers join a walk that started alone, after more runs every round;
    // else they read ahead from its first run.
    for (auto [threads, joining] : {std::pair{1, false}, {2, false}, {5, false}, {5, true}}) {
        own.Options.General.WalkThreads = threads;
        for (int round = 0; round < 15; ++round) {
            SCOPED_TRACE(std::to_string(threads) + " threads" + (joining ? " joining" : "") + ", round " +
                         std::to_string(round));
            own.Control.HelpersJoinAfterRuns = joining ? round * 7 : 0;
            FileListingScan files(own.Context);
            files.Scan();
            EXPECT_GT(files.GetItemCount(), 800);
            for (int64_t i = 0; i < files.GetItemCount(); ++i) {
                EXPECT_FALSE(Outside(files.GetItemName(i))) << files.GetItemName(i);
                EXPECT_EQ(files.GetItemDirectory(i).rfind(base, 0), 0u) << files.GetItemDirectory(i);
            }
            DirectorySizeScan dirs(own.Context);
            dirs.Scan();
            EXPECT_GT(dirs.GetItemCount(), 40);
            for (int64_t i = 0; i < dirs.GetItemCount(); ++i) {
                EXPECT_FALSE(Outside(dirs.GetItemPath(i))) << dirs.GetItemPath(i);
                EXPECT_EQ(dirs.GetItemPath(i).rfind(base, 0), 0u) << dirs.GetItemPath(i);
            }
        }
    }
    stop = true;
    mutator.join();
}

}  // namespace
}  // namespace quillory

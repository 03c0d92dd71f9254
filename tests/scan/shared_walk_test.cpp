// Workers walking whole subdirectories while the walk goes on: the client hears
// exactly the calls, in exactly the order, that a walk alone gives it, whatever the
// threads, and the walk's notes (unreadable directories, cancellation) are the same.
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/report_context.h"
#include "platform/directory_listing.h"
#include "platform/volumes.h"
#include "scan/tree_walk.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::TempTree;

constexpr unsigned kWatchdogSeconds = 120;

// Every call, with what the client can see of it, one line each.
class LogClient : public TreeWalkClient {
public:
    explicit LogClient(ReportControl& control, uint64_t cancelAfter = UINT64_MAX)
        : control_(control), cancelAfter_(cancelAfter) {}

    void OnDirectoryStart(const WalkDirectory& dir) override {
        log_ += "start " + std::to_string(dir.Depth) + " " + dir.Text + "\n";
    }
    void OnDirectoryEnd(const WalkDirectory& dir) override {
        log_ += "end " + std::to_string(dir.Depth) + " " + dir.Text + "\n";
    }
    void OnFile(const WalkDirectory& dir, const WalkEntry& entry) override { Entry("file", dir, entry); }
    bool OnDirectory(const WalkDirectory& dir, const WalkEntry& entry) override {
        Entry("dir", dir, entry);
        return true;
    }
    bool WalksSubdirectories() const override { return true; }

    std::string log_;

private:
    void Entry(const char* what, const WalkDirectory& dir, const WalkEntry& entry) {
        EntryFacts facts;
        const int error = FactsOf(dir, entry, kNeedBasics, facts);
        log_ += std::string(what) + " " + std::to_string(dir.Depth) + " " + dir.Text + " " + std::string(entry.Name) +
                (entry.IsHidden ? " hidden" : "") + (entry.IsSystem ? " system" : "");
        if (error == 0)
            log_ += " " + std::to_string(facts.Size) + " " + std::to_string(facts.DateModified) + " " +
                    std::to_string(facts.Mode) + " " + std::to_string(facts.Links);
        else
            log_ += " gone";
        log_ += "\n";
        if (++entries_ == cancelAfter_) control_.Cancel = true;
    }

    ReportControl& control_;
    const uint64_t cancelAfter_;
    uint64_t entries_ = 0;
};

struct Walked {
    std::string Log;
    WalkOutcome Outcome;
    uint64_t EntriesSearched = 0;
};

Walked WalkWith(const std::string& base, int threads, int shares, int64_t helpersJoinAfter = -1,
                uint64_t cancelAfter = UINT64_MAX, size_t bytesAhead = 0) {
    OwnedReportContext own;
    own.Options.General.WalkThreads = threads;
    own.Control.WalkShares = shares;
    if (bytesAhead) own.Control.WalkShareBytesAhead = bytesAhead;
    own.Control.HelpersJoinAfterRuns = helpersJoinAfter;
    LogClient client(own.Control, cancelAfter);
    Walked walked;
    walked.Outcome = WalkTree(base, client, MountTable::Load(), own.Context);
    walked.Log = std::move(client.log_);
    walked.EntriesSearched = own.Statistics.EntriesSearched;
    return walked;
}

std::string Notes(const Walked& walked) {
    std::string notes = "searched " + std::to_string(walked.EntriesSearched) + ", unreadable " +
                        std::to_string(walked.Outcome.UnreadableDirectories) +
                        (walked.Outcome.Cancelled ? ", cancelled" : "") + "\n";
    for (const UnreadableDirectory& u : walked.Outcome.Unreadable)
        notes += u.Path + " " + std::to_string(u.Error) + "\n";
    return notes;
}

// A seeded tree: many small directories at every depth, a few wide ones (one read
// more than a single read of the directory returns, subdirectories among its
// entries), links, hidden names, a FIFO, and locked directories (mode 0) here and
// there, which only an unprivileged walk fails to read.
void MakeTree(TempTree& tree, std::vector<std::string>& locked) {
    std::mt19937 random(7);
    std::vector<std::string> dirs = {"root"};
    tree.Dir("root");
    for (int i = 0; i < 600; ++i) {
        std::string parent = dirs[random() % dirs.size()];
        if (std::count(parent.begin(), parent.end(), '/') > 12) parent = "root";
        std::string dir = parent + "/" + (i % 9 == 0 ? ".d" : "d") + std::to_string(i);
        tree.Dir(dir);
        dirs.push_back(dir);
    }
    for (int i = 0; i < 2500; ++i)
        tree.File(dirs[random() % dirs.size()] + "/f" + std::to_string(i), random() % 100000,
                  1600000000 + random() % 100000000);
    for (const char* wide : {"root/wide", "root/d3/wide"}) {
        tree.Dir(wide);
        for (int i = 0; i < 1200; ++i) {
            const std::string name = std::string(wide) + "/entry-with-a-long-name-" + std::to_string(i);
            if (i % 40 == 0)
                tree.Dir(name).File(name + "/inner", i);
            else
                tree.File(name, i);
        }
    }
    tree.Symlink("root/up", "..").Symlink("root/d1-link", "d1");
    ASSERT_EQ(mkfifo(tree.Path("root/fifo").c_str(), 0644), 0);
    for (int i = 0; i < 600; i += 97) {
        locked.push_back(tree.Path(dirs[1 + i]));
        tree.File(dirs[1 + i] + "/hidden-from-nobody", 1);
    }
}

// Runs fn in a child under the watchdog (a walk that never ends fails rather than
// stalls), with the identity of nobody when unprivileged; its exit status, or -1.
int InChild(bool unprivileged, rlim_t descriptors, const std::function<int()>& fn) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        alarm(kWatchdogSeconds);
        if (descriptors) {
            struct rlimit limit = {descriptors, descriptors};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(3);
        }
        if (unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0))
            _exit(77);
        _exit(fn());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    if (WIFSIGNALED(status)) ADD_FAILURE() << "the walk was killed by signal " << WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Compare(const Walked& alone, const Walked& shared, const std::string& what) {
    if (alone.Log == shared.Log && Notes(alone) == Notes(shared)) return 0;
    fprintf(stderr, "%s: %s differs from the walk alone\n", what.c_str(),
            alone.Log == shared.Log ? "the notes" : "the calls");
    return 1;
}

class SharedWalk : public ::testing::Test {
protected:
    void SetUp() override {
        MakeTree(tree_, locked_);
        chmod(tree_.Root().c_str(), 0755);
        for (const std::string& dir : locked_) chmod(dir.c_str(), 0);
        base_ = tree_.Path("root");
    }
    void TearDown() override {
        for (const std::string& dir : locked_) chmod(dir.c_str(), 0755);
    }

    TempTree tree_;
    std::vector<std::string> locked_;
    std::string base_;
};

TEST_F(SharedWalk, TheClientHearsWhatAWalkAloneTellsIt) {
    // As nobody, so that the locked directories are noted, in their order.
    const int status = InChild(true, 0, [&] {
        const Walked alone = WalkWith(base_, 1, 0);
        // (A locked directory inside another is never reached.)
        if (alone.Outcome.UnreadableDirectories < 3 || alone.Log.size() < 100000) {
            fprintf(stderr, "%s", Notes(alone).c_str());
            return 2;
        }
        int failures = 0;
        for (int threads : {2, 3, 5, 17, 64}) {
            const std::string what = std::to_string(threads) + " threads";
            failures += Compare(alone, WalkWith(base_, threads, 1), what);
            // Helpers reading runs ahead join: shares stop while they help, those
            // given before stay with their workers.
            for (int64_t join : {0, 3, 40})
                failures += Compare(alone, WalkWith(base_, threads, 1, join),
                                    what + ", helpers joining after " + std::to_string(join) + " runs");
            // The default: shares once the walk is seen not to wait.
            failures += Compare(alone, WalkWith(base_, threads, -1), what + ", shares by default");
            // Workers held back after a few blocks recorded ahead of the walk.
            for (size_t bytes : {size_t{1}, size_t{100000}})
                failures += Compare(alone, WalkWith(base_, threads, 1, -1, UINT64_MAX, bytes),
                                    what + ", " + std::to_string(bytes) + " bytes ahead at most");
        }
        return failures == 0 ? 0 : 1;
    });
    if (status == 77) GTEST_SKIP() << "cannot drop privileges";
    EXPECT_EQ(status, 0);
}

TEST_F(SharedWalk, CancellingStopsAtTheSameEntryAsAWalkAlone) {
    const int status = InChild(false, 0, [&] {
        int failures = 0;
        for (uint64_t cancelAfter : {1u, 40u, 700u, 2000u, 4500u}) {
            const Walked alone = WalkWith(base_, 1, 0, -1, cancelAfter);
            if (!alone.Outcome.Cancelled) return 2;
            for (int threads : {2, 5, 17})
                failures += Compare(alone, WalkWith(base_, threads, 1, -1, cancelAfter),
                                    std::to_string(threads) + " threads, cancelled after " +
                                        std::to_string(cancelAfter) + " entries");
        }
        return failures == 0 ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

TEST_F(SharedWalk, FewDescriptorsShareLessAndStillWalkEverything) {
    // Each walk keeps a share of the descriptors: under a tight limit, fewer workers
    // (or none) share the tree.
    for (rlim_t descriptors : {rlim_t{24}, rlim_t{64}, rlim_t{150}}) {
        const int status = InChild(false, descriptors, [&] {
            const Walked alone = WalkWith(base_, 1, 0);
            int failures = 0;
            for (int threads : {2, 5, 64})
                failures += Compare(alone, WalkWith(base_, threads, 1),
                                    "ulimit -n " + std::to_string(descriptors) + ", " + std::to_string(threads) +
                                        " threads");
            return failures == 0 ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << "ulimit -n " << descriptors;
    }
}

}  // namespace
}  // namespace quillory

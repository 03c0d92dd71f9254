// The walk on one thread, the walk with helper threads reading ahead and the walk
// sharing subdirectories with workers give the same reports, byte for byte, for
// every kind, sorted and not.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "scan/tree_walk.h"
#include "support/context_test.h"
#include "support/report_harness.h"
#include "support/temp_tree.h"

namespace quillory {
namespace {

using testing::TempTree;

// A seeded tree of a few thousand entries: wide and deep directories, one folder
// read in several runs, files of many sizes and times, hidden names, links.
void MakeTree(TempTree& tree) {
    std::mt19937 random(42);
    std::vector<std::string> dirs = {"root"};
    tree.Dir("root");
    for (int i = 0; i < 300; ++i) {
        std::string parent = dirs[random() % dirs.size()];
        if (std::count(parent.begin(), parent.end(), '/') > 8) parent = "root";
        std::string dir = parent + "/d" + std::to_string(i) + (i % 7 == 0 ? ".bak" : "");
        tree.Dir(dir).Times(dir, 1700000000 + random() % 50000000, 1700000000);
        dirs.push_back(dir);
    }
    const char* names[] = {"a.txt", "~b.doc", "c.tmp", ".hidden", "e.zip", "f", "g.log"};
    for (int i = 0; i < 3000; ++i) {
        std::string file = dirs[random() % dirs.size()] + "/" + std::to_string(i) + names[random() % 7];
        tree.File(file, random() % 3000000, 1600000000 + random() % 200000000);
    }
    // More entries than one read of a directory returns, with subdirectories among them.
    tree.Dir("root/flat");
    for (int i = 0; i < 2500; ++i) {
        std::string name = "root/flat/" + std::string(i % 3 ? "entry-" : "Entry-") + std::to_string(i) + names[i % 7];
        if (i % 250 == 0)
            tree.Dir(name).File(name + "/inner.bak", i, 1650000000 + i);
        else
            tree.File(name, random() % 5000000, 1600000000 + random() % 200000000);
    }
    tree.Symlink("root/link-to-dir", "d1").Symlink("root/loop", ".");
    // Second and third names of files in other directories: which name carries the
    // space is the first the walk meets, whatever the threads reading ahead.
    for (int i = 0; i < 400; ++i) {
        std::string linked = dirs[random() % dirs.size()] + "/" + std::to_string(i % 3000) + "-again" + names[i % 7];
        if (std::filesystem::exists(tree.Path(linked))) continue;
        std::string existing = "root/flat/entry-" + std::to_string(1 + (i * 7) % 2499) + names[(1 + (i * 7) % 2499) % 7];
        if ((1 + (i * 7) % 2499) % 3 == 0 || (1 + (i * 7) % 2499) % 250 == 0) continue;
        tree.HardLink(linked, existing);
    }
}

using ReadAhead = testing::ReportTest<>;

TEST_F(ReadAhead, ReportsEqualTheOneThreadWalk) {
    TempTree tree;
    MakeTree(tree);
    const std::string base = tree.Path("root");
    Options().SetBaseDirectoryOfAll(base);
    for (auto* o : {static_cast<CommonReportOptions*>(&Options().FileListing),
                    static_cast<CommonReportOptions*>(&Options().LargeFiles),
                    static_cast<CommonReportOptions*>(&Options().DeletionCandidates),
                    static_cast<CommonReportOptions*>(&Options().TimeRange),
                    static_cast<CommonReportOptions*>(&Options().DirectorySize)}) {
        o->IncludeSubdirectories = true;
        o->ShowHidden = true;
        o->ShowDirectories = true;
        // Not the access time: the first walk itself changes the directories' access times.
        o->OutputDateCreated = true;
        o->OutputOwner = true;
        o->OutputCompressedSize = true;
    }
    Options().LargeFiles.FileSizeBytes = 1000000;
    Options().TimeRange.DateFrom = 1650000000;
    Options().TimeRange.DateTo = 1750000000;
    Options().DirectorySize.ReportType = DirectoryReportType::Detailed;
    Options().DirectorySize.OutputPercentages = true;
    Options().General.ShowRunningTimes = true;
    for (ReportKind kind : {ReportKind::FileListing, ReportKind::DirectorySize, ReportKind::LargeFiles,
                            ReportKind::DeletionCandidates, ReportKind::TimeRange}) {
        for (bool sorted : {true, false}) {
            Options().Common(kind).SortBy = sorted ? SortKey::Name : SortKey::NotSorted;
            Options().DirectorySize.SortBy = sorted ? DirectorySortKey::Name : DirectorySortKey::NotSorted;
            Options().General.WalkThreads = 1;
            const auto oneThread = harness.Produce(kind);
            ASSERT_GT(oneThread.size(), 20u);
            // Helpers reading ahead from the walk's first run, and the walk left to
            // decide when they join (on a warm cache with few cores: never).
            for (int64_t from : {int64_t{0}, int64_t{-1}}) {
                Control().HelpersJoinAfterRuns = from;
                for (int threads : {2, 5}) {
                    SCOPED_TRACE(std::string(ReportTitle(kind)) + (sorted ? ", sorted" : ", not sorted") + ", " +
                                 std::to_string(threads) + " threads" + (from == 0 ? " from the start" : ""));
                    Options().General.WalkThreads = threads;
                    testing::ExpectLines(oneThread, harness.Produce(kind));
                }
            }
            // Helpers joining a walk that started alone: at its first run, inside the
            // big folder, deep in the tree, near its end.
            Options().General.WalkThreads = 5;
            for (int64_t runs : {0, 1, 2, 5, 17, 60, 150, 240, 299}) {
                SCOPED_TRACE(std::string(ReportTitle(kind)) + (sorted ? ", sorted" : ", not sorted") +
                             ", helpers joining after " + std::to_string(runs) + " runs");
                Control().HelpersJoinAfterRuns = runs;
                testing::ExpectLines(oneThread, harness.Produce(kind));
            }
            // Helpers leaving the walk and joining it again, every run to every few
            // dozen: directories handed over before they left stay theirs.
            Control().HelpersJoinAfterRuns = 0;
            for (int64_t turn : {1, 2, 7, 40}) {
                SCOPED_TRACE(std::string(ReportTitle(kind)) + (sorted ? ", sorted" : ", not sorted") +
                             ", helpers taking turns of " + std::to_string(turn) + " runs");
                Control().HelpersTakeTurns = turn;
                testing::ExpectLines(oneThread, harness.Produce(kind));
            }
            Control().HelpersTakeTurns = -1;
            Control().HelpersJoinAfterRuns = -1;
            // Workers walking whole subdirectories, which the walk replays: from the
            // start, and (the default) once the walk is seen not to wait.
            for (int shares : {1, -1}) {
                Control().WalkShares = shares;
                for (int threads : {2, 3, 9}) {
                    SCOPED_TRACE(std::string(ReportTitle(kind)) + (sorted ? ", sorted" : ", not sorted") + ", " +
                                 std::to_string(threads) + " threads sharing subdirectories" +
                                 (shares > 0 ? " from the start" : ""));
                    Options().General.WalkThreads = threads;
                    testing::ExpectLines(oneThread, harness.Produce(kind));
                }
            }
            Control().WalkShares = -1;
        }
    }
}

// What workers add up in their parts of the tree (the files of a directory, by owner,
// but the large ones) is what the history keeps: a Growth report of a scan whose
// walk was shared, against one of the walk alone, is that of two scans alone.
TEST_F(ReadAhead, GrowthOfASharedWalkAgainstOneAloneShowsNoOtherChange) {
    TempTree tree;
    MakeTree(tree);
    // Files the history keeps apart, by their size (sparse).
    tree.File("root/d3/disk.img", 300000000).File("root/flat/backup.tar", 150000000);
    Options().Growth.BaseDirectory = tree.Path("root");
    Options().Growth.OwnerTotals = true;
    std::vector<std::string> reports[2];
    for (int shares : {0, 1}) {
        Options().General.HistoryFile = tree.Path("history-" + std::to_string(shares) + ".sqlite");
        Options().General.WalkThreads = 1;
        Control().WalkShares = 0;
        Control().Now = testing::FixedNow;
        harness.Produce(ReportKind::Growth);
        Options().General.WalkThreads = 3;
        Control().WalkShares = shares;
        Control().Now = [] { return testing::FixedNow() + 86400; };
        reports[shares] = harness.Produce(ReportKind::Growth);
    }
    ASSERT_GT(reports[0].size(), 10u);
    testing::ExpectLines(reports[0], reports[1]);
}

}  // namespace
}  // namespace quillory

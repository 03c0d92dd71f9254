// Time to record one Directory Size scan in the history, the part recording adds to
// a run: open, one transaction of directory, large-file and owner rows, close. Also
// what a Growth report adds on top: loading the previous scan and comparing.
//
//   history_bench [--folder DIR] [--directories N] [--large-files N] [--runs N]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "history/growth_compare.h"
#include "history/history_store.h"

namespace {

using namespace quillory;

// Paths shaped like the benchmark tree's: up to 12 levels, names of 6 to 14 bytes.
RecordedScan MadeScan(int directories, int largeFiles, int64_t time, uint64_t seed) {
    RecordedScan scan;
    scan.Summary = {0, "/tmp/quillory-bench-tree", "bench-host", time};
    std::vector<RecordedDirectory> made;
    made.reserve(directories);
    std::vector<std::string> paths = {""};
    for (int i = 0; i < directories; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::string& parent = paths[(seed >> 33) % paths.size()];
        std::string path = parent.empty() ? "" : parent + "/";
        path += "dir-" + std::to_string(i) + std::string((seed >> 20) % 9, 'x');
        if (std::count(path.begin(), path.end(), '/') < 12) paths.push_back(path);
        uint64_t files = 1 + (seed >> 40) % 20;
        made.push_back({path, files, files * 290000, files * 4096});
        scan.Summary.Files += files;
        scan.Summary.Size += files * 290000;
        scan.Summary.Allocated += files * 4096;
    }
    scan.Directories = RecordedDirectories::FromPaths(made);
    for (int i = 0; i < largeFiles; ++i)
        scan.LargeFiles.push_back({made[i % directories].Path + "/large-" + std::to_string(i) + ".bin",
                                   100000000 + static_cast<uint64_t>(i) * 4096, "user" + std::to_string(i % 40),
                                   time - i});
    for (int i = 0; i < 40; ++i) scan.Owners.push_back({"user" + std::to_string(i), 7000, 2000000000});
    return scan;
}

struct Seconds {
    double Wall = 1e9, Cpu = 1e9;  // the best of the runs; CPU time is steadier on a busy machine
};

double CpuNow() {
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

Seconds Best(int runs, const std::function<void()>& setUp, const std::function<void()>& measured) {
    Seconds best;
    for (int run = 0; run < runs; ++run) {
        setUp();
        auto start = std::chrono::steady_clock::now();
        double cpu = CpuNow();
        measured();
        best.Cpu = std::min(best.Cpu, CpuNow() - cpu);
        best.Wall = std::min(best.Wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void Check(const std::string& error) {
    if (error.empty()) return;
    std::fprintf(stderr, "history_bench: %s\n", error.c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = "/tmp";
    int directories = 30000, largeFiles = 5000, runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--folder")) folder = argv[i + 1];
        else if (!std::strcmp(argv[i], "--directories")) directories = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--large-files")) largeFiles = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    }
    if (directories < 1 || largeFiles < 0 || runs < 1) return 2;
    std::string path = folder + "/history-bench-" + std::to_string(getpid()) + ".sqlite";
    auto remove = [&] {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    };
    RecordedScan scan = MadeScan(directories, largeFiles, 1765000000, 1);

    Seconds fresh = Best(runs, remove, [&] {
        HistoryStore store;
        Check(store.Open(path));
        Check(store.Record(scan));
    });

    // A month of nightly runs already there.
    auto month = [&] {
        remove();
        HistoryStore store;
        Check(store.Open(path));
        for (int night = 0; night < 30; ++night)
            Check(store.Record(MadeScan(directories, largeFiles, 1765000000 - 86400 * (30 - night), night + 2)));
    };
    month();
    Seconds later = Best(runs, [] {}, [&] {
        HistoryStore store;
        Check(store.Open(path));
        Check(store.Record(scan));
    });
    uint64_t fileSize = std::filesystem::file_size(path);

    Seconds growth = Best(runs, [] {}, [&] {
        HistoryStore store;
        Check(store.Open(path));
        std::optional<ScanSummary> previous;
        Check(store.PreviousScan(scan.Summary.Base, scan.Summary.Host, scan.Summary.Counting, scan.Summary.Time - 1, 0, previous));
        RecordedScan earlier;
        Check(store.LoadScan(previous->Id, earlier));
        GrowthResult result = CompareGrowth(&earlier, scan, {});
        if (result.Directories.empty()) std::exit(1);
    });
    remove();

    std::printf("History recording, %d directories + %d large files + 40 owners, best of %d, in %s:\n",
                directories, largeFiles, runs, folder.c_str());
    std::printf("                                   wall s   CPU s\n");
    std::printf("  record into a new file          %7.3f %7.3f\n", fresh.Wall, fresh.Cpu);
    std::printf("  record after 30 earlier scans   %7.3f %7.3f  (file %.1f MB)\n", later.Wall, later.Cpu,
                static_cast<double>(fileSize) / 1e6);
    std::printf("  Growth: load previous + compare %7.3f %7.3f\n", growth.Wall, growth.Cpu);
    return 0;
}

// Time to record one Directory Size scan in the history, the part recording adds to
// a run: open, one transaction of directory, large-file and owner rows, close. Also
// what a Growth report adds on top: loading the previous scan and comparing.
//
// With a PostgreSQL database, the same recording into it beside the file, in the same
// run; its CPU time counts the server's processes as well as ours.
//
//   history_bench [--folder DIR] [--directories N] [--large-files N] [--runs N] [--database CONNECTION]
#include <unistd.h>

#include <dirent.h>
#include <libpq-fe.h>

#include <algorithm>
#include <fstream>
#include <sstream>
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
        // Each directory advances a 64-bit linear congruential state. Different bit ranges of that
        // one state pick the parent, the name's padding and the file count, so the same arguments
        // always make the same scan.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The parent is drawn from the paths made so far. The empty path stands for the base, so
        // the first directory is always a child of the base.
        const std::string& parent = paths[(seed >> 33) % paths.size()];
        std::string path = parent.empty() ? "" : parent + "/";
        // Names are "dir-" and the index plus 0 to 8 x's, e.g. dir-7xxx. The index alone keeps
        // every path distinct.
        path += "dir-" + std::to_string(i) + std::string((seed >> 20) % 9, 'x');
        // A path with 12 or more slashes is never offered as a parent, which bounds how deep the
        // tree grows.
        if (std::count(path.begin(), path.end(), '/') < 12) paths.push_back(path);
        // Each directory holds one to 20 files, each counted as 290000 bytes and 4096 allocated.
        // For example, 5 files add 1450000 and 20480 to both the directory and the summary.
        uint64_t files = 1 + (seed >> 40) % 20;
        made.push_back({path, files, files * 290000, files * 4096});
        scan.Summary.Files += files;
        scan.Summary.Size += files * 290000;
        scan.Summary.Allocated += files * 4096;
    }
    scan.Directories = RecordedDirectories::FromPaths(made);
    // Large files go round the directories, which main keeps at one or more. With 40 directories,
    // file 41 goes to the second one, sized 100000000 + 41 × 4096 = 100167936, owned by user1,
    // with a time 41 below the scan's.
    for (int i = 0; i < largeFiles; ++i)
        scan.LargeFiles.push_back({made[i % directories].Path + "/large-" + std::to_string(i) + ".bin",
                                   100000000 + static_cast<uint64_t>(i) * 4096, "user" + std::to_string(i % 40),
                                   time - i});
    for (int i = 0; i < 40; ++i) scan.Owners.push_back({"user" + std::to_string(i), 7000, 2000000000});
    return scan;
}

// Both start huge so the first run's times always replace them.
struct Seconds {
    double Wall = 1e9, Cpu = 1e9;  // the best of the runs; CPU time is steadier on a busy machine
};

// CPU time of every thread of this process, in seconds; the server's processes are not in it.
double CpuNow() {
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// setUp runs outside the timing. Wall and CPU minima are kept apart, so the best wall and the best
// CPU may come from different runs.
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

// User and system time of the server's processes (every "postgres" process of this
// host: the backend, and the WAL writer and checkpointer it hands work to).
double ServerCpu() {
    // The name sits in parentheses, and the last ')' is used because a name may hold one itself.
    // Counting from field 3 after it, fields 14 and 15 are user and system ticks. The totals run
    // since each process started, so callers take a difference.
    double total = 0;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || line.substr(open + 1, close - open - 1) != "postgres")
            continue;
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
        }
        total += static_cast<double>(utime + stime) / tick;
    }
    closedir(proc);
    return total;
}

// Opens a fresh connection per call. The answer is the first cell when rows come back, empty for a
// command that returns none, and otherwise the error message, so a command's answer can go
// straight to Check.
std::string Query(const std::string& connection, const char* sql) {
    PGconn* conn = PQconnectdb(connection.c_str());
    PGresult* result = PQexec(conn, sql);
    std::string text = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0 ? PQgetvalue(result, 0, 0)
                       : PQresultStatus(result) == PGRES_COMMAND_OK                     ? ""
                                                                                      : PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
    return text;
}

void Check(const std::string& error) {
    if (error.empty()) return;
    std::fprintf(stderr, "history_bench: %s\n", error.c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = "/tmp", database;
    int directories = 30000, largeFiles = 5000, runs = 5;
    // Options come in flag and value pairs. An unknown flag skips its value, and a last flag with
    // nothing after it is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--folder")) folder = argv[i + 1];
        else if (!std::strcmp(argv[i], "--directories")) directories = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--large-files")) largeFiles = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--database")) database = argv[i + 1];
    }
    if (directories < 1 || largeFiles < 0 || runs < 1) return 2;
    // The process ID keeps concurrent runs in one folder apart. remove also deletes the -wal and
    // -shm files SQLite keeps beside a database in WAL mode; absent files are not an error.
    std::string path = folder + "/history-bench-" + std::to_string(getpid()) + ".sqlite";
    auto remove = [&] {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    };
    // The scan every timing records or compares. The month's scans use seeds 2 to 31, so none is
    // this one.
    RecordedScan scan = MadeScan(directories, largeFiles, 1765000000, 1);

    // Removing the file before each run times the first scan into an empty history, opening
    // included.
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
        // Night 0 is 30 × 86400 below the measured scan's time and night 29 is 86400 below it, so
        // the measured scan is the newest.
        for (int night = 0; night < 30; ++night)
            Check(store.Record(MadeScan(directories, largeFiles, 1765000000 - 86400 * (30 - night), night + 2)));
    };
    month();
    // With no setUp, each run adds another copy of scan: run k records beside 29 + k earlier
    // scans. The size read after all runs covers 30 + runs scans.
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
        // The measured scan's base, host and counting are passed with a time one below its own.
        // The scan found is then loaded in full and compared with the measured one.
        Check(store.PreviousScan(scan.Summary.Base, scan.Summary.Host, scan.Summary.Counting, scan.Summary.Time - 1, 0, previous));
        RecordedScan earlier;
        Check(store.LoadScan(previous->Id, earlier));
        GrowthResult result = CompareGrowth(&earlier, scan, {});
        // An empty comparison ends the process with 1, which also keeps the result in use.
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
    if (database.empty()) return 0;

    // The file and the database side by side, each into an empty history; the
    // database's CPU time is ours and the server's.
    const char* empty = "SET client_min_messages = warning; DROP TABLE IF EXISTS quillory_schema, scan, directory, large_file, owner, unreadable";
    auto emptyDatabase = [&] { Check(Query(database, empty)); };
    Seconds file = Best(runs, remove, [&] {
        HistoryStore store;
        Check(store.Open(path));
        Check(store.Record(scan));
    });
    // The file's setUp removed it before each of its runs, so run k here sits beside k earlier
    // scans, not beside the month.
    Seconds fileLater = Best(runs, [] {}, [&] {
        HistoryStore store;
        Check(store.Open(path));
        Check(store.Record(scan));
    });
    remove();
    double serverBefore = 0, serverBest = 1e9;
    // Server CPU is read after the drop, so dropping is not counted, and read again inside the
    // measured part, just after Record.
    Seconds postgres = Best(runs, [&] { emptyDatabase(); serverBefore = ServerCpu(); }, [&] {
        HistoryStore store;
        Check(store.OpenDatabase(database));
        Check(store.Record(scan));
        serverBest = std::min(serverBest, ServerCpu() - serverBefore);
    });
    // Without emptying, run k adds to the single scan the last run above left, so it sits beside k
    // earlier scans. The server's time is not taken here.
    Seconds postgresLater = Best(runs, [] {}, [&] {
        HistoryStore store;
        Check(store.OpenDatabase(database));
        Check(store.Record(scan));
    });
    // Counts and sizes are read once, after all runs, so they cover every scan both PostgreSQL
    // timings left.
    const std::string scans = Query(database, "SELECT count(*) FROM scan");
    const std::string rows = Query(database, "SELECT (SELECT count(*) FROM directory) + (SELECT count(*) FROM large_file)"
                                             " + (SELECT count(*) FROM owner) + (SELECT count(*) FROM scan)");
    const std::string tableBytes = Query(database, "SELECT pg_table_size('directory') + pg_table_size('large_file')"
                                                   " + pg_table_size('scan') + pg_table_size('owner')");
    const std::string indexBytes = Query(database, "SELECT pg_indexes_size('directory') + pg_indexes_size('large_file')"
                                                   " + pg_indexes_size('scan') + pg_indexes_size('owner')");
    emptyDatabase();
    std::printf("\nThe same scan into SQLite and PostgreSQL (local server, Unix socket), best of %d:\n", runs);
    std::printf("                                   wall s   CPU s (client + server)\n");
    std::printf("  SQLite, a new file              %7.3f %7.3f\n", file.Wall, file.Cpu);
    // Client and server bests are summed, though they may come from different runs.
    std::printf("  PostgreSQL, tables made first   %7.3f %7.3f  (%.3f + %.3f)\n", postgres.Wall,
                postgres.Cpu + serverBest, postgres.Cpu, serverBest);
    std::printf("  SQLite, beside earlier scans    %7.3f %7.3f\n", fileLater.Wall, fileLater.Cpu);
    std::printf("  PostgreSQL, beside earlier scans%7.3f %7.3f  (client only)\n", postgresLater.Wall,
                postgresLater.Cpu);
    std::printf("  PostgreSQL / SQLite wall: %.2f with the tables made, %.2f beside earlier scans\n",
                postgres.Wall / file.Wall, postgresLater.Wall / fileLater.Wall);
    std::printf("  %s scans, %s rows: tables %.1f MB, indexes %.1f MB\n", scans.c_str(), rows.c_str(),
                std::atof(tableBytes.c_str()) / 1e6, std::atof(indexBytes.c_str()) / 1e6);
    return 0;
}

#include "history/history_fixture.h"

namespace quillory::testing {

RecordedScan MadeScan(const std::string& base, int64_t time, int count, int largeStep) {
    RecordedScan scan;
    std::vector<RecordedDirectory> directories;
    scan.Summary.Base = base;
    scan.Summary.Host = "host-a";
    scan.Summary.Time = time;
    for (int i = 0; i < count; ++i) {
        uint64_t n = static_cast<uint64_t>(i);
        std::string path = "d" + std::to_string(i);
        directories.push_back({path, n, n * 1000, n * 4096});
        scan.Summary.Files += n;
        scan.Summary.Size += n * 1000;
        scan.Summary.Allocated += n * 4096;
        if (i % largeStep == 0) scan.LargeFiles.push_back({path + "/big", 100000000 + n, "root", time - 60});
    }
    scan.Directories = RecordedDirectories::FromPaths(directories);
    scan.Owners = {{"root", scan.Summary.Files, scan.Summary.Size}};
    return scan;
}

std::string QueryText(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string text = "<cannot open>";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        text = "<no row>";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            if (const unsigned char* value = sqlite3_column_text(statement, 0))
                text = reinterpret_cast<const char*>(value);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return text;
}

}  // namespace quillory::testing

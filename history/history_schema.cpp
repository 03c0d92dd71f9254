#include "history/history_schema.h"

namespace quillory {

namespace {

// Paths and names are BLOBs: the bytes of the file system, compared exactly. The rows
// of a scan are kept together under (scan, position), in the order recorded, with no
// second index to write. A directory's path is its parent's (by position) and its name.
const char kVersion1[] =
    "CREATE TABLE scan(id INTEGER PRIMARY KEY, base BLOB NOT NULL, host BLOB NOT NULL,"
    " time INTEGER NOT NULL, files INTEGER NOT NULL, size INTEGER NOT NULL,"
    " allocated INTEGER NOT NULL, threshold INTEGER NOT NULL);"
    "CREATE INDEX scan_by_base ON scan(base, time);"
    "CREATE INDEX scan_by_time ON scan(time);"
    "CREATE TABLE directory(scan INTEGER NOT NULL, position INTEGER NOT NULL, parent INTEGER, name BLOB NOT NULL,"
    " files INTEGER NOT NULL, size INTEGER NOT NULL, allocated INTEGER NOT NULL,"
    " PRIMARY KEY(scan, position)) WITHOUT ROWID;"
    "CREATE TABLE large_file(scan INTEGER NOT NULL, position INTEGER NOT NULL, path BLOB NOT NULL,"
    " size INTEGER NOT NULL, owner BLOB NOT NULL, modified INTEGER NOT NULL,"
    " PRIMARY KEY(scan, position)) WITHOUT ROWID;"
    "CREATE TABLE owner(scan INTEGER NOT NULL, position INTEGER NOT NULL, owner BLOB NOT NULL,"
    " files INTEGER NOT NULL, size INTEGER NOT NULL, PRIMARY KEY(scan, position)) WITHOUT ROWID;";

bool Execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// A scan carries what a comparison must match besides its base: the file system
// that held the base (a mount point seen unmounted is another tree), and the
// directories it could not read, whose contents are unknown rather than gone.
const char kVersion2[] =
    "ALTER TABLE scan ADD COLUMN fs_type BLOB NOT NULL DEFAULT x'';"
    "ALTER TABLE scan ADD COLUMN device BLOB NOT NULL DEFAULT x'';"
    "CREATE TABLE unreadable(scan INTEGER NOT NULL, position INTEGER NOT NULL, path BLOB NOT NULL,"
    " PRIMARY KEY(scan, position)) WITHOUT ROWID;";

// How the scan counted space: hard links once or at each name, and whether it kept to
// one file system. Scans from before counted each name ("links=each").
const char kVersion3[] = "ALTER TABLE scan ADD COLUMN counting BLOB NOT NULL DEFAULT x'6c696e6b733d65616368';";

bool CreateVersion1(sqlite3* db) { return Execute(db, kVersion1); }
bool AddFileSystemAndUnreadable(sqlite3* db) { return Execute(db, kVersion2); }
bool AddCounting(sqlite3* db) { return Execute(db, kVersion3); }

// Step i brings a database of version i to version i + 1; version 0 is a new file.
// A new layout is one more function here and kHistorySchemaVersion + 1.
bool (*const kUpgradeSteps[kHistorySchemaVersion])(sqlite3*) = {CreateVersion1, AddFileSystemAndUnreadable,
                                                                          AddCounting};

int ReadPragma(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

std::string Failure(sqlite3* db, const std::string& name, const std::string& what) {
    return "History file " + name + " " + what + ": " + sqlite3_errmsg(db);
}

}  // namespace

std::string BringSchemaUpToDate(sqlite3* db, const std::string& name) {
    int version = ReadPragma(db, "PRAGMA user_version");
    int application = ReadPragma(db, "PRAGMA application_id");
    if (version < 0 || application == -1) return Failure(db, name, "could not be read");
    if (version == 0) {
        if (ReadPragma(db, "SELECT count(*) FROM sqlite_schema") != 0)
            return "History file " + name + " is another program's database, not a Quillory history.";
    } else if (application != kHistoryApplicationId) {
        return "History file " + name + " is another program's database, not a Quillory history.";
    }
    if (version > kHistorySchemaVersion)
        return "History file " + name + " was written by a newer version of Quillory (schema " +
               std::to_string(version) + "; this version reads up to " + std::to_string(kHistorySchemaVersion) +
               ").";
    if (version == kHistorySchemaVersion) return {};
    for (int step = version; step < kHistorySchemaVersion; ++step)
        if (!kUpgradeSteps[step](db)) return Failure(db, name, "could not be brought up to date");
    std::string stamp = "PRAGMA user_version=" + std::to_string(kHistorySchemaVersion) +
                        ";PRAGMA application_id=" + std::to_string(kHistoryApplicationId);
    if (!Execute(db, stamp.c_str())) return Failure(db, name, "could not be brought up to date");
    return {};
}

}  // namespace quillory

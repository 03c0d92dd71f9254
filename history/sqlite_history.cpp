/*
 * Keeps the scan history in one SQLite file that several runs may open at once. Open retries
 * OpenOnce while the file is busy. OpenOnce holds the file, opens it without following links,
 * checks that it was not swapped, configures the connection, and brings the schema up to date
 * inside a write transaction. Writes go through WriteTransaction and the prepared Inserts, reads
 * through statements prepared per call, and each method returns an error string that is empty on
 * success. A failed open leaves db_ null, after which the read and write methods report that the
 * file is not open.
 */
#include "history/sqlite_history.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "history/directory_paths.h"
#include "history/history_file.h"
#include "history/history_path.h"
#include "history/history_schema.h"
#include "history/sqlite_statement.h"

namespace quillory {

namespace {

// Long enough for another run's whole recording to commit.
constexpr int kBusyTimeoutMs = 10000;

// True only on SQLITE_OK. The message is not kept here; callers build theirs with Failure, which
// reads it from the connection.
bool Execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Rolls back a write transaction left open by an early return.
class WriteTransaction {
public:
    explicit WriteTransaction(sqlite3* db) : db_(db) {
        // IMMEDIATE takes the write lock at once, waiting under the busy timeout;
        // a deferred one could fail on its first write when another run commits.
        begun_ = Execute(db, "BEGIN IMMEDIATE");
    }
    // Rolls back unless BEGIN failed or Commit succeeded, so an early return anywhere between them
    // undoes every row written.
    ~WriteTransaction() {
        if (begun_) Execute(db_, "ROLLBACK");
    }
    bool Begun() const { return begun_; }
    // A failed COMMIT leaves begun_ set, so the destructor still rolls back and no transaction is
    // left open.
    bool Commit() {
        begun_ = !Execute(db_, "COMMIT");
        return !begun_;
    }

private:
    sqlite3* db_;
    bool begun_ = false;
};

// Column i is the i-th name in SUMMARY_COLUMNS, so the two must change together.
ScanSummary ReadSummary(const SqliteStatement& row) {
    ScanSummary summary;
    summary.Id = row.Integer(0);
    summary.Base = row.Bytes(1);
    summary.Host = row.Bytes(2);
    summary.Time = row.Integer(3);
    summary.Files = row.Unsigned(4);
    summary.Size = row.Unsigned(5);
    summary.Allocated = row.Unsigned(6);
    summary.Threshold = row.Unsigned(7);
    summary.FsType = row.Bytes(8);
    summary.Device = row.Bytes(9);
    summary.Counting = row.Bytes(10);
    return summary;
}

#define SUMMARY_COLUMNS "id, base, host, time, files, size, allocated, threshold, fs_type, device, counting"

}  // namespace

SqliteHistory::~SqliteHistory() { Close(); }

void SqliteHistory::Close() {
    // sqlite3_close_v2 treats a null handle as a no-op, so Close can run on a history that was
    // never opened or is already closed.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::string SqliteHistory::Failure(const std::string& what) const {
    // With db_ null there is no connection to ask for a message, and sqlite3_open_v2 leaves it
    // null only when it cannot allocate one.
    return "History file " + path_ + " " + what + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
}

std::string SqliteHistory::Open(const std::string& path, bool create, std::unique_ptr<HistoryBackend>& opened) {
    opened.reset();
    auto history = std::make_unique<SqliteHistory>();
    // Two runs opening a new file at once can find it locked while the other switches
    // it to WAL or lays out its tables, steps SQLite's busy handler does not wait on:
    // the whole opening is tried again for as long as a lock is waited for.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    // Only a busy failure is retried, every 10 ms until kBusyTimeoutMs after the first try.
    // Success or any other error returns at once, and the last error is the one returned.
    for (;;) {
        bool busy = false;
        std::string error = history->OpenOnce(path, create, busy);
        if (error.empty()) opened = std::move(history);
        if (error.empty() || !busy || std::chrono::steady_clock::now() >= giveUp) return error;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string SqliteHistory::OpenOnce(const std::string& path, bool create, bool& busy) {
    // Starts every attempt from no connection. path_ is set before the checks so that Failure
    // messages name the file.
    Close();
    path_ = path;
    if (path.empty()) return "No place for the history file: no home folder, and no file was named.";
    if (create) {
        if (std::string error = CreateHistoryFolder(path); !error.empty()) return error;
    }
    HeldHistoryFile held = HoldHistoryFile(path, create);
    if (!held.Error.empty()) return held.Error;

    // Without SQLITE_OPEN_CREATE, SQLite itself never creates the file here. NOFOLLOW refuses a
    // symbolic link at path, and EXRESCODE makes result codes extended, which is why the busy
    // check below masks them.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXRESCODE;
    int result = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    std::string error;
    if (result != SQLITE_OK)
        error = Failure("could not be opened");
    else if (!SameHistoryFile(held.Fd, path))
        error = "History file " + path + " was replaced while it was opened; it is not used.";
    else
        error = Configure();
    // WAL needs memory shared between the runs, which a network folder does not give.
    if (error.empty() && !Execute(db_, held.NetworkFolder ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL"))
        error = Failure("could not be opened");
    // The schema update runs under an IMMEDIATE transaction, so two runs updating one file take
    // turns. An update that fails is rolled back by the transaction's destructor.
    if (error.empty()) {
        WriteTransaction transaction(db_);
        if (!transaction.Begun())
            error = Failure("could not be opened");
        else if (error = BringSchemaUpToDate(db_, path); error.empty() && !transaction.Commit())
            error = Failure("could not be brought up to date");
    }
    // The held descriptor is closed on success and on failure alike.
    close(held.Fd);
    if (!error.empty()) {
        // Extended codes keep the primary code in the low byte: SQLITE_BUSY_RECOVERY, 261, masks
        // to 5, which is SQLITE_BUSY. The code is read before Close discards the connection that
        // holds it.
        busy = db_ && (sqlite3_errcode(db_) & 0xff) == SQLITE_BUSY;
        Close();
    }
    return error;
}

// A file another user could write is read as untrusted: no triggers, views or
// functions with side effects from its schema.
std::string SqliteHistory::Configure() {
    // DEFENSIVE turns off features that let ordinary SQL corrupt the file, such as writing the
    // schema directly.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // Makes SQLite wait up to kBusyTimeoutMs for another run's lock before it returns SQLITE_BUSY.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // NORMAL keeps every committed scan through a killed run; only a power cut can
    // lose the last one. Rows are written and read in order, so a page cache of
    // 256 KiB does as well as SQLite's 2 MB while a scan's records are in memory too.
    if (!Execute(db_, "PRAGMA cell_size_check=ON; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-256"))
        return Failure("could not be opened");
    return {};
}

// The statements a scan is written with, prepared once for every scan of a
// transaction: parsing them again for each of ten thousand small scans would cost
// more than writing them.
struct SqliteHistory::Inserts {
    // A statement that fails to prepare is seen only through Ready, which WriteScan checks before
    // anything is bound.
    explicit Inserts(sqlite3* db)
        : Scan(db,
               "INSERT INTO scan(base, host, time, files, size, allocated, threshold, fs_type, device, counting)"
               " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               kRepeated),
          Directory(db, "INSERT INTO directory VALUES(?, ?, ?, ?, ?, ?, ?)", kRepeated),
          File(db, "INSERT INTO large_file VALUES(?, ?, ?, ?, ?, ?)", kRepeated),
          Owner(db, "INSERT INTO owner VALUES(?, ?, ?, ?, ?)", kRepeated),
          Unreadable(db, "INSERT INTO unreadable VALUES(?, ?, ?)", kRepeated) {}
    static constexpr SqliteStatement::Use kRepeated = SqliteStatement::Use::Repeated;
    bool Ready() const {
        return Scan.Ready() && Directory.Ready() && File.Ready() && Owner.Ready() && Unreadable.Ready();
    }
    SqliteStatement Scan, Directory, File, Owner, Unreadable;
};

// Inserts is prepared once BEGIN IMMEDIATE holds the lock. The id is handed out only after the
// commit, so a caller never holds the id of a scan that was rolled back.
std::string SqliteHistory::Record(const RecordedScan& scan, const DirectoryRowSource& directories, int64_t* id) {
    if (!db_) return "The history file is not open.";
    WriteTransaction transaction(db_);
    if (!transaction.Begun()) return Failure("could not be written");
    int64_t scanId = 0;
    Inserts inserts(db_);
    if (std::string problem = WriteScan(inserts, scan, directories, &scanId); !problem.empty()) return problem;
    if (!transaction.Commit()) return Failure("could not be written");
    if (id) *id = scanId;
    return {};
}

// All scans share one transaction and one set of statements: a failure in any scan rolls back
// every scan before it as well.
std::string SqliteHistory::RecordMany(const std::vector<RecordedScan>& scans) {
    if (!db_) return "The history file is not open.";
    WriteTransaction transaction(db_);
    if (!transaction.Begun()) return Failure("could not be written");
    Inserts inserts(db_);
    for (const RecordedScan& scan : scans)
        if (std::string problem = WriteScan(inserts, scan, RecordedRows(scan.Directories), nullptr); !problem.empty())
            return problem;
    if (!transaction.Commit()) return Failure("could not be written");
    return {};
}

std::string SqliteHistory::WriteScan(Inserts& inserts, const RecordedScan& scan, const DirectoryRowSource& directories,
                                    int64_t* id) {
    // Checked here because a constructor cannot report failure.
    if (!inserts.Ready()) return Failure("could not be written");
    SqliteStatement& insertScan = inserts.Scan;
    SqliteStatement& insertDirectory = inserts.Directory;
    SqliteStatement& insertFile = inserts.File;
    SqliteStatement& insertOwner = inserts.Owner;
    SqliteStatement& insertUnreadable = inserts.Unreadable;

    const ScanSummary& summary = scan.Summary;
    insertScan.Bind(1, summary.Base);
    insertScan.Bind(2, summary.Host);
    insertScan.Bind(3, summary.Time);
    insertScan.Bind(4, summary.Files);
    insertScan.Bind(5, summary.Size);
    insertScan.Bind(6, summary.Allocated);
    insertScan.Bind(7, summary.Threshold);
    insertScan.Bind(8, summary.FsType);
    insertScan.Bind(9, summary.Device);
    insertScan.Bind(10, summary.Counting);
    if (!insertScan.Run()) return Failure("could not be written");
    // The rowid of the scan row just inserted, which every child row below carries as its scan.
    int64_t scanId = sqlite3_last_insert_rowid(db_);

    const auto& hook = RecordHook;
    uint64_t rows = 0;  // written so far; large files and owners take it as their position
    // Positions continue across the three tables after directories instead of restarting. With
    // three directories, the first large file gets position 3 and the next gets 4, so reading each
    // table by position keeps the order of writing. The hook sees the running count after each
    // row.
    auto written = [&](SqliteStatement& statement) {
        if (!statement.Run()) return false;
        ++rows;
        if (hook) hook(rows);
        return true;
    };
    for (size_t i = 0; i < directories.RowCount(); ++i) {
        std::string_view name;
        const RecordedDirectories::Row directory = directories.RowAt(i, name);
        insertDirectory.Bind(1, scanId);
        // Directory positions are 1-based. A parent of 0 is stored as NULL.
        insertDirectory.Bind(2, static_cast<int64_t>(i) + 1);
        if (directory.Parent != 0) insertDirectory.Bind(3, static_cast<int64_t>(directory.Parent));
        else insertDirectory.BindNull(3);
        insertDirectory.Bind(4, name);
        insertDirectory.Bind(5, directory.Files);
        insertDirectory.Bind(6, directory.Size);
        insertDirectory.Bind(7, directory.Allocated);
        if (!written(insertDirectory)) return Failure("could not be written");
    }
    for (const RecordedLargeFile& file : scan.LargeFiles) {
        // Files below the scan's threshold are not written and take no position.
        if (file.Size < summary.Threshold) continue;
        insertFile.Bind(1, scanId);
        insertFile.Bind(2, static_cast<int64_t>(rows));
        insertFile.Bind(3, file.Path);
        insertFile.Bind(4, file.Size);
        insertFile.Bind(5, file.Owner);
        insertFile.Bind(6, file.Modified);
        if (!written(insertFile)) return Failure("could not be written");
    }
    for (const RecordedOwner& owner : scan.Owners) {
        insertOwner.Bind(1, scanId);
        insertOwner.Bind(2, static_cast<int64_t>(rows));
        insertOwner.Bind(3, owner.Owner);
        insertOwner.Bind(4, owner.Files);
        insertOwner.Bind(5, owner.Size);
        if (!written(insertOwner)) return Failure("could not be written");
    }
    for (const std::string& path : scan.Unreadable) {
        insertUnreadable.Bind(1, scanId);
        insertUnreadable.Bind(2, static_cast<int64_t>(rows));
        insertUnreadable.Bind(3, path);
        if (!written(insertUnreadable)) return Failure("could not be written");
    }
    if (id) *id = scanId;
    return {};
}

std::string SqliteHistory::ListScans(std::vector<ScanSummary>& scans, const std::optional<std::string>& base) {
    scans.clear();
    if (!db_) return "The history file is not open.";
    // A NULL ?1 matches every base. Ties between scans of equal time are broken by id, so the
    // order is fixed.
    SqliteStatement query(db_, "SELECT " SUMMARY_COLUMNS " FROM scan WHERE ?1 IS NULL OR base = ?1"
                               " ORDER BY time, id");
    if (!query.Ready()) return Failure("could not be read");
    if (base) query.Bind(1, *base); else query.BindNull(1);
    int result;
    while ((result = query.Step()) == SQLITE_ROW) scans.push_back(ReadSummary(query));
    // Any end other than SQLITE_DONE is an error, even after some rows were read.
    return result == SQLITE_DONE ? std::string() : Failure("could not be read");
}

std::string SqliteHistory::PreviousScan(const std::string& base, const std::string& host, const std::string& counting,
                                       int64_t time, int64_t excludeId, std::optional<ScanSummary>& found) {
    found.reset();
    if (!db_) return "The history file is not open.";
    // An empty host binds NULL, which matches any host. time <= ?2 admits a scan of the same time,
    // id <> ?3 excludes the scan itself, and the descending order with LIMIT 1 takes the newest.
    // For a chosen id 7 at time 100, id 4 at time 100 is found ahead of id 2 at time 90.
    SqliteStatement query(db_, "SELECT " SUMMARY_COLUMNS " FROM scan WHERE base = ?1 AND time <= ?2 AND id <> ?3"
                               " AND (?4 IS NULL OR host = ?4) AND counting = ?5 ORDER BY time DESC, id DESC LIMIT 1");
    if (!query.Ready()) return Failure("could not be read");
    query.Bind(1, base);
    query.Bind(2, time);
    query.Bind(3, excludeId);
    if (host.empty()) query.BindNull(4); else query.Bind(4, host);
    query.Bind(5, counting);
    int result = query.Step();
    if (result == SQLITE_ROW) found = ReadSummary(query);
    // Finding no earlier scan is not an error; found stays empty.
    return result == SQLITE_ROW || result == SQLITE_DONE ? std::string() : Failure("could not be read");
}

std::string SqliteHistory::LoadScan(int64_t id, RecordedScan& scan) {
    scan = {};
    if (!db_) return "The history file is not open.";
    // One read transaction: a prune by another run cannot take rows halfway.
    if (!Execute(db_, "BEGIN")) return Failure("could not be read");
    struct EndRead {
        sqlite3* db;
        ~EndRead() { Execute(db, "COMMIT"); }
    } endRead{db_};

    SqliteStatement summary(db_, "SELECT " SUMMARY_COLUMNS " FROM scan WHERE id = ?");
    SqliteStatement directories(db_, "SELECT position, parent, name, files, size, allocated FROM directory"
                                    " WHERE scan = ? ORDER BY position");
    SqliteStatement files(db_, "SELECT path, size, owner, modified FROM large_file WHERE scan = ? ORDER BY position");
    SqliteStatement owners(db_, "SELECT owner, files, size FROM owner WHERE scan = ? ORDER BY position");
    SqliteStatement unreadable(db_, "SELECT path FROM unreadable WHERE scan = ? ORDER BY position");
    if (!summary.Ready() || !directories.Ready() || !files.Ready() || !owners.Ready() || !unreadable.Ready())
        return Failure("could not be read");
    summary.Bind(1, id);
    int result = summary.Step();
    // A missing id gets its own message instead of a SQLite error.
    if (result == SQLITE_DONE) return "History file " + path_ + " has no scan " + std::to_string(id) + ".";
    if (result != SQLITE_ROW) return Failure("could not be read");
    scan.Summary = ReadSummary(summary);

    directories.Bind(1, id);
    std::vector<LoadedDirectoryName> names;
    std::vector<RecordedDirectory> loaded;
    while ((result = directories.Step()) == SQLITE_ROW) {
        std::optional<int64_t> parent;
        // A NULL parent is how WriteScan stores a parent of 0.
        if (!directories.IsNull(1)) parent = directories.Integer(1);
        names.push_back({directories.Integer(0), parent, directories.Bytes(2)});
        loaded.push_back({{}, directories.Unsigned(3), directories.Unsigned(4), directories.Unsigned(5)});
    }
    if (result != SQLITE_DONE) return Failure("could not be read");
    std::vector<std::string> paths;
    // Positions of a file made elsewhere need not run 1, 2, 3...: the whole paths
    // are checked and numbered afresh.
    if (!JoinDirectoryPaths(names, paths))
        return "History file " + path_ + " is damaged: scan " + std::to_string(id) + " has directories without parents.";
    for (size_t i = 0; i < paths.size(); ++i) loaded[i].Path = std::move(paths[i]);
    scan.Directories = RecordedDirectories::FromPaths(loaded);
    files.Bind(1, id);
    while ((result = files.Step()) == SQLITE_ROW)
        scan.LargeFiles.push_back({files.Bytes(0), files.Unsigned(1), files.Bytes(2), files.Integer(3)});
    if (result != SQLITE_DONE) return Failure("could not be read");
    owners.Bind(1, id);
    while ((result = owners.Step()) == SQLITE_ROW)
        scan.Owners.push_back({owners.Bytes(0), owners.Unsigned(1), owners.Unsigned(2)});
    if (result != SQLITE_DONE) return Failure("could not be read");
    unreadable.Bind(1, id);
    while ((result = unreadable.Step()) == SQLITE_ROW) scan.Unreadable.push_back(unreadable.Bytes(0));
    if (result != SQLITE_DONE) return Failure("could not be read");
    return {};
}

std::string SqliteHistory::Prune(int64_t before, const std::optional<std::string>& base, uint64_t& removed) {
    removed = 0;
    if (!db_) return "The history file is not open.";
    WriteTransaction transaction(db_);
    if (!transaction.Begun()) return Failure("could not be written");
    // Child rows are deleted first because their subqueries find the scans to remove through the
    // scan table; deleting scan rows first would leave every child row behind. A NULL ?2 prunes
    // every base, and one transaction makes the five deletes all or nothing.
    static const char* const kDeletes[] = {
        "DELETE FROM directory WHERE scan IN (SELECT id FROM scan WHERE time < ?1 AND (?2 IS NULL OR base = ?2))",
        "DELETE FROM large_file WHERE scan IN (SELECT id FROM scan WHERE time < ?1 AND (?2 IS NULL OR base = ?2))",
        "DELETE FROM owner WHERE scan IN (SELECT id FROM scan WHERE time < ?1 AND (?2 IS NULL OR base = ?2))",
        "DELETE FROM unreadable WHERE scan IN (SELECT id FROM scan WHERE time < ?1 AND (?2 IS NULL OR base = ?2))",
        "DELETE FROM scan WHERE time < ?1 AND (?2 IS NULL OR base = ?2)",
    };
    for (const char* sql : kDeletes) {
        SqliteStatement statement(db_, sql);
        if (!statement.Ready()) return Failure("could not be written");
        statement.Bind(1, before);
        if (base) statement.Bind(2, *base); else statement.BindNull(2);
        if (!statement.Run()) return Failure("could not be written");
    }
    // sqlite3_changes64 counts only the last statement, so removed is the number of scan rows
    // deleted, not of all rows.
    removed = static_cast<uint64_t>(sqlite3_changes64(db_));
    if (!transaction.Commit()) return Failure("could not be written");
    return {};
}

}  // namespace quillory

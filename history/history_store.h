// The history of scans: one SQLite file of this host's, or a PostgreSQL database
// that a fleet of hosts shares. Every call returns an error message naming the
// file or database, or "" when it worked; nothing is thrown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/history_backend.h"
#include "history/history_records.h"

namespace quillory {

// Where the history is kept: a PostgreSQL database (a connection string), or a file.
struct HistoryPlace {
    bool Database = false;
    std::string Where;  // the connection string, or the file's path
};

class HistoryStore {
public:
    enum class OpenMode { CreateIfMissing, ExistingOnly };

    HistoryStore() = default;
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // Opens or creates the database at path (missing folders are made with mode
    // 0700) and brings its layout up to date. A symbolic link, a FIFO or any other
    // file that is not a regular file is refused, as is a newer layout.
    std::string Open(const std::string& path, OpenMode mode = OpenMode::CreateIfMissing);
    // Connects to a PostgreSQL database (a libpq connection string or a URI; empty:
    // libpq's defaults and PG* variables) and brings its tables up to date, making
    // them on first use. ExistingOnly refuses a database without them.
    std::string OpenDatabase(const std::string& connection, OpenMode mode = OpenMode::CreateIfMissing);
    // Open or OpenDatabase, as place says.
    std::string OpenPlace(const HistoryPlace& place, OpenMode mode);
    void Close() { backend_.reset(); }
    bool IsOpen() const { return backend_ != nullptr; }

    // Records a whole scan in one transaction: a run killed halfway leaves nothing
    // of it. Large files below scan.Summary.Threshold are left out. id gets the
    // new scan's number.
    std::string Record(const RecordedScan& scan, int64_t* id = nullptr);
    // The same with the directories taken from directories, not scan.Directories.
    std::string Record(const RecordedScan& scan, const DirectoryRowSource& directories, int64_t* id = nullptr);
    // Several scans in one transaction: all of them or none.
    std::string RecordMany(const std::vector<RecordedScan>& scans);

    // The scans, oldest first; of one base directory only when base is given.
    std::string ListScans(std::vector<ScanSummary>& scans, const std::optional<std::string>& base = {});
    // The latest scan of base at or before time, other than excludeId, that counted
    // space as counting says; of host only when host is not empty. found is empty when
    // there is none.
    std::string PreviousScan(const std::string& base, const std::string& host, const std::string& counting,
                             int64_t time, int64_t excludeId, std::optional<ScanSummary>& found);
    // A scan with its directories, large files and owners, in the order recorded.
    std::string LoadScan(int64_t id, RecordedScan& scan);
    // Removes the scans made before time (of one base when given), with their rows,
    // in one transaction.
    std::string Prune(int64_t before, const std::optional<std::string>& base, uint64_t& removed);

    // "History file PATH" or "History database NAME on HOST", for messages.
    std::string Name() const;

    // Tests stop a recording halfway: called after each row this store writes in Record.
    void SetRecordHookForTesting(std::function<void(uint64_t rows)> hook);

private:
    std::unique_ptr<HistoryBackend> backend_;
    std::function<void(uint64_t rows)> recordHook_;
};

}  // namespace quillory

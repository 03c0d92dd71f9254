/*
 * Routes each history call to the backend that Open or OpenDatabase put in backend_, which is
 * either a SQLite file or a PostgreSQL database, and returns kNotOpen while there is none. The
 * query methods clear their output arguments before they dispatch, so a failed call never leaves
 * values from an earlier one. The test hook is kept here as well as on the backend. It is copied
 * onto each backend as that backend is opened, and onto the current backend when the hook is set
 * later.
 */
#include "history/history_store.h"

#include "history/postgres_history.h"
#include "history/sqlite_history.h"

namespace quillory {

namespace {

const char kNotOpen[] = "The history is not open.";

}  // namespace

// The hook is also kept in recordHook_, so a backend opened after this call still gets it.
void HistoryStore::SetRecordHookForTesting(std::function<void(uint64_t)> hook) {
    recordHook_ = std::move(hook);
    if (backend_) backend_->RecordHook = recordHook_;
}

HistoryStore::~HistoryStore() = default;

// The hook is copied only when a backend was actually opened.
std::string HistoryStore::Open(const std::string& path, OpenMode mode) {
    std::string problem = SqliteHistory::Open(path, mode == OpenMode::CreateIfMissing, backend_);
    if (backend_) backend_->RecordHook = recordHook_;
    return problem;
}

std::string HistoryStore::OpenPlace(const HistoryPlace& place, OpenMode mode) {
    return place.Database ? OpenDatabase(place.Where, mode) : Open(place.Where, mode);
}

// PostgresHistory::Open resets backend_ first, so a failed connection leaves the store closed even
// if it was open before.
std::string HistoryStore::OpenDatabase(const std::string& connection, OpenMode mode) {
    std::string problem = PostgresHistory::Open(connection, mode == OpenMode::CreateIfMissing, backend_);
    if (backend_) backend_->RecordHook = recordHook_;
    return problem;
}

std::string HistoryStore::Record(const RecordedScan& scan, int64_t* id) {
    // scan.Directories is wrapped as the row source, so both overloads share one path.
    return Record(scan, RecordedRows(scan.Directories), id);
}

std::string HistoryStore::Record(const RecordedScan& scan, const DirectoryRowSource& directories, int64_t* id) {
    return backend_ ? backend_->Record(scan, directories, id) : kNotOpen;
}

std::string HistoryStore::RecordMany(const std::vector<RecordedScan>& scans) {
    return backend_ ? backend_->RecordMany(scans) : kNotOpen;
}

std::string HistoryStore::ListScans(std::vector<ScanSummary>& scans, const std::optional<std::string>& base) {
    scans.clear();
    return backend_ ? backend_->ListScans(scans, base) : kNotOpen;
}

std::string HistoryStore::PreviousScan(const std::string& base, const std::string& host, const std::string& counting,
                                       int64_t time, int64_t excludeId, std::optional<ScanSummary>& found) {
    found.reset();
    return backend_ ? backend_->PreviousScan(base, host, counting, time, excludeId, found) : kNotOpen;
}

std::string HistoryStore::LoadScan(int64_t id, RecordedScan& scan) {
    scan = {};
    return backend_ ? backend_->LoadScan(id, scan) : kNotOpen;
}

std::string HistoryStore::Prune(int64_t before, const std::optional<std::string>& base, uint64_t& removed) {
    removed = 0;
    return backend_ ? backend_->Prune(before, base, removed) : kNotOpen;
}

std::string HistoryStore::Name() const { return backend_ ? backend_->Name() : std::string("History"); }

}  // namespace quillory

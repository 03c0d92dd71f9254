// The history in a PostgreSQL database that a fleet of hosts shares: each host
// records its own scans, and any of them reads them all.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "history/history_backend.h"

struct pg_conn;

namespace quillory {

class PostgresHistory : public HistoryBackend {
public:
    ~PostgresHistory() override;

    // Connects (a libpq connection string or URI; passwords from ~/.pgpass,
    // PGPASSFILE or a service file) with a time limit on connecting and on every
    // statement, so that a server that has gone away cannot hold up a cron job, and
    // brings the tables up to date, making them when create is set.
    static std::string Open(const std::string& connection, bool create, std::unique_ptr<HistoryBackend>& opened);

    std::string Record(const RecordedScan& scan, const DirectoryRowSource& directories, int64_t* id) override;
    std::string RecordMany(const std::vector<RecordedScan>& scans) override;
    std::string ListScans(std::vector<ScanSummary>& scans, const std::optional<std::string>& base) override;
    std::string PreviousScan(const std::string& base, const std::string& host, const std::string& counting,
                             int64_t time, int64_t excludeId, std::optional<ScanSummary>& found) override;
    std::string LoadScan(int64_t id, RecordedScan& scan) override;
    std::string Prune(int64_t before, const std::optional<std::string>& base, uint64_t& removed) override;
    std::string Name() const override { return name_; }

private:
    using ScanRows = std::pair<const RecordedScan*, const DirectoryRowSource*>;
    std::string Failure(const std::string& what) const;
    std::string Connect(const std::string& connection);
    std::string BringSchemaUpToDate(bool create);
    std::string WriteScans(const std::vector<ScanRows>& scans, std::vector<int64_t>& ids);

    pg_conn* conn_ = nullptr;
    std::string name_ = "History database";
};

// Whether a connection string or URI carries a password; one that libpq cannot
// parse is taken to, since nothing can tell.
bool ConnectionHoldsPassword(const std::string& connection);
// What the store hands libpq for connection: its limits and checks, then the
// connection string, which overrides them.
std::vector<std::pair<std::string, std::string>> ConnectionSettings(const std::string& connection);
// Why libpq cannot parse a connection string or URI, or "".
std::string ConnectionProblem(const std::string& connection);

}  // namespace quillory

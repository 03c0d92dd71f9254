// Recorded scans made up for the history tests.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "history/history_records.h"
#include "history/history_store.h"

namespace quillory::testing {

// A scan of base at time with count directories "d0".."d<count-1>" (d<i> of i files
// and i * 1000 bytes) and large files "d<i>/big" of 100 MB + i bytes, every step-th.
RecordedScan MadeScan(const std::string& base, int64_t time, int count = 3, int largeStep = 1);

// The first column of the first row of sql on the database at path, as text.
std::string QueryText(const std::string& path, const std::string& sql);

class TempTree;

// The two places a history is kept; the history tests run against both.
enum class StoreKind { Sqlite, Postgres };
std::string StoreKindName(const ::testing::TestParamInfo<StoreKind>& info);

// A history of its own for one test: a file in a temporary folder, or a new
// database on the private server that tests/support/pg_cluster.sh runs.
class FreshHistory {
public:
    explicit FreshHistory(StoreKind kind);
    ~FreshHistory();
    StoreKind Kind() const { return kind_; }
    // The file's path or the connection string.
    const std::string& Location() const { return location_; }
    std::string Open(HistoryStore& store, HistoryStore::OpenMode mode = HistoryStore::OpenMode::CreateIfMissing) const;
    // The first column of the first row of sql, as text.
    std::string Query(const std::string& sql) const;
    // "History file PATH" or "History database NAME on HOST".
    std::string Name() const;

private:
    StoreKind kind_;
    std::unique_ptr<TempTree> tree_;
    std::string location_, database_;
};

// A connection string for database on the test server, as role (empty: the superuser).
std::string TestServerConnection(const std::string& database, const std::string& role = "");
// Runs sql (one statement, values as $1, $2...) on the test server's database as the
// superuser; returns the first column of the first row, "<no row>", or the error.
std::string ServerQuery(const std::string& database, const std::string& sql, const std::vector<std::string>& values = {});

}  // namespace quillory::testing

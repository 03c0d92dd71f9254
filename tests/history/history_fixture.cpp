/*
 * Shared helpers for the history tests. MadeScan builds synthetic scans with predictable figures.
 * QueryText and ServerQuery read the first value of a query from a SQLite file or a PostgreSQL
 * server. FreshHistory gives each test an empty store: a file in a temporary tree, or a new
 * database on the server whose folder QUILLORY_TEST_PGHOST names. Its destructor drops that
 * database again.
 */
#include "history/history_fixture.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>

#include "support/temp_tree.h"

namespace quillory::testing {

// Directory d<i> holds i files of i*1000 bytes and i*4096 allocated, and the summary sums them, so
// a count of 3 gives 3 files and 3000 bytes. Every largeStep-th directory gets a large file of
// 100000000+i bytes, modified a minute before the scan, and a single owner, root, owns all files.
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
    // Opening with SQLITE_OPEN_CREATE makes an empty file when none exists. A NULL value in the
    // first column also gives "<no row>".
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

std::string StoreKindName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

namespace {

std::string ServerFolder() {
    // The variable names the test server's host or socket folder, and an empty string means there
    // is no server.
    const char* host = std::getenv("QUILLORY_TEST_PGHOST");
    return host ? host : "";
}

// A value in a connection string, quoted the libpq way.
std::string Quoted(const std::string& value) {
    // Backslashes and single quotes get a backslash before them inside single quotes, so O'x
    // becomes 'O\'x'.
    std::string quoted = "'";
    for (char c : value) {
        if (c == '\\' || c == '\'') quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

}  // namespace

std::string TestServerConnection(const std::string& database, const std::string& role) {
    return "host=" + Quoted(ServerFolder()) + " user=" + Quoted(role.empty() ? "postgres" : role) +
           " dbname=" + Quoted(database);
}

std::string ServerQuery(const std::string& database, const std::string& sql, const std::vector<std::string>& values) {
    // Each call opens its own connection and closes it before returning. Values go to the server
    // as text parameters $1, $2 and so on, so they are never spliced into the SQL.
    PGconn* conn = PQconnectdb(TestServerConnection(database).c_str());
    std::string text;
    if (PQstatus(conn) != CONNECTION_OK) {
        text = std::string("<cannot connect: ") + PQerrorMessage(conn) + ">";
    } else {
        std::vector<const char*> params;
        for (const std::string& value : values) params.push_back(value.c_str());
        PGresult* result = PQexecParams(conn, sql.c_str(), static_cast<int>(params.size()), nullptr, params.data(),
                                        nullptr, nullptr, 0);
        ExecStatusType status = PQresultStatus(result);
        // The first column of the first row is returned. A query with no rows or a command gives
        // "<no row>", and a failure gives the error text in angle brackets.
        if (status == PGRES_TUPLES_OK && PQntuples(result) > 0) text = PQgetvalue(result, 0, 0);
        else if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) text = "<no row>";
        else text = std::string("<error: ") + PQresultErrorMessage(result) + ">";
        PQclear(result);
    }
    PQfinish(conn);
    return text;
}

FreshHistory::FreshHistory(StoreKind kind) : kind_(kind) {
    if (kind == StoreKind::Sqlite) {
        tree_ = std::make_unique<TempTree>();
        location_ = tree_->Path("history.sqlite");
        return;
    }
    if (ServerFolder().empty()) {
        ADD_FAILURE() << "no test server: run this test through tests/support/pg_cluster.sh (ctest does)";
        return;
    }
    // The process id and an atomic counter keep database names apart across parallel test
    // processes and across several fixtures in one process.
    static std::atomic<int> made{0};
    database_ = "history_" + std::to_string(getpid()) + "_" + std::to_string(++made);
    // The name goes through format('%I'): never spliced into the statement by hand.
    const std::string create = ServerQuery("postgres", "SELECT format('CREATE DATABASE %I', $1::text)", {database_});
    // The server builds the quoted CREATE statement first, and this runs it. A command returns no
    // rows, so success reads "<no row>".
    const std::string made_ = ServerQuery("postgres", create);
    EXPECT_EQ(made_, "<no row>") << create;
    location_ = TestServerConnection(database_);
}

FreshHistory::~FreshHistory() {
    if (database_.empty()) return;
    // FORCE ends connections still open to the database, which would otherwise block the drop.
    const std::string drop = ServerQuery("postgres", "SELECT format('DROP DATABASE IF EXISTS %I WITH (FORCE)', $1::text)",
                                         {database_});
    ServerQuery("postgres", drop);
}

std::string FreshHistory::Open(HistoryStore& store, HistoryStore::OpenMode mode) const {
    return kind_ == StoreKind::Sqlite ? store.Open(location_, mode) : store.OpenDatabase(location_, mode);
}

std::string FreshHistory::Query(const std::string& sql) const {
    return kind_ == StoreKind::Sqlite ? QueryText(location_, sql) : ServerQuery(database_, sql);
}

std::string FreshHistory::Name() const {
    // This is the text the growth report shows on its "History" line.
    return kind_ == StoreKind::Sqlite ? "History file " + location_
                                      : "History database " + database_ + " on " + ServerFolder();
}

}  // namespace quillory::testing

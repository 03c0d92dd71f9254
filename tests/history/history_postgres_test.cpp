// What only the PostgreSQL store has: a database shared with other programs and
// roles, connection strings, many hosts at once and a server that goes away.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "history/history_fixture.h"
#include "history/history_store.h"
#include "history/postgres_history.h"
#include "scan/history_access.h"

namespace quillory {
namespace {

using testing::FreshHistory;
using testing::MadeScan;
using testing::ServerQuery;
using testing::StoreKind;
using testing::TestServerConnection;

std::string DatabaseOf(const FreshHistory& history) { return history.Query("SELECT current_database()"); }

// format('%I') quotes the names: nothing is spliced by hand.
std::string Statement(const std::string& database, const std::string& pattern, const std::vector<std::string>& names) {
    return ServerQuery(database, "SELECT format('" + pattern + "'" + std::string(names.size() > 1 ? ", $1::text, $2::text" : ", $1::text") + ")", names);
}

TEST(HistoryPostgres, RefusesAnotherProgramsTables) {
    FreshHistory history(StoreKind::Postgres);
    ASSERT_EQ(history.Query("CREATE TABLE scan(id int)"), "<no row>");
    HistoryStore store;
    EXPECT_EQ(history.Open(store), history.Name() + " holds another program's tables, not a Quillory history.");
    EXPECT_EQ(history.Query("SELECT to_regclass('quillory_schema') IS NULL"), "t");
}

TEST(HistoryPostgres, UpgradesAVersionOneDatabaseKeepingItsScans) {
    FreshHistory history(StoreKind::Postgres);
    // The first layout, as the first release made it.
    for (const char* sql : {
             "CREATE TABLE quillory_schema(version integer NOT NULL)",
             "INSERT INTO quillory_schema VALUES(1)",
             "CREATE TABLE scan(id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, base bytea NOT NULL,"
             " host bytea NOT NULL, time bigint NOT NULL, files bigint NOT NULL, size bigint NOT NULL,"
             " allocated bigint NOT NULL, threshold bigint NOT NULL)",
             "CREATE TABLE directory(scan bigint NOT NULL, position bigint NOT NULL, parent bigint, name bytea NOT NULL,"
             " files bigint NOT NULL, size bigint NOT NULL, allocated bigint NOT NULL, PRIMARY KEY(scan, position))",
             "CREATE TABLE large_file(scan bigint NOT NULL, position bigint NOT NULL, path bytea NOT NULL,"
             " size bigint NOT NULL, owner bytea NOT NULL, modified bigint NOT NULL, PRIMARY KEY(scan, position))",
             "CREATE TABLE owner(scan bigint NOT NULL, position bigint NOT NULL, owner bytea NOT NULL,"
             " files bigint NOT NULL, size bigint NOT NULL, PRIMARY KEY(scan, position))",
             "INSERT INTO scan(base, host, time, files, size, allocated, threshold)"
             " VALUES('/srv'::bytea, 'vm'::bytea, 1000, 2, 20, 4096, 100000000)",
             "INSERT INTO directory VALUES(1, 1, NULL, ''::bytea, 2, 20, 4096)",
         })
        ASSERT_EQ(history.Query(sql), "<no row>") << sql;
    HistoryStore store;
    ASSERT_EQ(history.Open(store), "");
    RecordedScan loaded;
    ASSERT_EQ(store.LoadScan(1, loaded), "");
    EXPECT_EQ(loaded.Summary.Base, "/srv");
    EXPECT_EQ(loaded.Summary.Size, 20u);
    EXPECT_EQ(loaded.Summary.FsType, "");
    EXPECT_TRUE(loaded.Unreadable.empty());
    EXPECT_EQ(history.Query("SELECT version FROM quillory_schema"), "3");
}

// The role each host records with may only insert and select: the tables are made
// by their owner, and pruning is left to a role that may delete.
TEST(HistoryPostgres, ARoleThatMayOnlyInsertAndSelectRecordsAndReads) {
    FreshHistory history(StoreKind::Postgres);
    const std::string database = DatabaseOf(history);
    const std::string role = "host_" + std::to_string(getpid());
    ASSERT_EQ(ServerQuery("postgres", Statement("postgres", "CREATE ROLE %I LOGIN", {role})), "<no row>");
    HistoryStore store;
    HistoryStore limited;
    const std::string connection = TestServerConnection(database, role);
    // Before the owner has made the tables, the limited role cannot.
    EXPECT_NE(limited.OpenDatabase(connection).find("could not be brought up to date"), std::string::npos);
    ASSERT_EQ(history.Open(store), "");
    // The grants the README gives.
    for (const char* pattern : {"GRANT CONNECT ON DATABASE %I TO %I"})
        ASSERT_EQ(ServerQuery(database, Statement(database, pattern, {database, role})), "<no row>");
    for (const char* pattern : {"GRANT USAGE ON SCHEMA public TO %I", "GRANT SELECT, INSERT ON ALL TABLES IN SCHEMA public TO %I"})
        ASSERT_EQ(ServerQuery(database, Statement(database, pattern, {role})), "<no row>");

    ASSERT_EQ(limited.OpenDatabase(connection), "");
    int64_t id = 0;
    ASSERT_EQ(limited.Record(MadeScan("/srv", 1000, 50), &id), "");
    RecordedScan loaded;
    ASSERT_EQ(limited.LoadScan(id, loaded), "");
    EXPECT_EQ(loaded.Directories.size(), 50u);
    uint64_t removed = 0;
    EXPECT_NE(limited.Prune(2000, std::nullopt, removed).find("permission denied"), std::string::npos);
    std::vector<ScanSummary> scans;
    ASSERT_EQ(store.ListScans(scans), "");
    EXPECT_EQ(scans.size(), 1u);
    limited.Close();
    ServerQuery(database, Statement(database, "REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %I", {role}));
    ServerQuery(database, Statement(database, "REVOKE ALL ON SCHEMA public FROM %I", {role}));
    ServerQuery(database, Statement(database, "REVOKE ALL ON DATABASE %I FROM %I", {database, role}));
    ServerQuery("postgres", Statement("postgres", "DROP ROLE %I", {role}));
}

TEST(HistoryPostgres, NeitherADeadServerNorALockHoldsARunUp) {
    FreshHistory history(StoreKind::Postgres);
    HistoryStore store;
    ASSERT_EQ(history.Open(store), "");
    // A server that is not there fails at once, naming why.
    HistoryStore nowhere;
    const std::string problem = nowhere.OpenDatabase("host=/nonexistent/folder dbname=quillory connect_timeout=2");
    EXPECT_EQ(problem.rfind("History database could not be reached: ", 0), 0u) << problem;
    EXPECT_NE(problem.find("/nonexistent/folder"), std::string::npos);
    EXPECT_FALSE(nowhere.IsOpen());
    // A write that waits on another's lock past the limit given for the connection
    // ends, and leaves nothing of the scan.
    PGconn* holder = PQconnectdb(history.Location().c_str());
    ASSERT_EQ(PQstatus(holder), CONNECTION_OK);
    PQclear(PQexec(holder, "BEGIN"));
    PGresult* locked = PQexec(holder, "LOCK TABLE directory IN ACCESS EXCLUSIVE MODE");
    ASSERT_EQ(PQresultStatus(locked), PGRES_COMMAND_OK);
    PQclear(locked);
    HistoryStore limited;
    ASSERT_EQ(limited.OpenDatabase(history.Location() + " options='-c lock_timeout=300'"), "");
    const auto started = std::chrono::steady_clock::now();
    const std::string blocked = limited.Record(MadeScan("/srv", 1000), nullptr);
    EXPECT_NE(blocked.find("lock timeout"), std::string::npos) << blocked;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    PQclear(PQexec(holder, "ROLLBACK"));
    PQfinish(holder);
    EXPECT_EQ(history.Query("SELECT count(*) FROM scan"), "0");
    ASSERT_EQ(limited.Record(MadeScan("/srv", 1000), nullptr), "");
}

// TLS with the server's certificate and name checked, unless the administrator chose.
TEST(HistoryPostgres, ChecksTheServersCertificateUnlessToldOtherwise) {
    auto sslmode = [](const std::string& connection) {
        std::string mode = "(libpq's)";
        for (const auto& [key, value] : ConnectionSettings(connection))
            if (key == "sslmode") mode = value;
        return mode;
    };
    unsetenv("PGSSLMODE");
    unsetenv("PGSERVICE");
    struct Case {
        const char* connection;
        const char* mode;
    } cases[] = {
        {"host=db.example.org dbname=quillory", "verify-full"},
        {"postgresql://db.example.org/quillory", "verify-full"},
        {"host=db.example.org dbname=quillory sslmode=disable", "(libpq's)"},
        {"postgresql://db.example.org/quillory?sslmode=verify-ca", "(libpq's)"},
        {"service=fleet", "(libpq's)"},
    };
    for (const Case& test : cases) EXPECT_EQ(sslmode(test.connection), test.mode) << test.connection;
    setenv("PGSSLMODE", "require", 1);
    EXPECT_EQ(sslmode("host=db.example.org"), "(libpq's)");
    unsetenv("PGSSLMODE");
    // The connection string comes last, so that what it names overrides the limits.
    EXPECT_EQ(ConnectionSettings("connect_timeout=3").back(), std::make_pair(std::string("dbname"), std::string("connect_timeout=3")));
    // On the test server's Unix socket the default works: no TLS is used there.
    FreshHistory history(StoreKind::Postgres);
    HistoryStore store;
    EXPECT_EQ(history.Open(store), "");
}

// A run over many bases keeps its connection; when the server restarts between
// two of them, the scan that met the cut connection fails and the next connects again.
TEST(HistoryPostgres, ARunKeepsGoingAfterTheServerRestarts) {
    FreshHistory history(StoreKind::Postgres);
    const char* control = std::getenv("QUILLORY_TEST_PGCTL");
    const char* folder = std::getenv("QUILLORY_TEST_PGHOST");
    ASSERT_TRUE(control && folder);
    GeneralOptions general;
    general.HistoryDatabase = history.Location();
    // Large enough to be written at once rather than wait for the next.
    const RecordedScan big = MadeScan("/srv", 1000, 60000, 1000);
    HistorySession session;
    EXPECT_EQ(RecordInHistory(&session, general, big), "");
    ASSERT_EQ(std::system((std::string(control) + " stop " + folder).c_str()), 0);
    ASSERT_EQ(std::system((std::string(control) + " start " + folder).c_str()), 0);
    const std::string cut = RecordInHistory(&session, general, big);
    EXPECT_EQ(cut.rfind(history.Name() + " could not be written: ", 0), 0u) << cut;
    EXPECT_EQ(RecordInHistory(&session, general, big), "");
    EXPECT_EQ(session.Close(), "");
    EXPECT_EQ(history.Query("SELECT count(*) FROM scan"), "2");
}

TEST(HistoryPostgres, KnowsAConnectionThatHoldsAPassword) {
    struct Case {
        const char* connection;
        bool password;
        bool valid;
    } cases[] = {
        {"host=db.example.org dbname=quillory user=scanner sslmode=verify-full", false, true},
        {"host=db dbname=quillory password=secret", true, true},
        {"host=db dbname=quillory password = 'se cret'", true, true},
        {"postgresql://scanner@db.example.org/quillory?sslmode=verify-full", false, true},
        {"postgresql://scanner:secret@db.example.org/quillory", true, true},
        {"postgresql://db/quillory?password=secret", true, true},
        {"service=quillory", false, true},
        {"", false, true},
        {"host=db password='unterminated", true, false},
        {"nonsense=1", true, false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ConnectionHoldsPassword(test.connection), test.password) << test.connection;
        EXPECT_EQ(ConnectionProblem(test.connection).empty(), test.valid) << test.connection;
    }
}

}  // namespace
}  // namespace quillory

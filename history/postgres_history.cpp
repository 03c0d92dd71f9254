/*
 * Keeps the scan history in a PostgreSQL database through libpq, as a HistoryBackend beside the
 * SQLite file. Connect applies connection defaults and time limits, and BringSchemaUpToDate checks
 * or upgrades the tables under an advisory lock; only after both succeed does Open hand the object
 * out. Writes go through WriteScans, which inserts each scan's summary to get its id and then
 * streams every table's rows with binary COPY, all in one transaction. Reads use parameterized
 * queries with binary results. The helpers Result, Parameters, Transaction and CopyIn own libpq
 * results, encode binary values and roll back anything an early return leaves open.
 */
#include "history/postgres_history.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>

#include "history/directory_paths.h"
#include "history/history_schema.h"

namespace quillory {

namespace {

// Type identifiers for bytea and bigint, sent with each binary parameter so that the server reads
// its bytes as that type.
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;

// The tables mirror the SQLite file's, step for step: paths and names are bytea
// (the bytes of the file system), sizes bigint in two's complement, and a scan's
// rows kept under (scan, position) in the order recorded. quillory_schema holds the
// layout's number, and marks the database as a Quillory history.
const char kVersion1[] =
    "CREATE TABLE quillory_schema(version integer NOT NULL);"
    "INSERT INTO quillory_schema VALUES(1);"
    "CREATE TABLE scan(id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, base bytea NOT NULL,"
    " host bytea NOT NULL, time bigint NOT NULL, files bigint NOT NULL, size bigint NOT NULL,"
    " allocated bigint NOT NULL, threshold bigint NOT NULL);"
    "CREATE INDEX scan_by_base ON scan(base, time);"
    "CREATE INDEX scan_by_time ON scan(time);"
    "CREATE TABLE directory(scan bigint NOT NULL, position bigint NOT NULL, parent bigint, name bytea NOT NULL,"
    " files bigint NOT NULL, size bigint NOT NULL, allocated bigint NOT NULL, PRIMARY KEY(scan, position));"
    "CREATE TABLE large_file(scan bigint NOT NULL, position bigint NOT NULL, path bytea NOT NULL,"
    " size bigint NOT NULL, owner bytea NOT NULL, modified bigint NOT NULL, PRIMARY KEY(scan, position));"
    "CREATE TABLE owner(scan bigint NOT NULL, position bigint NOT NULL, owner bytea NOT NULL,"
    " files bigint NOT NULL, size bigint NOT NULL, PRIMARY KEY(scan, position));";

// Adds file system type and device columns to existing scans (empty bytes by default) and creates
// the table of unreadable paths.
const char kVersion2[] =
    "ALTER TABLE scan ADD COLUMN fs_type bytea NOT NULL DEFAULT ''::bytea;"
    "ALTER TABLE scan ADD COLUMN device bytea NOT NULL DEFAULT ''::bytea;"
    "CREATE TABLE unreadable(scan bigint NOT NULL, position bigint NOT NULL, path bytea NOT NULL,"
    " PRIMARY KEY(scan, position));";

// How the scan counted space (see ScanSummary::Counting); scans from before counted
// every name of a file.
const char kVersion3[] = "ALTER TABLE scan ADD COLUMN counting bytea NOT NULL DEFAULT 'links=each'::bytea;";

// Step i brings version i to i + 1, as in the SQLite file.
const char* const kUpgradeSteps[kHistorySchemaVersion] = {kVersion1, kVersion2, kVersion3};

// Held while the tables are made or upgraded, so that hosts starting at once on an
// empty database make them once ("QUIL").
const char kSchemaLock[] = "SELECT pg_advisory_xact_lock(1364543820)";

// Prefix of a query that looks up a table by name in the schemas on the search path; the caller
// appends the name as a quoted literal.
#define kTableNamed                                                                              \
    "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace" \
    " WHERE n.nspname = ANY(current_schemas(false)) AND c.relname = "

// Owns one PGresult and clears it on destruction; a null result reads as having no status.
class Result {
public:
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    // A null result matches no status, so every check on it fails instead of crashing.
    bool Is(ExecStatusType status) const { return result_ && PQresultStatus(result_) == status; }
    bool Rows() const { return Is(PGRES_TUPLES_OK); }
    // Count is meaningful only after Rows() has confirmed a result with rows.
    int Count() const { return PQntuples(result_); }
    bool IsNull(int row, int column) const { return PQgetisnull(result_, row, column); }
    // Binary results: bigint as 8 bytes, most significant first; bytea as its bytes.
    int64_t Integer(int row, int column) const {
        // Reads eight bytes, most significant first: 00 00 00 00 00 00 01 0F gives 271, and eight
        // FF bytes give -1 once cast to signed. Any other length, such as that of a NULL, yields
        // 0.
        const auto* bytes = reinterpret_cast<const unsigned char*>(PQgetvalue(result_, row, column));
        if (!bytes || PQgetlength(result_, row, column) != 8) return 0;
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i) value = value << 8 | bytes[i];
        return static_cast<int64_t>(value);
    }
    // Sizes and counts are stored in bigint as two's complement, so this cast gives back the
    // unsigned value that was written.
    uint64_t Unsigned(int row, int column) const { return static_cast<uint64_t>(Integer(row, column)); }
    // A server is a peer: a column it did not send reads as empty.
    std::string Bytes(int row, int column) const {
        const char* value = PQgetvalue(result_, row, column);
        return value ? std::string(value, static_cast<size_t>(PQgetlength(result_, row, column))) : std::string();
    }
    // Only the text replies of PQexec are read this way, for example "t" for true.
    const char* Text(int row, int column) const {
        const char* value = PQgetvalue(result_, row, column);
        return value ? value : "";
    }
    PGresult* get() const { return result_; }

private:
    PGresult* result_;
};

// Appends the low bytes of value, most significant first: PutInteger(out, 258, 2) appends 01 then
// 02.
void PutInteger(std::string& out, uint64_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift & 0xff));
}

// Values sent apart from the SQL text, in binary; an absent one is NULL.
class Parameters {
public:
    // A bigint is sent as eight bytes in network order, matching what Result::Integer reads back.
    Parameters& Integer(int64_t value) {
        std::string bytes;
        PutInteger(bytes, static_cast<uint64_t>(value), 8);
        return Add(kInt8, std::move(bytes), true);
    }
    Parameters& Bytes(std::string_view value) { return Add(kBytea, std::string(value), true); }
    Parameters& Bytes(const std::string& value) { return Bytes(std::string_view(value)); }
    // An empty optional is sent as SQL NULL, which the queries treat as "any" through $1::bytea IS
    // NULL.
    Parameters& Bytes(const std::optional<std::string>& value) {
        return value ? Bytes(std::string_view(*value)) : Add(kBytea, {}, false);
    }

    // Every parameter and the result use binary format (each format is 1, and so is the last
    // argument), so no value is ever quoted or parsed as text. The data pointers point into
    // values_, which lives as long as this object.
    PGresult* Run(PGconn* conn, const char* sql) const {
        std::vector<const char*> data;
        std::vector<int> lengths, formats(values_.size(), 1);
        for (size_t i = 0; i < values_.size(); ++i) {
            // A null data pointer sends NULL, and libpq then ignores its length.
            data.push_back(present_[i] ? values_[i].data() : nullptr);
            lengths.push_back(static_cast<int>(values_[i].size()));
        }
        return PQexecParams(conn, sql, static_cast<int>(values_.size()), types_.data(), data.data(), lengths.data(),
                            formats.data(), 1);
    }

private:
    // Each parameter adds one entry to all three vectors, so index i always describes $i+1.
    Parameters& Add(Oid type, std::string value, bool present) {
        types_.push_back(type);
        values_.push_back(std::move(value));
        present_.push_back(present);
        return *this;
    }
    std::vector<Oid> types_;
    std::vector<std::string> values_;
    std::vector<bool> present_;
};

// True only when the command completed without returning rows; a null result counts as failure.
bool Execute(PGconn* conn, const char* sql) { return Result(PQexec(conn, sql)).Is(PGRES_COMMAND_OK); }

// Rolls back a transaction left open by an early return; on a broken connection
// the server has already.
class Transaction {
public:
    // begun_ records whether BEGIN succeeded, so ROLLBACK is never sent for a transaction that did
    // not start.
    Transaction(PGconn* conn, const char* begin) : conn_(conn) { begun_ = Execute(conn, begin); }
    ~Transaction() {
        if (begun_) Execute(conn_, "ROLLBACK");
    }
    bool Begun() const { return begun_; }
    bool Commit() {
        // begun_ is cleared before COMMIT is sent, so after a commit the destructor sends no
        // ROLLBACK whether or not the commit worked.
        begun_ = false;
        return Execute(conn_, "COMMIT");
    }

private:
    PGconn* conn_;
    bool begun_ = false;
};

// Rows streamed to one table with COPY in its binary form: no value is ever read
// as text, so no name from the file system needs escaping.
class CopyIn {
public:
    // If the server does not enter COPY mode, ok_ stays false, no data is ever sent, and End
    // reports failure. The buffer starts with the binary COPY signature, a flags word and an empty
    // header extension.
    CopyIn(PGconn* conn, const char* sql) : conn_(conn) {
        ok_ = Result(PQexec(conn, sql)).Is(PGRES_COPY_IN);
        buffer_.assign("PGCOPY\n\377\r\n\0", 11);
        PutInteger(buffer_, 0, 4);  // flags
        PutInteger(buffer_, 0, 4);  // no header extension
    }
    // Each row starts with its field count in two bytes. The buffer is flushed here, between rows,
    // once it reaches kFlushAt, so memory stays near 1 MiB however many rows a scan has.
    void Row(int fields) {
        PutInteger(buffer_, static_cast<uint64_t>(fields), 2);
        if (buffer_.size() >= kFlushAt) Flush();
    }
    void Integer(int64_t value) {
        // Each field is its length in four bytes followed by the value; a bigint has length 8.
        PutInteger(buffer_, 8, 4);
        PutInteger(buffer_, static_cast<uint64_t>(value), 8);
    }
    // A length of -1 in four bytes marks a NULL field.
    void Null() { PutInteger(buffer_, 0xffffffffu, 4); }
    void Bytes(std::string_view bytes) {
        PutInteger(buffer_, bytes.size(), 4);
        buffer_.append(bytes);
    }
    // Ends the rows; false when any of them did not reach the table.
    bool End() {
        if (!ok_) return false;
        // A field count of -1 is the trailer that ends binary COPY data.
        PutInteger(buffer_, 0xffff, 2);
        Flush();
        // A failed flush or end of COPY is recorded here, but the results are still drained below.
        if (!ok_ || PQputCopyEnd(conn_, nullptr) != 1) ok_ = false;
        // Read to the end: the connection takes no other command before.
        for (PGresult* result; (result = PQgetResult(conn_)) != nullptr;) {
            // Any status other than COMMAND_OK, such as an error the server raised on one row,
            // marks the whole COPY as failed.
            if (PQresultStatus(result) != PGRES_COMMAND_OK) ok_ = false;
            PQclear(result);
            if (PQstatus(conn_) == CONNECTION_BAD) break;
        }
        return ok_;
    }

private:
    // 1 MiB.
    static constexpr size_t kFlushAt = 1 << 20;
    void Flush() {
        if (ok_ && !buffer_.empty() && PQputCopyData(conn_, buffer_.data(), static_cast<int>(buffer_.size())) != 1)
            ok_ = false;
        buffer_.clear();
    }
    PGconn* conn_;
    std::string buffer_;
    bool ok_ = false;
};

// Columns are read by position, so the query must select them exactly in SUMMARY_COLUMNS order.
ScanSummary ReadSummary(const Result& rows, int row) {
    ScanSummary summary;
    summary.Id = rows.Integer(row, 0);
    summary.Base = rows.Bytes(row, 1);
    summary.Host = rows.Bytes(row, 2);
    summary.Time = rows.Integer(row, 3);
    summary.Files = rows.Unsigned(row, 4);
    summary.Size = rows.Unsigned(row, 5);
    summary.Allocated = rows.Unsigned(row, 6);
    summary.Threshold = rows.Unsigned(row, 7);
    summary.FsType = rows.Bytes(row, 8);
    summary.Device = rows.Bytes(row, 9);
    summary.Counting = rows.Bytes(row, 10);
    return summary;
}

#define SUMMARY_COLUMNS "id, base, host, time, files, size, allocated, threshold, fs_type, device, counting"

// Strips trailing newlines and spaces and turns inner newlines into spaces, so libpq's messages
// fit on one line: "bad\nthing\n " becomes "bad thing". A null message becomes "".
std::string Trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

}  // namespace

// Parses the string as libpq would and reports whether it sets a non-empty password. A string that
// does not parse is counted as holding one.
bool ConnectionHoldsPassword(const std::string& connection) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
    PQfreemem(error);
    if (!options) return true;
    bool found = false;
    for (PQconninfoOption* option = options; option->keyword; ++option)
        if (std::strcmp(option->keyword, "password") == 0 && option->val && *option->val) found = true;
    PQconninfoFree(options);
    return found;
}

// Returns "" when libpq can parse the string, otherwise its trimmed parse error. A failed parse
// with no error text is reported as out of memory.
std::string ConnectionProblem(const std::string& connection) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
    std::string problem = options ? std::string() : error ? Trimmed(error) : "out of memory";
    PQfreemem(error);
    PQconninfoFree(options);
    return problem;
}

PostgresHistory::~PostgresHistory() { PQfinish(conn_); }

// Messages start with name_, which Connect sets; without a connection, libpq's message is taken to
// be out of memory.
std::string PostgresHistory::Failure(const std::string& what) const {
    return name_ + " " + what + ": " + Trimmed(conn_ ? PQerrorMessage(conn_) : "out of memory");
}

// opened gets the object only after both the connection and the tables are ready. On any failure
// opened stays empty, and the new connection is closed along with the object.
std::string PostgresHistory::Open(const std::string& connection, bool create, std::unique_ptr<HistoryBackend>& opened) {
    opened.reset();
    auto history = std::make_unique<PostgresHistory>();
    std::string error = history->Connect(connection);
    if (error.empty()) error = history->BringSchemaUpToDate(create);
    if (error.empty()) opened = std::move(history);
    return error;
}

// The last entry, dbname, holds the whole connection string. With expand_dbname set, libpq expands
// a connection string or URI found there, and its settings replace the ones listed here; a plain
// name is used only as the database name.
std::vector<std::pair<std::string, std::string>> ConnectionSettings(const std::string& connection) {
    // Ours first, the connection string last: what it names wins. A server that
    // does not answer, or stops answering mid-scan, fails the run within a minute
    // or two instead of holding up the night's other jobs.
    std::vector<std::pair<std::string, std::string>> settings = {
        {"connect_timeout", "15"}, {"keepalives_idle", "30"}, {"keepalives_interval", "10"},
        {"keepalives_count", "3"}, {"tcp_user_timeout", "60000"}, {"application_name", "quillory"}};
    // libpq's own default ("prefer") takes TLS without checking whom it talks to. Unless
    // the connection string, a service file or PGSSLMODE chooses, the server's
    // certificate and name are checked (on a Unix socket no TLS is used at all).
    bool chosen = false;
    // Only a non-empty sslmode or service counts as a choice; a string that does not parse chooses
    // nothing here.
    if (PQconninfoOption* options = PQconninfoParse(connection.c_str(), nullptr)) {
        for (PQconninfoOption* option = options; option->keyword; ++option)
            if ((std::strcmp(option->keyword, "sslmode") == 0 || std::strcmp(option->keyword, "service") == 0) &&
                option->val && *option->val)
                chosen = true;
        PQconninfoFree(options);
    }
    for (const char* variable : {"PGSSLMODE", "PGSERVICE", "PGREQUIRESSL"})
        if (const char* value = std::getenv(variable); value && *value) chosen = true;
    if (!chosen) settings.emplace_back("sslmode", "verify-full");
    settings.emplace_back("dbname", connection);
    return settings;
}

std::string PostgresHistory::Connect(const std::string& connection) {
    const auto given = ConnectionSettings(connection);
    std::vector<const char*> keys, values;
    for (const auto& setting : given) {
        keys.push_back(setting.first.c_str());
        values.push_back(setting.second.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The third argument, expand_dbname, lets the dbname entry carry a whole connection string.
    conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK)
        return "History database could not be reached: " + Trimmed(conn_ ? PQerrorMessage(conn_) : "out of memory");
    // name_ is read from the live connection, so it shows the database and host that libpq
    // actually used, whatever defaults supplied them.
    name_ = std::string("History database ") + PQdb(conn_) + " on " + PQhost(conn_);
    // The server's notices would reach a cron job's mail as they are; what matters
    // comes back as an error of the call that met it.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    // A statement that waits on a lock or a slow server ends rather than hangs;
    // limits the administrator set for the role or database are kept.
    Result limits(PQexec(conn_, "SELECT current_setting('statement_timeout') = '0',"
                                " current_setting('lock_timeout') = '0',"
                                " current_setting('idle_in_transaction_session_timeout') = '0'"));
    // The query returns its booleans as the text "t" or "f", and exactly one row is expected.
    if (!limits.Rows() || limits.Count() != 1) return Failure("could not be used");
    const char* const settings[] = {"SET statement_timeout = '10min'", "SET lock_timeout = '1min'",
                                    "SET idle_in_transaction_session_timeout = '10min'"};
    // A limit is set only where the server reports 0, which means none. For example, if
    // lock_timeout is already 30s, only the other two limits are set.
    for (int i = 0; i < 3; ++i)
        if (std::strcmp(limits.Text(0, i), "t") == 0 && !Execute(conn_, settings[i]))
            return Failure("could not be used");
    return {};
}

// Reads the layout's version without a transaction and returns at once when it is current.
// Otherwise it takes the advisory lock inside a transaction and reads the version again, because
// another host may have upgraded in the meantime. It then runs the missing steps and stamps the
// new version.
std::string PostgresHistory::BringSchemaUpToDate(bool create) {
    auto readVersion = [&](int& version, bool& foreign) {
        // From the catalog itself, not to_regclass(): after the lock, the tables another
        // host has just made must be seen, and the session's caches may not know them yet.
        Result found(PQexec(conn_, "SELECT EXISTS(" kTableNamed "'quillory_schema'), EXISTS(" kTableNamed "'scan')"));
        if (!found.Rows() || found.Count() != 1) return false;
        version = 0;
        // foreign means a scan table exists without quillory_schema, that is, some other program's
        // tables. With neither table, version stays 0 and the database counts as empty.
        foreign = std::strcmp(found.Text(0, 0), "t") != 0 && std::strcmp(found.Text(0, 1), "t") == 0;
        if (std::strcmp(found.Text(0, 0), "t") != 0) return true;
        Result stamp(PQexec(conn_, "SELECT coalesce(max(version), 0) FROM quillory_schema"));
        if (!stamp.Rows() || stamp.Count() != 1) return false;
        // The version arrives as text from PQexec. max() copes with several rows, and an empty
        // table gives 0.
        version = std::atoi(stamp.Text(0, 0));
        return true;
    };
    auto judge = [&](int version, bool foreign) -> std::string {
        if (foreign) return name_ + " holds another program's tables, not a Quillory history.";
        if (version > kHistorySchemaVersion)
            return name_ + " was written by a newer version of Quillory (schema " + std::to_string(version) +
                   "; this version reads up to " + std::to_string(kHistorySchemaVersion) + ").";
        if (version == 0 && !create) return name_ + " holds no Quillory history.";
        return {};
    };
    int version = 0;
    bool foreign = false;
    // A role that may only insert and select never gets past this point.
    if (!readVersion(version, foreign)) return Failure("could not be read");
    if (std::string problem = judge(version, foreign); !problem.empty()) return problem;
    // A current layout needs no lock and no transaction, so the common case costs only the one or
    // two catalog queries above.
    if (version == kHistorySchemaVersion) return {};

    Transaction transaction(conn_, "BEGIN");
    // The lock lasts until the transaction ends, so a second host waits here and then finds the
    // tables already made.
    if (!transaction.Begun() || !Result(PQexec(conn_, kSchemaLock)).Rows()) return Failure("could not be brought up to date");
    if (!readVersion(version, foreign)) return Failure("could not be read");
    if (std::string problem = judge(version, foreign); !problem.empty()) return problem;
    // Step i takes version i to i + 1: from 0 all three steps run, from 1 only kVersion2 and
    // kVersion3 run. kVersion1 inserts a row, so the UPDATE below always has a row to set.
    for (int step = version; step < kHistorySchemaVersion; ++step)
        if (!Execute(conn_, kUpgradeSteps[step])) return Failure("could not be brought up to date");
    // Any failure returns before Commit, and the Transaction destructor then rolls back every
    // step, leaving the old layout in place.
    if (!Result(Parameters().Integer(kHistorySchemaVersion).Run(conn_, "UPDATE quillory_schema SET version = $1"))
             .Is(PGRES_COMMAND_OK) ||
        !transaction.Commit())
        return Failure("could not be brought up to date");
    return {};
}

std::string PostgresHistory::Record(const RecordedScan& scan, const DirectoryRowSource& directories, int64_t* id) {
    std::vector<int64_t> ids;
    std::string problem = WriteScans({{&scan, &directories}}, ids);
    // id is set only when the write succeeded.
    if (problem.empty() && id) *id = ids.front();
    return problem;
}

std::string PostgresHistory::RecordMany(const std::vector<RecordedScan>& scans) {
    // rows is reserved to its final size so that the pointers into it stored in all stay valid; a
    // reallocation while filling it would leave them dangling. An empty list writes nothing and
    // opens no transaction.
    std::vector<RecordedRows> rows;
    rows.reserve(scans.size());
    std::vector<ScanRows> all;
    for (const RecordedScan& scan : scans) {
        rows.emplace_back(scan.Directories);
        all.emplace_back(&scan, &rows.back());
    }
    std::vector<int64_t> ids;
    return all.empty() ? std::string() : WriteScans(all, ids);
}

// All the scans in one transaction: their summaries one by one for their numbers,
// then each table's rows of every scan in one COPY.
std::string PostgresHistory::WriteScans(const std::vector<ScanRows>& scans, std::vector<int64_t>& ids) {
    ids.clear();
    Transaction transaction(conn_, "BEGIN");
    if (!transaction.Begun()) return Failure("could not be written");
    for (const ScanRows& entry : scans) {
        // Each summary is inserted on its own to get its id back, and the row tables below refer
        // to scans by these ids.
        const ScanSummary& summary = entry.first->Summary;
        Result inserted(Parameters()
                            .Bytes(summary.Base)
                            .Bytes(summary.Host)
                            .Integer(summary.Time)
                            .Integer(static_cast<int64_t>(summary.Files))
                            .Integer(static_cast<int64_t>(summary.Size))
                            .Integer(static_cast<int64_t>(summary.Allocated))
                            .Integer(static_cast<int64_t>(summary.Threshold))
                            .Bytes(summary.FsType)
                            .Bytes(summary.Device)
                            .Bytes(summary.Counting)
                            .Run(conn_, "INSERT INTO scan(base, host, time, files, size, allocated, threshold,"
                                        " fs_type, device, counting) VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)"
                                        " RETURNING id"));
        if (!inserted.Rows() || inserted.Count() != 1) return Failure("could not be written");
        ids.push_back(inserted.Integer(0, 0));
    }

    // rows counts every row copied, across all tables and all scans, and is passed to the test
    // hook after each one. A test can therefore stop the write at any row and then find nothing
    // committed.
    const auto& hook = RecordHook;
    uint64_t rows = 0;
    auto written = [&] {
        ++rows;
        if (hook) hook(rows);
    };
    // Positions run on from table to table within a scan, as in the SQLite file.
    std::vector<int64_t> next(scans.size(), 0);
    // any decides whether a table's COPY runs at all: large_file, owner and unreadable are skipped
    // when no scan has rows for them, while the directory COPY always runs.
    bool any = false;
    {
        CopyIn copy(conn_, "COPY directory(scan, position, parent, name, files, size, allocated) FROM STDIN"
                           " (FORMAT binary)");
        for (size_t s = 0; s < scans.size(); ++s) {
            const DirectoryRowSource& directories = *scans[s].second;
            for (size_t i = 0; i < directories.RowCount(); ++i) {
                std::string_view name;
                const RecordedDirectories::Row directory = directories.RowAt(i, name);
                copy.Row(7);
                copy.Integer(ids[s]);
                // Directory positions start at 1. A Parent of 0 is written as NULL, and any other
                // value is written as it stands.
                copy.Integer(++next[s]);
                if (directory.Parent != 0) copy.Integer(directory.Parent); else copy.Null();
                copy.Bytes(name);
                copy.Integer(static_cast<int64_t>(directory.Files));
                copy.Integer(static_cast<int64_t>(directory.Size));
                copy.Integer(static_cast<int64_t>(directory.Allocated));
                written();
            }
        }
        // End finishes the COPY and reads its result. On failure, returning rolls back the
        // transaction, so none of the summaries inserted above are kept either.
        if (!copy.End()) return Failure("could not be written");
    }
    for (const ScanRows& entry : scans)
        for (const RecordedLargeFile& file : entry.first->LargeFiles) any |= file.Size >= entry.first->Summary.Threshold;
    if (any) {
        CopyIn copy(conn_, "COPY large_file(scan, position, path, size, owner, modified) FROM STDIN (FORMAT binary)");
        for (size_t s = 0; s < scans.size(); ++s)
            for (const RecordedLargeFile& file : scans[s].first->LargeFiles) {
                if (file.Size < scans[s].first->Summary.Threshold) continue;
                copy.Row(6);
                copy.Integer(ids[s]);
                copy.Integer(next[s]++);
                copy.Bytes(file.Path);
                copy.Integer(static_cast<int64_t>(file.Size));
                copy.Bytes(file.Owner);
                copy.Integer(file.Modified);
                written();
            }
        if (!copy.End()) return Failure("could not be written");
    }
    any = false;
    for (const ScanRows& entry : scans) any |= !entry.first->Owners.empty();
    if (any) {
        CopyIn copy(conn_, "COPY owner(scan, position, owner, files, size) FROM STDIN (FORMAT binary)");
        for (size_t s = 0; s < scans.size(); ++s)
            for (const RecordedOwner& owner : scans[s].first->Owners) {
                copy.Row(5);
                copy.Integer(ids[s]);
                copy.Integer(next[s]++);
                copy.Bytes(owner.Owner);
                copy.Integer(static_cast<int64_t>(owner.Files));
                copy.Integer(static_cast<int64_t>(owner.Size));
                written();
            }
        if (!copy.End()) return Failure("could not be written");
    }
    any = false;
    for (const ScanRows& entry : scans) any |= !entry.first->Unreadable.empty();
    if (any) {
        CopyIn copy(conn_, "COPY unreadable(scan, position, path) FROM STDIN (FORMAT binary)");
        for (size_t s = 0; s < scans.size(); ++s)
            for (const std::string& path : scans[s].first->Unreadable) {
                copy.Row(3);
                copy.Integer(ids[s]);
                copy.Integer(next[s]++);
                copy.Bytes(path);
                written();
            }
        if (!copy.End()) return Failure("could not be written");
    }
    // Until this commit, any failure rolls back the summaries and rows of every scan together.
    if (!transaction.Commit()) return Failure("could not be written");
    return {};
}

std::string PostgresHistory::ListScans(std::vector<ScanSummary>& scans, const std::optional<std::string>& base) {
    // A NULL $1 lists every scan; scans with the same time come out in id order.
    Result rows(Parameters().Bytes(base).Run(
        conn_, "SELECT " SUMMARY_COLUMNS " FROM scan WHERE $1::bytea IS NULL OR base = $1 ORDER BY time, id"));
    if (!rows.Rows()) return Failure("could not be read");
    for (int i = 0; i < rows.Count(); ++i) scans.push_back(ReadSummary(rows, i));
    return {};
}

std::string PostgresHistory::PreviousScan(const std::string& base, const std::string& host, const std::string& counting,
                                          int64_t time, int64_t excludeId, std::optional<ScanSummary>& found) {
    // An empty host is sent as NULL, which matches any host. Among scans with the same time, the
    // one with the higher id wins.
    Result rows(Parameters()
                    .Bytes(base)
                    .Integer(time)
                    .Integer(excludeId)
                    .Bytes(host.empty() ? std::nullopt : std::optional<std::string>(host))
                    .Bytes(counting)
                    .Run(conn_, "SELECT " SUMMARY_COLUMNS " FROM scan WHERE base = $1 AND time <= $2 AND id <> $3"
                                " AND ($4::bytea IS NULL OR host = $4) AND counting = $5"
                                " ORDER BY time DESC, id DESC LIMIT 1"));
    if (!rows.Rows()) return Failure("could not be read");
    // Finding no row leaves found empty, as HistoryStore already reset it, and is not an error.
    if (rows.Count() == 1) found = ReadSummary(rows, 0);
    return {};
}

std::string PostgresHistory::LoadScan(int64_t id, RecordedScan& scan) {
    // One snapshot: a prune by another host cannot take rows halfway.
    Transaction transaction(conn_, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    if (!transaction.Begun()) return Failure("could not be read");
    Result summary(Parameters().Integer(id).Run(conn_, "SELECT " SUMMARY_COLUMNS " FROM scan WHERE id = $1"));
    if (!summary.Rows()) return Failure("could not be read");
    // A missing scan is reported as a message naming the id rather than as a database failure.
    if (summary.Count() == 0) return name_ + " has no scan " + std::to_string(id) + ".";
    scan.Summary = ReadSummary(summary, 0);

    Result directories(Parameters().Integer(id).Run(
        conn_, "SELECT position, parent, name, files, size, allocated FROM directory WHERE scan = $1 ORDER BY position"));
    if (!directories.Rows()) return Failure("could not be read");
    std::vector<LoadedDirectoryName> names;
    std::vector<RecordedDirectory> loaded;
    // Both vectors are filled in the same order, so index i in each refers to the same directory.
    names.reserve(static_cast<size_t>(directories.Count()));
    loaded.reserve(static_cast<size_t>(directories.Count()));
    for (int i = 0; i < directories.Count(); ++i) {
        std::optional<int64_t> parent;
        // A NULL parent is passed on as an empty optional. A false return from JoinDirectoryPaths
        // is reported as damage.
        if (!directories.IsNull(i, 1)) parent = directories.Integer(i, 1);
        names.push_back({directories.Integer(i, 0), parent, directories.Bytes(i, 2)});
        // Path is left empty here and filled from paths, which is indexed like names.
        loaded.push_back({{}, directories.Unsigned(i, 3), directories.Unsigned(i, 4), directories.Unsigned(i, 5)});
    }
    std::vector<std::string> paths;
    if (!JoinDirectoryPaths(names, paths))
        return name_ + " is damaged: scan " + std::to_string(id) + " has directories without parents.";
    for (size_t i = 0; i < paths.size(); ++i) loaded[i].Path = std::move(paths[i]);
    scan.Directories = RecordedDirectories::FromPaths(loaded);

    Result files(Parameters().Integer(id).Run(
        conn_, "SELECT path, size, owner, modified FROM large_file WHERE scan = $1 ORDER BY position"));
    Result owners(Parameters().Integer(id).Run(conn_, "SELECT owner, files, size FROM owner WHERE scan = $1 ORDER BY position"));
    Result unreadable(Parameters().Integer(id).Run(conn_, "SELECT path FROM unreadable WHERE scan = $1 ORDER BY position"));
    // All three queries run before any of them is checked, and each Result frees itself on return
    // either way.
    if (!files.Rows() || !owners.Rows() || !unreadable.Rows()) return Failure("could not be read");
    for (int i = 0; i < files.Count(); ++i)
        scan.LargeFiles.push_back({files.Bytes(i, 0), files.Unsigned(i, 1), files.Bytes(i, 2), files.Integer(i, 3)});
    for (int i = 0; i < owners.Count(); ++i)
        scan.Owners.push_back({owners.Bytes(i, 0), owners.Unsigned(i, 1), owners.Unsigned(i, 2)});
    for (int i = 0; i < unreadable.Count(); ++i) scan.Unreadable.push_back(unreadable.Bytes(i, 0));
    // Commit ends the read-only snapshot; if it fails, the call reports failure even though every
    // row was read.
    if (!transaction.Commit()) return Failure("could not be read");
    return {};
}

std::string PostgresHistory::Prune(int64_t before, const std::optional<std::string>& base, uint64_t& removed) {
    Transaction transaction(conn_, "BEGIN");
    if (!transaction.Begun()) return Failure("could not be written");
    // The child tables go first, because their subqueries find the scans to remove through the
    // scan rows, which the last statement deletes.
    static const char* const kDeletes[] = {
        "DELETE FROM directory WHERE scan IN (SELECT id FROM scan WHERE time < $1 AND ($2::bytea IS NULL OR base = $2))",
        "DELETE FROM large_file WHERE scan IN (SELECT id FROM scan WHERE time < $1 AND ($2::bytea IS NULL OR base = $2))",
        "DELETE FROM owner WHERE scan IN (SELECT id FROM scan WHERE time < $1 AND ($2::bytea IS NULL OR base = $2))",
        "DELETE FROM unreadable WHERE scan IN (SELECT id FROM scan WHERE time < $1 AND ($2::bytea IS NULL OR base = $2))",
        "DELETE FROM scan WHERE time < $1 AND ($2::bytea IS NULL OR base = $2)",
    };
    for (const char* sql : kDeletes) {
        Result deleted(Parameters().Integer(before).Bytes(base).Run(conn_, sql));
        if (!deleted.Is(PGRES_COMMAND_OK)) return Failure("could not be written");
        // Each statement overwrites removed, so it ends with the count of scan rows deleted;
        // PQcmdTuples gives that count as text.
        removed = std::strtoull(PQcmdTuples(deleted.get()), nullptr, 10);
    }
    if (!transaction.Commit()) return Failure("could not be written");
    return {};
}

}  // namespace quillory

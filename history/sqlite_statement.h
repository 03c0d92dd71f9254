// A prepared SQLite statement owned for its scope, with the few bindings the history
// uses. Values are always bound, never written into the SQL text.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace quillory {

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK)
            statement_ = nullptr;
    }
    ~SqliteStatement() { sqlite3_finalize(statement_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool Ready() const { return statement_ != nullptr; }

    // Sizes above INT64_MAX are stored as their two's complement and read back whole.
    void Bind(int index, uint64_t value) { Bind(index, static_cast<int64_t>(value)); }
    void Bind(int index, int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    // Paths and names are stored as the bytes they are (a file name need not be UTF-8).
    // An empty one is an empty blob, not NULL, wherever its bytes would be.
    void Bind(int index, std::string_view bytes) {
        sqlite3_bind_blob(statement_, index, bytes.data() ? bytes.data() : "", static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
    }

    void BindNull(int index) { sqlite3_bind_null(statement_, index); }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return statement_ ? sqlite3_step(statement_) : SQLITE_ERROR; }
    // Runs a statement that returns no rows and readies it for the next ones.
    bool Run() {
        int result = Step();
        sqlite3_reset(statement_);
        return result == SQLITE_DONE;
    }

    bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }
    uint64_t Unsigned(int column) const { return static_cast<uint64_t>(Integer(column)); }
    std::string Bytes(int column) const {
        const void* data = sqlite3_column_blob(statement_, column);
        int size = sqlite3_column_bytes(statement_, column);
        return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
    }

private:
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace quillory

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
    // Repeated: run for many rows (the inserts of a scan), which SQLite then keeps
    // out of its short-lived lookaside memory.
    enum class Use { Once, Repeated };

    SqliteStatement(sqlite3* db, const char* sql, Use use = Use::Once) {
        const unsigned flags = use == Use::Repeated ? SQLITE_PREPARE_PERSISTENT : 0;
        if (sqlite3_prepare_v3(db, sql, -1, flags, &statement_, nullptr) != SQLITE_OK) statement_ = nullptr;
    }
    ~SqliteStatement() { sqlite3_finalize(statement_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool Ready() const { return statement_ != nullptr; }

    // A binding that fails (a value too big, no memory) fails the next Step: the row
    // is never written with a value missing.
    // Sizes above INT64_MAX are stored as their two's complement and read back whole.
    void Bind(int index, uint64_t value) { Bind(index, static_cast<int64_t>(value)); }
    void Bind(int index, int64_t value) { Note(sqlite3_bind_int64(statement_, index, value)); }
    // Paths and names are stored as the bytes they are (a file name need not be UTF-8).
    // An empty one is an empty blob, not NULL, wherever its bytes would be.
    void Bind(int index, std::string_view bytes) {
        if (bytes.size() > static_cast<size_t>(INT32_MAX)) return Note(SQLITE_TOOBIG);
        Note(sqlite3_bind_blob(statement_, index, bytes.data() ? bytes.data() : "", static_cast<int>(bytes.size()),
                               SQLITE_TRANSIENT));
    }

    void BindNull(int index) { Note(sqlite3_bind_null(statement_, index)); }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() {
        if (!statement_) return SQLITE_ERROR;
        return bindError_ != SQLITE_OK ? bindError_ : sqlite3_step(statement_);
    }
    // Runs a statement that returns no rows and readies it for the next ones.
    bool Run() {
        int result = Step();
        sqlite3_reset(statement_);
        bindError_ = SQLITE_OK;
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
    void Note(int result) {
        if (result != SQLITE_OK && bindError_ == SQLITE_OK) bindError_ = result;
    }

    sqlite3_stmt* statement_ = nullptr;
    int bindError_ = SQLITE_OK;
};

}  // namespace quillory

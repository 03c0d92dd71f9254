// A prepared statement refuses to run with a value that could not be bound, and
// takes the next row's values afresh.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "history/sqlite_statement.h"

namespace quillory {
namespace {

TEST(SqliteStatement, AFailedBindingFailsTheRowAndNotTheNext) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(a INTEGER NOT NULL, b INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        SqliteStatement insert(db, "INSERT INTO t VALUES(?, ?)", SqliteStatement::Use::Repeated);
        ASSERT_TRUE(insert.Ready());
        insert.Bind(1, int64_t{1});
        insert.Bind(3, int64_t{2});  // no third parameter
        EXPECT_FALSE(insert.Run());
        insert.Bind(1, int64_t{3});
        insert.Bind(2, int64_t{4});
        EXPECT_TRUE(insert.Run());
    }
    {
        SqliteStatement rows(db, "SELECT a, b FROM t");
        ASSERT_EQ(rows.Step(), SQLITE_ROW);
        EXPECT_EQ(rows.Integer(0), 3);
        EXPECT_EQ(rows.Integer(1), 4);
        EXPECT_EQ(rows.Step(), SQLITE_DONE);
    }
    sqlite3_close(db);
}

}  // namespace
}  // namespace quillory

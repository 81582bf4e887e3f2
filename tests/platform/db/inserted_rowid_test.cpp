// The key of the row just inserted, as SQLite's own last_insert_rowid() reports it.
#include "platform/db/inserted_rowid.h"
#include "platform/db/prepared_statement.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using namespace platform::db;

TEST(DbInsertedRowid, IsTheKeyOfTheLastRowInsertedThroughTheConnection) {
  testing_support::TempDir dir;
  const auto file = db_test::makeDatabase(dir / "own.mdb", "CREATE TABLE t(k INTEGER PRIMARY KEY, name TEXT); INSERT INTO t VALUES (41, 'a');");
  Connection connection(QString::fromStdString(file.string()));
  EXPECT_EQ(lastInsertRowid(connection), 0);  // rows written by others do not count
  PreparedStatement insert(connection, "INSERT INTO t (name) VALUES (?)");
  insert.execute({"b"});
  EXPECT_EQ(lastInsertRowid(connection), 42);
  connection.execute("UPDATE t SET name = 'c' WHERE k = 41");  // not an insert: the key stays
  EXPECT_EQ(lastInsertRowid(connection), 42);
  EXPECT_EQ(db_test::query(file, "SELECT k FROM t WHERE name = 'b'"), "42");
}

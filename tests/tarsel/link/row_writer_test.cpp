// The row writer stores values as Jet and other tools read them: True as -1, texts as UTF-8.
#include "tarsel/link/row_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The first row of a query, read with plain SQLite, cells joined by "|".
std::string firstRow(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  std::string row;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    for (int i = 0; i < sqlite3_column_count(st); ++i)
      row += (i ? "|" : "") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return row;
}

TEST(RowWriter, StoresTrueAsMinusOneAndTextAsUtf8) {
  testing_support::TempDir dir;
  const auto file = dir / "own.mdb";
  {
    auto db = platform::db::Connection::create(file);
    db.execute("CREATE TABLE marks (name TEXT, done BIT, weight DOUBLE)");
    tarsel::link::RowWriter writer(db, "MARKS", {"name", "done", "weight"});
    writer.add({QStringLiteral("К1"), true, 2.5});
    writer.add({QVariant(), false, QVariant()});
    EXPECT_THROW(writer.add({QStringLiteral("too few")}), platform::db::DbError);
    EXPECT_THROW(tarsel::link::RowWriter(db, "absent", {"name"}), platform::db::DbError);
  }
  EXPECT_EQ(firstRow(file, "SELECT name, done, weight, hex(name) FROM marks WHERE rowid = 1"), "К1|-1|2.5|D09A31");
  EXPECT_EQ(firstRow(file, "SELECT quote(name), done, quote(weight), (SELECT count(*) FROM marks) FROM marks WHERE rowid = 2"),
            "NULL|0|NULL|2");
}

}  // namespace

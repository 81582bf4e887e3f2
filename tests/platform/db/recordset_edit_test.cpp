// Recordsets, write side: edit, append and delete by rowid, events, and refusals.
#include "platform/db/db.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using namespace platform::db;
using db_test::query;
using testing_support::TempDir;

namespace {

class DbRecordsetEdit : public ::testing::Test {
 protected:
  DbRecordsetEdit()
      : file_(db_test::makeDatabase(dir_ / "vorek.mdb", R"sql(
          CREATE TABLE allm(id INTEGER PRIMARY KEY, name TEXT, qty INTEGER DEFAULT 7,
                            flag BIT DEFAULT 0);
          INSERT INTO allm(name, qty) VALUES ('a', 1), ('b', 2), ('c', 3);
          CREATE TABLE categs(KEYY TEXT, ROLE TEXT);
          INSERT INTO categs VALUES ('a', 'beam');
          CREATE TABLE pairs(k TEXT PRIMARY KEY, v TEXT) WITHOUT ROWID;
          CREATE VIEW big AS SELECT * FROM allm WHERE qty > 1;
        )sql")),
        connection_(QString::fromStdString(file_.string())) {}

  std::string rows() { return query(file_, "SELECT id, name, qty, flag FROM allm ORDER BY id"); }

  TempDir dir_;
  std::filesystem::path file_;
  Connection connection_;
};

TEST_F(DbRecordsetEdit, PostWritesOnlyChangedFieldsByRowid) {
  Recordset rs(connection_, "SELECT name AS Caption, qty FROM allm ORDER BY id", {},
               LockType::Optimistic);
  rs.moveNext();
  db_test::runScript(file_, "UPDATE allm SET qty = 20 WHERE id = 2");  // someone else
  rs.setValue("CAPTION", "B2");
  EXPECT_TRUE(rs.editing());
  EXPECT_EQ(rs.value("caption").toString(), "B2");
  rs.post();
  EXPECT_FALSE(rs.editing());
  EXPECT_EQ(rows(), "1|a|1|0\n2|B2|20|0\n3|c|3|0");  // the other change is kept
  EXPECT_EQ(rs.value("qty").toInt(), 20);              // and read back

  rs.setValue("qty", "5");  // affinity makes it a number; the row is read back
  rs.moveNext();            // moving saves, as in a data-aware cursor
  EXPECT_EQ(rows(), "1|a|1|0\n2|B2|5|0\n3|c|3|0");
  rs.movePrevious();
  EXPECT_EQ(rs.value("qty").typeId(), QMetaType::LongLong);

  rs.setValue("qty", 99);
  rs.cancel();
  EXPECT_EQ(rs.value("qty").toInt(), 5);
  EXPECT_EQ(rows(), "1|a|1|0\n2|B2|5|0\n3|c|3|0");
}

// Views read rows while a post may be waiting for another program's lock: such a read must
// neither post the pending edit nor move the cursor the edit is on.
TEST_F(DbRecordsetEdit, ReadingARowForAViewNeitherPostsNorMoves) {
  Recordset rs(connection_, "SELECT name, qty FROM allm ORDER BY id", {}, LockType::Optimistic);
  rs.setPosition(1);
  rs.setValue("qty", 20);
  EXPECT_EQ(rs.valueAt(0, 1).toInt(), 1);
  EXPECT_EQ(rs.valueAt(1, 1).toInt(), 20);  // the row being edited, as edited
  EXPECT_EQ(rs.valueAt(2, 0).toString(), "c");
  EXPECT_FALSE(rs.valueAt(3, 0).isValid());
  EXPECT_TRUE(rs.editing());
  EXPECT_EQ(rs.position(), 1);
  EXPECT_EQ(rows(), "1|a|1|0\n2|b|2|0\n3|c|3|0");
  rs.post();
  EXPECT_EQ(rows(), "1|a|1|0\n2|b|20|0\n3|c|3|0");
}

TEST_F(DbRecordsetEdit, AppendKeepsDefaultsAndStoresTheRowid) {
  Recordset rs(connection_, "SELECT * FROM allm", {}, LockType::Optimistic);
  rs.addNew();
  EXPECT_EQ(rs.position(), 3);
  rs.setValue("name", "d");
  rs.setValue("flag", true);
  rs.post();
  EXPECT_EQ(rows(), "1|a|1|0\n2|b|2|0\n3|c|3|0\n4|d|7|-1");
  EXPECT_EQ(rs.recordCount(), 4);
  EXPECT_EQ(rs.position(), 3);
  EXPECT_EQ(rs.value("id").toInt(), 4);  // the new key, read back
  EXPECT_EQ(rs.value("qty").toInt(), 7);

  rs.setValue("qty", 8);  // the stored rowid addresses the new row
  rs.post();
  EXPECT_EQ(query(file_, "SELECT qty FROM allm WHERE id = 4"), "8");

  rs.addNew();
  rs.post();  // nothing set: every column takes its default
  EXPECT_EQ(query(file_, "SELECT id, name, qty FROM allm WHERE id = 5"), "5|NULL|7");

  rs.moveFirst();
  rs.addNew();
  rs.setValue("name", "dropped");
  rs.cancel();
  EXPECT_EQ(rs.value("id").toInt(), 1);  // back where it was
  EXPECT_EQ(query(file_, "SELECT count(*) FROM allm"), "5");
}

TEST_F(DbRecordsetEdit, DeleteRemovesTheRowAndMovesOn) {
  Recordset rs(connection_, "SELECT * FROM allm ORDER BY id", {}, LockType::Optimistic);
  rs.moveNext();
  rs.deleteCurrent();
  EXPECT_EQ(rs.value("name").toString(), "c");  // the next row
  rs.deleteCurrent();
  EXPECT_EQ(rs.value("name").toString(), "a");  // the last went: the new last row
  EXPECT_EQ(rs.recordCount(), 1);
  EXPECT_EQ(rows(), "1|a|1|0");
  db_test::runScript(file_, "DELETE FROM allm");
  EXPECT_NO_THROW(rs.deleteCurrent());  // already gone: it is gone
  EXPECT_TRUE(rs.eof());
  EXPECT_THROW(rs.deleteCurrent(), DbError);
}

TEST_F(DbRecordsetEdit, PostFailsClearlyWhenTheRowWasDeletedMeanwhile) {
  Recordset rs(connection_, "SELECT * FROM allm ORDER BY id", {}, LockType::Optimistic);
  rs.setValue("name", "A");
  db_test::runScript(file_, "DELETE FROM allm WHERE id = 1");
  try {
    rs.post();
    FAIL() << "post succeeded";
  } catch (const DbError& e) {
    EXPECT_STREQ(e.what(), "cannot save the row of table \"allm\": another user or program has deleted it");
    EXPECT_EQ(e.message(Language::Russian), "Не удалось сохранить строку таблицы \"allm\": другая программа или другой пользователь удалили её");
  }
  EXPECT_TRUE(rs.editing());  // the user's change is not lost silently
  rs.cancel();
  EXPECT_EQ(rows(), "2|b|2|0\n3|c|3|0");
}

TEST_F(DbRecordsetEdit, EventsCanRefuseAnEditAndSeeThePost) {
  Recordset rs(connection_, "SELECT * FROM allm ORDER BY id", {}, LockType::Optimistic);
  QStringList posted;
  rs.beforeEdit = [](Recordset& r) {
    if (r.value("name").toString() == "b") throw EditRefused();
  };
  rs.afterPost = [&](Recordset& r) { posted << r.text("name"); };
  rs.moveNext();
  EXPECT_THROW(rs.edit(), EditRefused);
  EXPECT_THROW(rs.setValue("name", "x"), EditRefused);
  EXPECT_FALSE(rs.editing());
  rs.moveNext();
  rs.setValue("name", "C");
  rs.post();
  rs.addNew();
  rs.setValue("name", "new");
  rs.post();
  EXPECT_EQ(posted, QStringList({"C", "new"}));
  EXPECT_EQ(rows(), "1|a|1|0\n2|b|2|0\n3|C|3|0\n4|new|7|0");
}

TEST_F(DbRecordsetEdit, RefusesEditsThatCannotBeWrittenBack) {
  struct Case {
    const char* sql;
    LockType lock;
    const char* reason;
  };
  const Case cases[] = {
      {"SELECT * FROM allm", LockType::ReadOnly, "the recordset is read-only"},
      {"SELECT a.name, c.ROLE FROM allm a JOIN categs c ON c.KEYY = a.name", LockType::Optimistic,
       "several tables"},
      {"SELECT DISTINCT name FROM allm", LockType::Optimistic, "DISTINCT"},
      {"SELECT name, count(*) FROM allm GROUP BY name", LockType::Optimistic, "grouped"},
      {"SELECT name FROM allm UNION SELECT KEYY FROM categs", LockType::Optimistic, "grouped or combined"},
      {"SELECT count(*) AS n FROM allm", LockType::Optimistic, "none of its fields"},
      {"SELECT * FROM pairs", LockType::Optimistic, "cannot be matched to rows"},
      {"SELECT * FROM big", LockType::Optimistic, "cannot be matched to rows"},
      {"WITH x AS (SELECT * FROM allm) SELECT * FROM x", LockType::Optimistic, "not a simple SELECT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    db_test::runScript(file_, "INSERT OR IGNORE INTO pairs VALUES ('k', 'v')");
    Recordset rs(connection_, c.sql, {}, c.lock);
    ASSERT_GT(rs.recordCount(), 0);  // readable all the same
    try {
      rs.edit();
      FAIL() << "edit allowed";
    } catch (const DbError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_THROW(rs.addNew(), DbError);
    EXPECT_THROW(rs.setValue(rs.fieldName(0), 1), DbError);
    EXPECT_THROW(rs.deleteCurrent(), DbError);
    EXPECT_FALSE(rs.editing());
  }
  EXPECT_EQ(rows(), "1|a|1|0\n2|b|2|0\n3|c|3|0");
}

TEST_F(DbRecordsetEdit, WritesThroughAliasesParametersAndComments) {
  const char* selects[] = {
      "SELECT m.name, m.qty FROM allm m WHERE m.id = ?",
      "/* note */ select all name, qty, qty * 2 AS twice FROM \"allm\" WHERE id = ? -- tail",
      "SELECT name, qty, (SELECT count(*) FROM categs GROUP BY ROLE) AS n FROM allm WHERE id = ?",
  };
  int id = 1;
  for (const char* sql : selects) {
    SCOPED_TRACE(sql);
    Recordset rs(connection_, sql, {id}, LockType::Optimistic);
    rs.setValue("qty", 100 + id);
    rs.post();
    EXPECT_EQ(query(file_, "SELECT qty FROM allm WHERE id = " + std::to_string(id)),
              std::to_string(100 + id));
    if (rs.fieldIndex("twice") >= 0) {
      EXPECT_THROW(rs.setValue("twice", 1), DbError);
    }
    ++id;
  }
}

}  // namespace

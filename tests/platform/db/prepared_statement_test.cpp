// Prepared statements run many times with kept or new bindings, their cursors, and scoped
// transactions that roll back unless committed.
#include "platform/db/prepared_statement.h"
#include "platform/db/reader.h"
#include "platform/db/transaction.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using namespace platform::db;
using db_test::query;
using testing_support::TempDir;

namespace {

class DbPrepared : public ::testing::Test {
 protected:
  DbPrepared()
      : file_(db_test::makeDatabase(dir_ / "own.mdb", "CREATE TABLE t(name TEXT, flag BIT, n INTEGER);")),
        connection_(QString::fromStdString(file_.string())) {}

  TempDir dir_;
  std::filesystem::path file_;
  Connection connection_;
};

TEST_F(DbPrepared, RunsAgainWithNewOrKeptBindings) {
  PreparedStatement insert(connection_, "INSERT INTO t (name, flag, n) VALUES (?, ?, ?)");
  EXPECT_EQ(insert.parameterCount(), 3);
  EXPECT_EQ(insert.execute({"Сталь", true, 1}), 1);
  EXPECT_EQ(insert.execute({"x'); DROP TABLE t; --", false, QVariant()}), 1);
  insert.bind(3, 7);  // the other two keep their last values
  EXPECT_EQ(insert.execute(), 1);
  // Jet's True is -1; text is stored as UTF-8 (hex of "Сталь").
  EXPECT_EQ(query(file_, "SELECT name, flag, quote(n) FROM t ORDER BY rowid"),
            "Сталь|-1|1\nx'); DROP TABLE t; --|0|NULL\nx'); DROP TABLE t; --|0|7");
  EXPECT_EQ(query(file_, "SELECT hex(name), typeof(name) FROM t WHERE rowid = 1"), "D0A1D182D0B0D0BBD18C|text");
}

TEST_F(DbPrepared, CopiesCellsOfAnotherSelectAsTheyAre) {
  connection_.executeScript("CREATE TABLE src(a, b, c); INSERT INTO src VALUES ('Сталь', x'00ff', 1.5), (NULL, 7, 'x1')");
  PreparedStatement insert(connection_, "INSERT INTO t (n, name) VALUES (?, ?)");
  Reader rows(connection_, "SELECT a, b, c FROM src ORDER BY rowid");
  while (rows.next()) insert.execute(rows, {2, 0});
  EXPECT_EQ(query(file_, "SELECT quote(name), quote(n) FROM t ORDER BY rowid"), "'Сталь'|1.5\nNULL|'x1'");
  EXPECT_THROW(insert.execute(rows, {0}), DbError);
}

TEST_F(DbPrepared, BindsSingleCellsAsTheyAreBesideTextsInUtf8) {
  connection_.executeScript("CREATE TABLE src(a, b); INSERT INTO src VALUES (x'00ff', 'Сталь'), (2.5, '')");
  PreparedStatement insert(connection_, "INSERT INTO t (n, name, flag) VALUES (?, ?, ?)");
  Reader rows(connection_, "SELECT a, b FROM src ORDER BY rowid");
  while (rows.next()) {
    insert.bindColumn(1, rows, 0);
    insert.bindUtf8(2, rows.utf8(1));
    insert.bindUtf8(3, rows.utf8(1).isEmpty() ? QByteArrayView() : QByteArrayView("-1"));
    insert.execute();
  }
  EXPECT_EQ(query(file_, "SELECT quote(n), quote(name), quote(flag) FROM t ORDER BY rowid"), "X'00FF'|'Сталь'|-1\n2.5|''|NULL");
  EXPECT_THROW(insert.bindColumn(1, rows, 0), DbError);  // past the last row
  EXPECT_THROW(insert.bindUtf8(4, "x"), DbError);
  QByteArray buffer("kept");
  insert.bindUtf8Kept(2, buffer);
  insert.execute();
  EXPECT_EQ(query(file_, "SELECT name FROM t WHERE rowid = 3"), "kept");
}

TEST_F(DbPrepared, RefusesWrongBindingsAndRunsOnAfterAFailure) {
  connection_.execute("CREATE UNIQUE INDEX one_n ON t(n)");
  PreparedStatement insert(connection_, "INSERT INTO t (n) VALUES (?)");
  EXPECT_THROW(insert.bind(0, 1), DbError);
  EXPECT_THROW(insert.bind(2, 1), DbError);
  EXPECT_THROW(insert.execute({1, 2}), DbError);
  insert.execute({1});
  EXPECT_THROW(insert.execute({1}), DbError);  // the unique index refuses it
  EXPECT_EQ(insert.execute({2}), 1);
  EXPECT_EQ(query(file_, "SELECT n FROM t ORDER BY n"), "1\n2");
  EXPECT_THROW(PreparedStatement(connection_, "DELETE FROM t; DELETE FROM t"), DbError);
}

TEST_F(DbPrepared, QueriesStreamAndTheStatementServesTheNextQuery) {
  connection_.executeScript("INSERT INTO t (name, n) VALUES ('a', 1), ('b', 2), ('c', 2);");
  PreparedStatement select(connection_, "SELECT name FROM t WHERE n = ? ORDER BY name");
  const auto names = [&](int n) {
    QStringList found;
    Reader rows = select.query({n});
    while (rows.next()) found << rows.text(0);
    return found;
  };
  EXPECT_EQ(names(2), QStringList({"b", "c"}));
  EXPECT_EQ(names(1), QStringList({"a"}));
  {
    Reader partly = select.query({2});
    ASSERT_TRUE(partly.next());  // left before its end: the next query starts afresh
  }
  EXPECT_EQ(names(2), QStringList({"b", "c"}));
}

TEST_F(DbPrepared, TransactionRollsBackUnlessCommitted) {
  const auto insertThenFail = [&](bool commit) {
    Transaction transaction(connection_);
    connection_.execute("INSERT INTO t (n) VALUES (1)");
    if (commit) transaction.commit();
    throw std::runtime_error("later step failed");
  };
  EXPECT_THROW(insertThenFail(false), std::runtime_error);
  EXPECT_EQ(query(file_, "SELECT count(*) FROM t"), "0");
  EXPECT_THROW(insertThenFail(true), std::runtime_error);
  EXPECT_EQ(query(file_, "SELECT count(*) FROM t"), "1");
  {
    Transaction outer(connection_);
    EXPECT_THROW(Transaction inner(connection_), DbError);  // no nesting
  }
  connection_.execute("INSERT INTO t (n) VALUES (2)");  // the outer one was rolled back: autocommit again
  EXPECT_EQ(query(file_, "SELECT count(*) FROM t"), "2");
}

}  // namespace

// Forward-only readers: cell types and conversions, names ignoring case, parameters, errors.
#include "platform/db/reader.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using namespace platform::db;
using testing_support::TempDir;

namespace {

class DbReader : public ::testing::Test {
 protected:
  DbReader()
      : file_(db_test::makeDatabase(dir_ / "base.mdb", R"sql(
          CREATE TABLE Material(Key INTEGER PRIMARY KEY, RunName VARCHAR(50), Weight DOUBLE,
                                Pic LONGBINARY, Plain);
          INSERT INTO Material VALUES (1, 'Сталь', 7.85, x'0102', '  ');
          INSERT INTO Material VALUES (2, '', 7.0, x'', 12);
          INSERT INTO Material VALUES (3, NULL, NULL, NULL, '42abc');
        )sql")),
        connection_(QString::fromStdString(file_.string())) {}

  TempDir dir_;
  std::filesystem::path file_;
  Connection connection_;
};

TEST_F(DbReader, ReadsEachCellAsTheRecordsetDoes) {
  const QString sql = "SELECT * FROM Material ORDER BY Key";
  Reader reader(connection_, sql);
  Recordset rs(connection_, sql);
  ASSERT_EQ(reader.columnCount(), rs.fieldCount());
  int rows = 0;
  for (; reader.next(); rs.moveNext(), ++rows) {
    ASSERT_FALSE(rs.eof());
    for (int i = 0; i < reader.columnCount(); ++i) {
      const QVariant expected = rs.value(i);
      SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(rows).arg(i).toStdString());
      EXPECT_EQ(reader.value(i), expected);
      EXPECT_EQ(reader.value(i).typeId(), expected.typeId());
      EXPECT_EQ(reader.isNull(i), !expected.isValid());
      EXPECT_EQ(reader.text(i), expected.toString());
      EXPECT_EQ(reader.text(i).isNull(), expected.toString().isNull());
    }
  }
  EXPECT_EQ(rows, 3);
  EXPECT_TRUE(rs.eof());
}

TEST_F(DbReader, ConvertsNumbersAndTextsAsSqliteDoes) {
  Reader reader(connection_, "SELECT Key, RunName, Weight, Plain FROM Material ORDER BY Key");
  ASSERT_TRUE(reader.next());
  EXPECT_EQ(reader.integer(0), 1);
  EXPECT_EQ(reader.text(1), QStringLiteral("Сталь"));
  EXPECT_EQ(reader.utf8(1), QByteArrayView("Сталь"));
  EXPECT_DOUBLE_EQ(reader.real(2), 7.85);
  EXPECT_EQ(reader.integer(2), 7);  // cut towards zero
  EXPECT_EQ(reader.text(3), QStringLiteral("  "));
  ASSERT_TRUE(reader.next());
  EXPECT_TRUE(reader.text(1).isEmpty());
  EXPECT_FALSE(reader.text(1).isNull());  // an empty text is no Null
  EXPECT_EQ(reader.text(2), QStringLiteral("7"));
  EXPECT_EQ(reader.text(3), QStringLiteral("12"));
  EXPECT_DOUBLE_EQ(reader.real(0), 2.0);
  ASSERT_TRUE(reader.next());
  EXPECT_TRUE(reader.isNull(1));
  EXPECT_TRUE(reader.text(1).isNull());
  EXPECT_TRUE(reader.utf8(1).isEmpty());
  EXPECT_EQ(reader.integer(1), 0);
  EXPECT_EQ(reader.real(2), 0.0);
  EXPECT_EQ(reader.integer(3), 42);  // the leading number of a text
  EXPECT_FALSE(reader.next());
  EXPECT_FALSE(reader.next());  // stays at the end rather than reading anew
}

TEST_F(DbReader, FindsColumnsIgnoringCase) {
  Reader reader(connection_, "SELECT Key AS Ключ, RunName, Weight AS runname FROM Material");
  EXPECT_EQ(reader.columnIndex("ключ"), 0);
  EXPECT_EQ(reader.columnIndex("КЛЮЧ"), 0);
  EXPECT_EQ(reader.columnIndex("RUNNAME"), 1);  // the first of equal names
  EXPECT_EQ(reader.columnIndex("Weight"), -1);
  EXPECT_EQ(reader.columnName(2), QStringLiteral("runname"));
}

TEST_F(DbReader, BindsParameters) {
  const QString outside = "x' OR '1'='1";
  Reader none(connection_, "SELECT Key FROM Material WHERE RunName = ?", {outside});
  EXPECT_FALSE(none.next());
  Reader some(connection_, "SELECT Key FROM Material WHERE Key >= ? AND Weight < ? ORDER BY Key",
              {2, 7.5});
  ASSERT_TRUE(some.next());
  EXPECT_EQ(some.integer(0), 2);
  EXPECT_FALSE(some.next());
}

TEST_F(DbReader, RefusesBadSqlParametersAndReadsOffTheRows) {
  EXPECT_THROW(Reader(connection_, "SELECT * FROM Nowhere"), DbError);
  EXPECT_THROW(Reader(connection_, "SELECT 1; SELECT 2"), DbError);
  EXPECT_THROW(Reader(connection_, "SELECT * FROM Material WHERE Key = ?"), DbError);
  EXPECT_THROW(Reader(connection_, "SELECT * FROM Material", {1}), DbError);

  Reader reader(connection_, "SELECT Key FROM Material WHERE Key = 1");
  EXPECT_THROW(reader.value(0), DbError);  // before the first row
  ASSERT_TRUE(reader.next());
  EXPECT_THROW(reader.text(1), DbError);
  EXPECT_THROW(reader.integer(-1), DbError);
  EXPECT_FALSE(reader.next());
  EXPECT_THROW(reader.isNull(0), DbError);  // after the last row
}

TEST_F(DbReader, AFailingStepIsADbErrorAndEndsTheReader) {
  Reader reader(connection_, "SELECT CASE WHEN Key < 2 THEN Key ELSE abs(-9223372036854775806 - Key) END "
                             "FROM Material ORDER BY Key");
  ASSERT_TRUE(reader.next());
  EXPECT_THROW(reader.next(), DbError);  // integer overflow in abs()
  EXPECT_THROW(reader.value(0), DbError);
  EXPECT_FALSE(reader.next());
}

}  // namespace

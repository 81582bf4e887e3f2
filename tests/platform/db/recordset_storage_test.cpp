// Recordsets over many rows: every value reads back exactly; edits and sorts reach any row.
#include "platform/db/db.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using namespace platform::db;
using testing_support::TempDir;

namespace {

constexpr int kRows = 5000;

// Row i's values: texts of growing length (one far longer than the rest), empty texts and
// blobs, Nulls, and numbers at the edges of their range.
QVariant expectedName(int i) {
  if (i % 7 == 0) return QVariant();
  if (i % 11 == 0) return QString("");
  if (i == 4321) return QString(40000, QChar(u'ж'));
  return QStringLiteral("Элемент %1 ").arg(i) + QString(i % 300, QChar(u'x'));
}
QVariant expectedBlob(int i) {
  if (i % 5 == 0) return QVariant();
  if (i % 13 == 0) return QByteArray();  // an empty blob reads as a null QByteArray
  return QByteArray::number(i) + QByteArray(1, '\0');
}
QVariant expectedNumber(int i) {
  if (i % 3 == 0) return QVariant(qlonglong(i % 2 ? INT64_MIN + i : INT64_MAX - i));
  if (i % 3 == 1) return QVariant(i * 0.125);
  return QVariant();
}

TEST(DbRecordsetStorage, ReadsBackEveryValueOfABigSelectAndEditsAnyRow) {
  TempDir dir;
  const auto file = db_test::makeDatabase(dir / "big.mdb",
      "CREATE TABLE parts(id INTEGER PRIMARY KEY, name TEXT, pic BLOB, num);");
  Connection connection(QString::fromStdString(file.string()));
  connection.begin();
  for (int i = 0; i < kRows; ++i)
    connection.execute("INSERT INTO parts VALUES (?, ?, ?, ?)",
                       {i, expectedName(i), expectedBlob(i), expectedNumber(i)});
  connection.commit();

  Recordset rs(connection, "SELECT id, name, pic, num FROM parts ORDER BY id", {},
               LockType::Optimistic);
  ASSERT_EQ(rs.recordCount(), kRows);
  for (int i = 0; !rs.eof(); rs.moveNext(), ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(rs.value(0), QVariant(qlonglong(i)));
    const QVariant name = rs.value(1), pic = rs.value(2), num = rs.value(3);
    ASSERT_EQ(name, expectedName(i));
    ASSERT_EQ(name.isValid() && name.toString().isNull(), false);
    ASSERT_EQ(pic, expectedBlob(i));
    ASSERT_EQ(pic.isValid() && pic.toByteArray().isNull(), i % 5 != 0 && i % 13 == 0);
    ASSERT_EQ(num, expectedNumber(i));
    ASSERT_EQ(num.typeId(), expectedNumber(i).typeId());
  }

  // An edit of a row far down and an appended row keep every other row as it was.
  rs.setPosition(4000);
  rs.setValue("name", "changed");
  rs.setValue("num", QDate(2010, 5, 1));
  rs.post();
  rs.addNew();
  rs.setValue("id", kRows);
  rs.setValue("name", "new");
  rs.post();
  EXPECT_EQ(db_test::query(file, "SELECT name, num FROM parts WHERE id IN (4000, 5000) ORDER BY id"),
            "changed|2010-05-01\nnew|NULL");
  rs.sort("name DESC, id");  // texts ignoring case, Null last when descending
  rs.moveFirst();
  EXPECT_EQ(rs.value("id").toInt(), 999);
  rs.moveLast();
  EXPECT_EQ(rs.value("id").toInt(), 4998);
  rs.locate("id", 4321);
  EXPECT_EQ(rs.text("name"), QString(40000, QChar(u'ж')));
  rs.locate("id", 4000);
  EXPECT_EQ(rs.text("name"), "changed");
  EXPECT_EQ(rs.value("num"), QVariant("2010-05-01"));
  rs.locate("id", 3999);
  EXPECT_EQ(rs.value("name"), expectedName(3999));
  rs.moveLast();
  rs.moveNext();
  EXPECT_TRUE(rs.eof());
  rs.sort("");
  rs.moveLast();
  EXPECT_EQ(rs.text("name"), "new");
  EXPECT_FALSE(rs.value("pic").isValid());
}

}  // namespace

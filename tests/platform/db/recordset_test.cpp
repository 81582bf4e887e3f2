// Recordsets, read side: navigation, fields by name, type codes, locate, sort and filter.
#include "platform/db/db.h"
#include "tests/platform/db/plain_sqlite.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using namespace platform::db;
using testing_support::TempDir;

namespace {

class DbRecordsetRead : public ::testing::Test {
 protected:
  DbRecordsetRead()
      : file_(db_test::makeDatabase(dir_ / "base.mdb", R"sql(
          CREATE TABLE Material(Key INTEGER PRIMARY KEY, RunName VARCHAR(50), Weight DOUBLE,
                                Qty SMALLINT, Flag BIT, Pic LONGBINARY, Plain);
          INSERT INTO Material VALUES (1, 'сталь', 7.85, 3, -1, x'0102', 'a');
          INSERT INTO Material VALUES (2, 'Brass', 8.5, 10, 0, NULL, 5);
          INSERT INTO Material VALUES (3, NULL, 2.7, 2, 0, NULL, NULL);
          INSERT INTO Material VALUES (4, 'brass', 8.4, 10, -1, NULL, 2.5);
          INSERT INTO Material VALUES (5, 'Алюминий', 2.7, 1, 0, NULL, NULL);
          CREATE TABLE Empty(a TEXT);
        )sql")),
        connection_(QString::fromStdString(file_.string())) {}

  // The values of one field down the visible rows, Null as "-".
  QStringList column(Recordset& rs, const QString& field) {
    QStringList values;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
      values << (rs.value(field).isValid() ? rs.text(field) : "-");
    return values;
  }

  TempDir dir_;
  std::filesystem::path file_;
  Connection connection_;
};

TEST_F(DbRecordsetRead, NavigatesAndReportsPosition) {
  Recordset rs(connection_, "SELECT * FROM Material WHERE Key <= ? ORDER BY Key", {3});
  EXPECT_EQ(rs.recordCount(), 3);
  EXPECT_FALSE(rs.bof());
  EXPECT_EQ(rs.position(), 0);
  rs.moveNext();
  rs.moveNext();
  EXPECT_EQ(rs.position(), 2);
  rs.moveNext();
  EXPECT_TRUE(rs.eof());
  EXPECT_EQ(rs.position(), -1);
  rs.moveNext();  // stays at the end
  EXPECT_TRUE(rs.eof());
  rs.moveLast();
  EXPECT_EQ(rs.value("key").toInt(), 3);
  rs.movePrevious();
  rs.movePrevious();
  rs.movePrevious();
  EXPECT_TRUE(rs.bof());
  EXPECT_FALSE(rs.eof());
  rs.setPosition(1);
  EXPECT_EQ(rs.value("KEY").toInt(), 2);
  EXPECT_THROW(rs.setPosition(3), DbError);

  Recordset empty(connection_, "SELECT * FROM Empty");
  EXPECT_TRUE(empty.eof());
  EXPECT_TRUE(empty.bof());
  EXPECT_EQ(empty.recordCount(), 0);
  EXPECT_EQ(empty.fieldType(0), adVarWChar);  // known without any row
  try {
    empty.value("a");
    FAIL();
  } catch (const DbError& e) {
    EXPECT_STREQ(e.what(), "cannot read field \"a\": there is no current row");
  }
}

TEST_F(DbRecordsetRead, FieldsByNameIgnoringCaseWithTheirTypes) {
  Recordset rs(connection_, "SELECT Key, RunName AS Name, Weight, Qty, Flag, Pic, Plain, "
                            "Weight * 2 AS Twice, 'x' || Key AS Label FROM Material ORDER BY Key");
  EXPECT_EQ(rs.fieldCount(), 9);
  EXPECT_EQ(rs.fieldName(1), "Name");
  EXPECT_EQ(rs.fieldIndex("NAME"), 1);
  EXPECT_EQ(rs.fieldIndex("RunName"), -1);
  const std::vector<AdoType> types = {adInteger, adVarWChar, adDouble, adSmallInt, adBoolean,
                                      adLongVarBinary, adVarWChar, adDouble, adVarWChar};
  for (int i = 0; i < rs.fieldCount(); ++i) EXPECT_EQ(rs.fieldType(i), types[i]) << i;

  EXPECT_EQ(rs.value("key").typeId(), QMetaType::LongLong);
  EXPECT_EQ(rs.value("weight").typeId(), QMetaType::Double);
  EXPECT_EQ(rs.value("name").toString(), "сталь");
  EXPECT_EQ(rs.value("flag").toLongLong(), -1);  // as Jet stored it
  EXPECT_EQ(rs.value("pic").toByteArray(), QByteArray("\x01\x02", 2));
  EXPECT_EQ(rs.value(7).toDouble(), 15.7);
  rs.setPosition(2);
  EXPECT_FALSE(rs.value("name").isValid());
  EXPECT_EQ(rs.text("name"), "");
  EXPECT_THROW(rs.value("nosuch"), DbError);
  EXPECT_THROW(rs.value(9), DbError);
}

TEST(DbAdoTypes, FromDeclaredTypes) {
  const std::pair<const char*, AdoType> cases[] = {
      {"INTEGER", adInteger},        {"int", adInteger},           {"LONG", adInteger},
      {"COUNTER", adInteger},        {"AutoIncrement", adInteger}, {"SMALLINT", adSmallInt},
      {"SHORT", adSmallInt},         {"BYTE", adUnsignedTinyInt},  {"TINYINT", adUnsignedTinyInt},
      {"REAL", adDouble},            {"FLOAT", adDouble},          {"DOUBLE", adDouble},
      {"DOUBLE PRECISION", adDouble}, {"SINGLE", adSingle},        {"CURRENCY", adCurrency},
      {"MONEY", adCurrency},         {"DATE", adDate},             {"DATETIME", adDate},
      {"TIMESTAMP", adDate},         {"BIT", adBoolean},           {"BOOLEAN", adBoolean},
      {"YESNO", adBoolean},          {"LOGICAL", adBoolean},       {"TEXT", adVarWChar},
      {"TEXT(50)", adVarWChar},      {"VARCHAR(255)", adVarWChar}, {"CHAR(6)", adVarWChar},
      {"NVARCHAR(20)", adVarWChar},  {"MEMO", adLongVarWChar},     {"LONGTEXT", adLongVarWChar},
      {"LONGCHAR", adLongVarWChar},  {"BLOB", adLongVarBinary},    {"LONGBINARY", adLongVarBinary},
      {"OLEOBJECT", adLongVarBinary}, {"", adEmpty},               {"UNSIGNED BIG INT", adInteger},
      {"BIGINT", adBigInt},          {"CLOB", adVarWChar},         {"NUMERIC", adDouble},
  };
  for (const auto& [declared, code] : cases)
    EXPECT_EQ(adoTypeFromDeclared(declared), code) << declared;
}

TEST_F(DbRecordsetRead, LocateIgnoresCaseIncludingCyrillic) {
  Recordset rs(connection_, "SELECT * FROM Material ORDER BY Key");
  EXPECT_TRUE(rs.locate("runname", "СТАЛЬ"));
  EXPECT_EQ(rs.value("key").toInt(), 1);
  EXPECT_TRUE(rs.locate("RunName", "алюминий"));
  EXPECT_EQ(rs.value("key").toInt(), 5);
  EXPECT_TRUE(rs.locate("RunName", "BRASS"));  // the first match
  EXPECT_EQ(rs.value("key").toInt(), 2);
  EXPECT_TRUE(rs.locate("Qty", "10"));         // text against a number
  EXPECT_EQ(rs.value("key").toInt(), 2);
  EXPECT_TRUE(rs.locate("Weight", 2.7));
  EXPECT_EQ(rs.value("key").toInt(), 3);
  EXPECT_TRUE(rs.locate("RunName", QVariant()));
  EXPECT_EQ(rs.value("key").toInt(), 3);
  EXPECT_FALSE(rs.locate("RunName", "медь"));
  EXPECT_EQ(rs.value("key").toInt(), 3);  // position kept
  EXPECT_THROW(rs.locate("nosuch", 1), DbError);
}

TEST_F(DbRecordsetRead, SortsStablyIgnoringCaseWithNullFirst) {
  Recordset rs(connection_, "SELECT * FROM Material ORDER BY Key");
  rs.setPosition(3);  // Key 4
  rs.sort("RunName");
  EXPECT_EQ(column(rs, "Key"), QStringList({"3", "2", "4", "5", "1"}));  // Brass, brass kept in order
  rs.sort("runname DESC, [Key]");
  EXPECT_EQ(column(rs, "Key"), QStringList({"1", "5", "2", "4", "3"}));
  rs.sort("Weight, Qty DESC");
  EXPECT_EQ(column(rs, "Key"), QStringList({"3", "5", "1", "4", "2"}));
  rs.sort("Plain");  // Null, then numbers by value, then text
  EXPECT_EQ(column(rs, "Key"), QStringList({"3", "5", "4", "2", "1"}));
  rs.sort("");
  EXPECT_EQ(column(rs, "Key"), QStringList({"1", "2", "3", "4", "5"}));
  EXPECT_THROW(rs.sort("Weight, Nosuch"), DbError);
}

TEST_F(DbRecordsetRead, SortKeepsTheCursorOnItsRow) {
  Recordset rs(connection_, "SELECT * FROM Material ORDER BY Key");
  rs.setPosition(3);  // Key 4
  rs.sort("Weight DESC");
  EXPECT_EQ(rs.value("Key").toInt(), 4);
  EXPECT_EQ(rs.position(), 1);
}

TEST_F(DbRecordsetRead, FiltersOnVisibleRows) {
  Recordset rs(connection_, "SELECT * FROM Material ORDER BY Key");
  rs.setPosition(4);  // Key 5
  rs.setFilter([](const Recordset& r) { return r.value("Qty").toInt() < 5; });
  EXPECT_EQ(rs.recordCount(), 3);
  EXPECT_EQ(rs.value("Key").toInt(), 5);  // still shown: the cursor stays
  rs.sort("Weight");
  EXPECT_EQ(column(rs, "Key"), QStringList({"3", "5", "1"}));
  EXPECT_FALSE(rs.locate("RunName", "brass"));  // hidden rows are not found
  rs.moveFirst();
  rs.setFilter([](const Recordset& r) { return r.text("RunName").startsWith("b", Qt::CaseInsensitive); });
  EXPECT_EQ(rs.value("Key").toInt(), 4);  // the old row is hidden: the first row by weight
  rs.setFilter({});
  EXPECT_EQ(rs.recordCount(), 5);
}

TEST_F(DbRecordsetRead, RefusesBadSql) {
  EXPECT_THROW(Recordset(connection_, "SELECT * FROM Nosuch"), DbError);
  EXPECT_THROW(Recordset(connection_, "SELECT 1; SELECT 2"), DbError);
  EXPECT_THROW(Recordset(connection_, "SELECT * FROM Material WHERE Key = ?"), DbError);
}

}  // namespace

// The tables the source pickers offer, the records of a combo's table on a real database, and
// the value picker's answer written into the model.
#include "zelmo/designer/source_choices.h"

#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "tests/support/qt_printers.h"
#include "tests/support/temp_dir.h"

namespace zelmo::designer {
namespace {

using namespace Qt::StringLiterals;
using language::TableListEntry;

// The column reader is scripted table by table, so each way a table can qualify, be ruled out or
// fail appears once in a single catalogue.
TEST(ComboChoices, OfferTablesWithKeyAndTextName) {
  const QList<TableListEntry> catalogue = {
      {u"BoltSets"_s, {}, {}, u"MirelRules"_s},   {u"Weights"_s, {}, {}, u"MirelBase"_s},
      {u"Both"_s, {}, {}, u"MirelBase"_s},        {u"Broken"_s, {}, {}, u"MirelSettings"_s},
      {u"Cached"_s, {}, {u"Key"_s, u"Text"_s}, u"MirelBase"_s},
      {u"Material"_s, {}, {}, u"MirelBase"_s},
  };
  // Logs which tables the reader was asked for; the last check needs it to show that one table was
  // decided without a read.
  QStringList read;
  const SourceColumnReader columns = [&](const QString& database, const QString& table) -> QList<SourceColumn> {
    read.append(table);
    if (table == u"Broken") throw platform::db::DbError(u"disk I/O error"_s);
    // The key column is recognised in capitals too, and type 3 passes for a key where type 5 in
    // Weights does not.
    if (table == u"BoltSets") return {{u"KEY"_s, 3}, {u"RunName"_s, 202}};
    if (table == u"Weights") return {{u"Key"_s, 5}, {u"RunName"_s, 202}};  // a floating-point key
    // Two columns could supply the name here; the expected result takes RunBezeichnung, although
    // RunName comes first.
    if (table == u"Both") return {{u"Key"_s, 202}, {u"RunName"_s, 202}, {u"RunBezeichnung"_s, 200}};
    // Material reaches this line with MirelBase and gets a name of type 202. If another database
    // were passed, the name would have type 5, like the key that rules out Weights.
    return {{u"Key"_s, 202}, {u"RunName"_s, database == u"MirelBase" ? 202 : 5}};
  };
  const TableChoices choices = comboTableChoices(catalogue, columns);
  EXPECT_EQ(choices.tables, (QList<TableChoice>{{u"BoltSets"_s, u"MirelRules"_s, u"RunName"_s},
                                                {u"Both"_s, u"MirelBase"_s, u"RunBezeichnung"_s},
                                                {u"Material"_s, u"MirelBase"_s, u"RunName"_s}}));
  ASSERT_TRUE(choices.failure);  // reported, and the tables behind it still offered
  EXPECT_EQ(choices.failure->database, u"MirelSettings");
  EXPECT_FALSE(read.contains(u"Cached"));  // its cached columns rule it out unread
}

TEST(ComboChoices, AQualifiedSourceIsFoundInItsOwnDatabase) {
  // Both entries share one name, so only the database can tell them apart.
  const QList<TableListEntry> catalogue = {{u"Material"_s, {}, {}, u"MirelRules"_s}, {u"Material"_s, {}, {}, u"MirelBase"_s}};
  // Matching ignores case in both parts, but the answer carries the catalogue's spelling, not the
  // source's.
  EXPECT_EQ(catalogueChoice(u"mirelbase.MATERIAL"_s, catalogue), (TableChoice{u"Material"_s, u"MirelBase"_s, {}}));
  // Without a database the first entry of that name wins, here the one in MirelRules.
  EXPECT_EQ(catalogueChoice(u"material"_s, catalogue), (TableChoice{u"Material"_s, u"MirelRules"_s, {}}));
  // A database that does not hold the table gives no result; there is no falling back to the same
  // name elsewhere.
  EXPECT_FALSE(catalogueChoice(u"MirelDetails.Material"_s, catalogue));
  EXPECT_EQ(listTableChoices(catalogue).size(), 2);
}

TEST(CatalogueJudge, ADatabaseFailureIsNoWrongSource) {
  const QList<TableListEntry> catalogue = {{u"Material"_s, {}, {}, u"MirelBase"_s}, {u"Broken"_s, {}, {}, u"MirelBase"_s},
                                           {u"Notes"_s, {}, {}, u"MirelBase"_s}};
  const SourceJudge judge = catalogueJudge(catalogue, [](const QString&, const QString& table) -> QList<SourceColumn> {
    if (table == u"Broken") throw platform::db::DbError(u"unable to open database file"_s);
    if (table == u"Notes") return {{u"Key"_s, 202}, {u"Text"_s, 202}};
    return {{u"Key"_s, 202}, {u"RunName"_s, 202}};
  });
  EXPECT_TRUE(judge.comboUsable(u"MirelBase.Material"_s));
  // Broken's columns could not be read, which says nothing against the source, so it counts as
  // usable. Notes was read and has no name column, so it does not.
  EXPECT_TRUE(judge.comboUsable(u"Broken"_s));
  EXPECT_FALSE(judge.comboUsable(u"Notes"_s));
  EXPECT_FALSE(judge.comboUsable(u"Nowhere"_s));
  // For a list, being in the catalogue is enough: Notes passes here although it fails as a combo
  // source.
  EXPECT_TRUE(judge.listCatalogued(u"notes"_s));
  EXPECT_FALSE(judge.listCatalogued(u"Nowhere"_s));
}

TEST(ComboRecords, ReadKeyAndNameWithQuotedNames) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "odd.mdb";
  {
    // The inner block closes this connection before the reader opens the same file.
    platform::db::Connection db = platform::db::Connection::create(file);
    db.executeScript(u"CREATE TABLE \"Bolt sets\" (KEY VARCHAR(20), RunName VARCHAR(50));"
                     u"INSERT INTO \"Bolt sets\" VALUES ('M16', 'Bolt M16'), ('M20 HV', 'Bolt M20');"_s);
  }
  // Every database name leads to the one temporary file, so MirelRules below needs no file of its
  // own.
  const ComboRecordReader read = hostRecordReader([&](const QString&) { return QString::fromStdString(file.string()); });
  const QList<ComboRecord> records = read({u"bolt SETS"_s, u"MirelRules"_s, u"RUNNAME"_s});
  ASSERT_EQ(records.size(), 2);
  EXPECT_EQ(records[1].key, u"M20 HV");
  EXPECT_EQ(records[1].name, u"Bolt M20");
  // A table or column name with SQL in it must end in DbError, not in records.
  EXPECT_THROW(read({u"Bolt sets\"; drop table x; --"_s, u"MirelRules"_s, u"RunName"_s}), platform::db::DbError);
  EXPECT_THROW(read({u"Bolt sets"_s, u"MirelRules"_s, u"RunName) from x --"_s}), platform::db::DbError);
  // A key with a blank is stored in quotes; one without is stored as it is.
  EXPECT_EQ(storedComboKey(records[1].key), u"\"M20 HV\"");
  EXPECT_EQ(storedComboKey(records[0].key), u"M16");
}

TEST(ChosenValues, TakeTheKindTheUserChose) {
  DialogPage page;
  // Only the item is set up, with no value row, so setItemValue has to provide the row that
  // values[0] reads. Items are numbered from 1: item 1 is items[0].
  page.items.append({QStringList{u"i201"_s, u"i1"_s, u"i0"_s, u"i0"_s, u"i0"_s, u"i0"_s, u"i4"_s, u"sNone"_s}, {}});
  // A String beginning with "ql" stays a String.
  ASSERT_TRUE(setItemValue(page, 1, ValueKind::String, u"qlx"_s));
  EXPECT_EQ(page.values[0], (ItemValueRow{u"String"_s, u"qlx"_s, {}}));
  EXPECT_EQ(page.items[0].number(DialogItem::Type), 9);
  // An SQL value is stored with "ql" before its statement, as Q holds it.
  ASSERT_TRUE(setItemValue(page, 1, ValueKind::Sql, u"select 1"_s));
  EXPECT_EQ(page.values[0], (ItemValueRow{u"SQL"_s, u"qlselect 1"_s, {}}));
  EXPECT_EQ(page.items[0].number(DialogItem::Type), 8);
  // The page has a single item, so number 2 is refused.
  EXPECT_FALSE(setItemValue(page, 2, ValueKind::Integer, u"1"_s));
}

}  // namespace
}  // namespace zelmo::designer

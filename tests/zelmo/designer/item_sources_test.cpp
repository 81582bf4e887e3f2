// Item sources against the table catalogue (table columns in, accepted or message numbers out)
// and the typed values of edit boxes.
#include "zelmo/designer/item_sources.h"

#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "tests/support/qt_printers.h"
#include "tests/support/temp_dir.h"

namespace zelmo::designer {
namespace {

using namespace Qt::StringLiterals;
using language::TableListEntry;

// The order matters: Material is listed for MirelRules before MirelBase, and a bare name takes the
// first match. Broken is the entry whose columns cannot be read.
const QList<TableListEntry> kCatalogue = {
    {u"BoltSets"_s, u"BOLTSETS"_s, {}, u"MirelRules"_s},   {u"SteelGrades"_s, u"STEELGRADES"_s, {}, u"MirelBase"_s},
    {u"Coatings"_s, u"COATINGS"_s, {}, u"MirelBase"_s},    {u"Weights"_s, u"WEIGHTS"_s, {}, u"MirelBase"_s},
    {u"Notes"_s, u"NOTES"_s, {}, u"MirelBase"_s},          {u"Plain"_s, u"PLAIN"_s, {}, u"MirelBase"_s},
    {u"Material"_s, u"MATERIAL"_s, {}, u"MirelRules"_s},   {u"Material"_s, u"MATERIAL"_s, {}, u"MirelBase"_s},
    {u"Broken"_s, u"BROKEN"_s, {}, u"MirelSettings"_s},
};

// The columns of the catalogue's tables; MirelRules.Material has no name column.
QList<SourceColumn> columnsOf(const QString& database, const QString& table) {
  // Plays a database file that fails on opening, so the judging code has to catch the exception.
  if (table == u"Broken") throw platform::db::DbError(u"file is not a database"_s);
  // Each column has its type number. Key columns are spelled Key, KEY and key because the match
  // must ignore case. Types 202, 3 and 2 pass as keys and 5 does not; for the name column 202
  // passes and 203 does not.
  const QMap<QString, QList<SourceColumn>> tables = {
      {u"BoltSets"_s, {{u"Key"_s, 202}, {u"RunName"_s, 202}}},
      {u"SteelGrades"_s, {{u"KEY"_s, 3}, {u"RunBezeichnung"_s, 202}}},
      {u"Coatings"_s, {{u"key"_s, 2}, {u"RunName"_s, 202}, {u"RunBezeichnung"_s, 202}}},
      {u"Weights"_s, {{u"Key"_s, 5}, {u"RunName"_s, 202}}},
      {u"Notes"_s, {{u"Key"_s, 202}, {u"Text"_s, 202}}},
      {u"Plain"_s, {{u"Code"_s, 202}, {u"RunName"_s, 203}}},
      {u"Material"_s, database == u"MirelBase" ? QList<SourceColumn>{{u"Key"_s, 202}, {u"RunName"_s, 202}}
                                                 : QList<SourceColumn>{{u"Key"_s, 202}}},
  };
  // A table that is not in the map yields an empty column list.
  return tables.value(table);
}

struct SourceCase {
  const char* name;
  // As a user or a stored rule might spell it, with or without the database in front.
  const char16_t* source;
  // Catalogue spelling with the database prefix kept if one was given, or "None" when the table
  // does not serve.
  const char16_t* result;
  // Message numbers in the order they are reported; empty both for success and for a table that is
  // not in the catalogue.
  QList<int> problems;
  const char16_t* nameColumn;
};

class ComboSources : public ::testing::TestWithParam<SourceCase> {};

TEST_P(ComboSources, AreJudgedByTheirColumns) {
  const SourceCase& c = GetParam();
  const ComboSource result = validateComboSource(QString::fromUtf16(c.source), kCatalogue, columnsOf);
  EXPECT_EQ(result.source, QString::fromUtf16(c.result));
  QList<int> problems;
  // The enum values are the message numbers themselves, so the table can list plain integers.
  for (ComboProblem p : result.problems) problems.append(int(p));
  EXPECT_EQ(problems, c.problems);
  EXPECT_EQ(result.nameColumn, QString::fromUtf16(c.nameColumn));
}

// Coatings has both possible name columns and the first in table order is used. Plain fails on key
// and name together, and both 114 and 117 are reported rather than just the first. Bare Material
// resolves to the MirelRules table, which has no name column, and gives 116; there is no second
// try with MirelBase, although the qualified name shows that table would serve. A table under the
// wrong database counts as unknown.
INSTANTIATE_TEST_SUITE_P(
    Designer, ComboSources,
    ::testing::Values(SourceCase{"TextKey", u"boltsets", u"BoltSets", {}, u"RunName"},
                      SourceCase{"QualifiedAnyCase", u"mirelrules.BOLTSETS", u"MirelRules.BoltSets", {}, u"RunName"},
                      SourceCase{"WholeNumberKey", u"SteelGrades", u"SteelGrades", {}, u"RunBezeichnung"},
                      SourceCase{"FirstNameColumnWins", u"Coatings", u"Coatings", {}, u"RunName"},
                      SourceCase{"FloatingKey", u"Weights", u"None", {115}, u""},
                      SourceCase{"NoNameColumn", u"Notes", u"None", {116}, u""},
                      SourceCase{"NoKeyAndMemoName", u"Plain", u"None", {114, 117}, u""},
                      SourceCase{"UnknownTable", u"Nowhere", u"None", {}, u""},
                      SourceCase{"WrongDatabase", u"MirelAddition.BoltSets", u"None", {}, u""},
                      SourceCase{"QualifiedStaysInItsDatabase", u"MirelBase.Material", u"MirelBase.Material", {}, u"RunName"},
                      SourceCase{"BareNameTakesTheFirstEntry", u"Material", u"None", {116}, u""}),
    [](const auto& info) { return std::string(info.param.name); });

// The exception from the column reader is turned into fields of the result: the database comes
// from the catalogue entry and the text from the error. One unreadable file thus cannot stop the
// judging of other items.
TEST(ComboSources, AReadFailureNamesItsDatabaseAndDoesNotThrow) {
  const ComboSource result = validateComboSource(u"Broken"_s, kCatalogue, columnsOf);
  EXPECT_FALSE(result.usable());
  EXPECT_EQ(result.failedDatabase, u"MirelSettings");
  EXPECT_EQ(result.failure, u"file is not a database");
}

TEST(ComboSources, ProblemLinesNameTheTable) {
  // Turns a number into visible text such as <114>, so the expected lines do not depend on real
  // message texts.
  const auto message = [](int n) { return u'<' + QString::number(n) + u'>'; };
  // One line per problem, each with the table name in front and closed by a carriage return, the
  // last one included.
  EXPECT_EQ(comboProblemText(u"Plain"_s, {ComboProblem::NoKey, ComboProblem::NameNotText}, message),
            u"Plain <114>\rPlain <117>\r");
}

TEST(ComboSources, HostTablesAreReadWithQuotedNames) {
  testing_support::TempDir dir;
  const auto file = dir / "base.db";
  {
    // The inner block ends the connection's life before the reader opens the same file.
    platform::db::Connection db = platform::db::Connection::create(file);
    // One name has a blank and the other a quote, written doubled as SQL requires. Both break a
    // query that inserts the table name without quoting it.
    db.executeScript(uR"(CREATE TABLE "Base plates" ("Key" VARCHAR(20), "RunName" VARCHAR(50));
                         CREATE TABLE "Odd""Name" ("Key" SMALLINT, "RunBezeichnung" MEMO);)"_s);
  }
  const QString path = QString::fromStdString(file.string());
  // Every database name leads to the one file. The lambda holds path by reference, so path has to
  // outlive the reader.
  const SourceColumnReader read = hostColumnReader([&](const QString&) { return path; });
  // Gone is catalogued but was not created, which separates a read failure from an unknown table.
  const QList<TableListEntry> catalogue = {{u"Base plates"_s, {}, {}, u"MirelBase"_s},
                                           {u"Odd\"Name"_s, {}, {}, u"MirelBase"_s},
                                           {u"Gone"_s, {}, {}, u"MirelBase"_s}};
  EXPECT_EQ(validateComboSource(u"MirelBase.base plates"_s, catalogue, read).source, u"MirelBase.Base plates");
  // The SMALLINT key is accepted and the MEMO name column is not, so exactly one problem remains.
  EXPECT_EQ(validateComboSource(u"Odd\"Name"_s, catalogue, read).problems, QList{ComboProblem::NameNotText});
  // A table missing from the file is reported as a failure of its database, not as a list of
  // column problems.
  EXPECT_EQ(validateComboSource(u"Gone"_s, catalogue, read).failedDatabase, u"MirelBase");
}

// A list needs no column check, so no reader is passed. Material is accepted here although the
// same bare name is refused as a combo source.
TEST(ListSources, TakeTheCatalogueSpelling) {
  EXPECT_EQ(resolveListTable(u"material"_s, kCatalogue), u"Material");
  EXPECT_EQ(resolveListTable(u"Nowhere"_s, kCatalogue), u"None");
}

// When resolving gave kNoSource the stored name is kept, otherwise the catalogue spelling replaces
// it. Opening a rule thus does not lose a list source the catalogue lacks.
TEST(ItemSources, OpeningKeepsAStoredListSourceThatIsNotCatalogued) {
  EXPECT_EQ(openingSource(u"MirelBase.Gone"_s, kNoSource), u"MirelBase.Gone");
  EXPECT_EQ(openingSource(u"boltsets"_s, u"BoltSets"_s), u"BoltSets");
}

// A combo whose table does not serve, or cannot be read, shows "None" while the designer is open
// and is said why in one box; no token is rewritten, and the designer still opens.
TEST(ItemSources, OpeningFillsTheValueSourcesAndNamesTheCombosThatDoNotServe) {
  // Five combos, a list (code 5) and an integer box (code 4). The last combo repeats Plain in
  // another spelling.
  DialogPage page = readDialogPage(u"i1 i2"_s,
                                   u"i0 i1 i0 i0 i0 i0 i2 smirelbase.material i0 i1 i0 i0 i0 i0 i2 sGone "
                                   u"i0 i1 i0 i0 i0 i0 i5 smaterial i0 i1 i0 i0 i0 i0 i4 sNone "
                                   u"i0 i1 i0 i0 i0 i0 i2 sPlain i0 i1 i0 i0 i0 i0 i2 sBroken i0 i1 i0 i0 i0 i0 i2 splain"_s,
                                   {}, {});
  const QList<ComboSource> unusable = fillOpeningSources(page, kCatalogue, columnsOf);
  QStringList sources;
  for (const ItemValueRow& row : page.values) sources.append(row.source);
  // Rows are filled for all items although the page was read without values. Items without a
  // table, like the integer box, get None.
  EXPECT_EQ(sources, (QStringList{u"MirelBase.Material"_s, u"None"_s, u"Material"_s, u"None"_s, u"None"_s, u"None"_s,
                                  u"None"_s}));
  // The resolved names live in the value rows only; the tokens keep the stored spelling, so
  // opening a rule does not change what is saved.
  EXPECT_EQ(page.items[0].tokens[DialogItem::Source], u"smirelbase.material");
  EXPECT_EQ(page.items[1].tokens[DialogItem::Source], u"sGone");
  EXPECT_EQ(page.items[4].tokens[DialogItem::Source], u"sPlain");
  EXPECT_EQ(page.items[5].tokens[DialogItem::Source], u"sBroken");
  // The three are both spellings of Plain and Broken; Gone is left out.
  ASSERT_EQ(unusable.size(), 3);  // an uncatalogued table is no table to explain
  const auto message = [](int n) { return u'<' + QString::number(n) + u'>'; };
  // Plain is unusable twice but is explained once. A failed database gets its name, the error text
  // and message 62 as separate lines.
  EXPECT_EQ(openingProblemText(unusable, message),
            u"Plain <114>\rPlain <117>\rBroken DB : MirelSettings\rfile is not a database\r<62>\r"_s);
}

struct TypedCase {
  ValueKind kind;
  const char16_t* typed;
  // An empty optional means the text was refused; an accepted text comes back as a token with its
  // type letter.
  std::optional<QString> result;
};

// Outer blanks are cut and inner ones kept: " two words " gives "stwo words". Blank input for an
// Integer is accepted as the bare letter "i", which means no value. SQL gets "ql" after its
// letter, so "select 1" becomes "sqlselect 1".
TEST(ValueKinds, TypedTextsAreAcceptedByKind) {
  const TypedCase cases[] = {
      {ValueKind::Integer, u"42", u"i42"_s},     {ValueKind::Integer, u"12.5", std::nullopt},
      {ValueKind::Double, u"12.5", u"d12.5"_s},  {ValueKind::Double, u"x", std::nullopt},
      {ValueKind::Integer, u"  ", u"i"_s},       {ValueKind::String, u" two words ", u"stwo words"_s},
      {ValueKind::Sql, u"select 1", u"sqlselect 1"_s},
  };
  for (const TypedCase& c : cases) EXPECT_EQ(typedValue(c.kind, QString::fromUtf16(c.typed)), c.result) << QString::fromUtf16(c.typed).toStdString();
}

TEST(ValueKinds, SettingAValueMakesTheEditBoxOfItsKind) {
  DialogPage page;
  // The page starts with an item but no value row, so the first call has to create the row.
  page.items = {{u"i0 i1 i0 i0 i0 i0 i4 sNone"_s.split(u' '), {}}};
  const std::pair<const char16_t*, ItemValueRow> cases[] = {
      {u"d12.5", {u"Double"_s, u"12.5"_s, {}}}, {u"sqlselect", {u"SQL"_s, u"qlselect"_s, {}}},
      {u"sabc", {u"String"_s, u"abc"_s, {}}},   {u"i7", {u"Integer"_s, u"7"_s, {}}}};
  // The type code expected after the case of the same index.
  const int codes[] = {3, 8, 9, 4};
  // The same page is used throughout, so each value also has to replace the type left by the one
  // before: 4 becomes 3, then 8, 9 and 4 again.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(setItemValue(page, 1, QString::fromUtf16(cases[i].first)));
    EXPECT_EQ(page.values[0], cases[i].second);
    EXPECT_EQ(page.items[0].number(DialogItem::Type), codes[i]);
  }
  // An unknown type letter is refused, and so is an item number beyond the last item.
  EXPECT_FALSE(setItemValue(page, 1, u"x1"_s));
  EXPECT_FALSE(setItemValue(page, 2, u"i1"_s));
}

}  // namespace
}  // namespace zelmo::designer

// Statement texts and their parameters, for both drivers' SQL, built from definitions with
// the values of a fetched row.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pelvar/update/sql_statements.h"

namespace pelvar::update {
namespace {

// Parts: ID (integer key), Name (text 50, nullable), Weight (double), Kind (text 1, key).
TableDefinition Parts(bool kindIsKey = false) {
  TableDefinition table(u"Parts");
  table.AddColumn(u"ID", SQL_INTEGER, 10).SetKey();
  table.AddColumn(u"Name", SQL_VARCHAR, 50).SetNullable(true);
  table.AddColumn(u"Weight", SQL_DOUBLE, 53).SetNullable(true);
  ColumnDefinition& kind = table.AddColumn(u"Kind", SQL_VARCHAR, 1);
  if (kindIsKey) kind.SetKey();
  return table;
}

void FillRow(TableDefinition& row) {
  row.Column(0).SetInteger(17);
  row.Column(1).SetText(u"Plate");
  row.Column(2).SetDouble(2.5);
  row.Column(3).SetText(u"A");
}

std::string Text(const MrvString& text) { return text.ToUtf8(); }

// Parameter list written as the names of the columns whose buffers are bound.
std::string Parameters(const BuiltStatement& statement) {
  std::string names;
  for (const ColumnDefinition* column : statement.parameters) names += (names.empty() ? "" : ",") + column->GetName().ToUtf8();
  return names;
}

struct StatementCase {
  const char* what;
  std::function<BuiltStatement(TableDefinition&, TableDefinition&, const SqlDialect&)> build;
  const SqlDialect& dialect;
  const char* text;
  const char* parameters;
};

TEST(SqlStatements, BuildsTextsWithBoundValuesForBothDrivers) {
  const SqlDialect& access = SqlDialect::Access();
  const SqlDialect& sqlite = SqlDialect::Sqlite();
  const StatementCase cases[] = {
      {"update", [](auto& s, auto& t, auto& d) { return BuildUpdateSql(s, t, d); }, access,
       "UPDATE [Parts]  SET [Name]=?,[Weight]=?,[Kind]=? WHERE [ID]=?", "Name,Weight,Kind,ID"},
      {"update", [](auto& s, auto& t, auto& d) { return BuildUpdateSql(s, t, d); }, sqlite,
       "UPDATE \"Parts\"  SET \"Name\"=?,\"Weight\"=?,\"Kind\"=? WHERE \"ID\"=?", "Name,Weight,Kind,ID"},
      {"insert", [](auto& s, auto& t, auto& d) { return BuildInsertSql(s, t, d); }, access,
       "INSERT INTO [Parts] ([ID],[Name],[Weight],[Kind]) VALUES (?,?,?,?);", "ID,Name,Weight,Kind"},
      {"delete by key", [](auto& s, auto&, auto& d) { return BuildDeleteSql(s, d); }, access,
       "DELETE FROM [Parts] WHERE [ID]=?;", "ID"},
      {"delete by match", [](auto& s, auto& t, auto& d) { return BuildDeleteByMatchSql(s, t, d); }, sqlite,
       "DELETE FROM \"Parts\" WHERE \"ID\"=? AND \"Name\"=? AND \"Weight\"=? AND \"Kind\"=?;", "ID,Name,Weight,Kind"},
  };
  for (const StatementCase& c : cases) {
    TableDefinition source = Parts(), target = Parts();
    FillRow(source);
    const BuiltStatement built = c.build(source, target, c.dialect);
    EXPECT_EQ(Text(built.text), c.text) << c.what;
    EXPECT_EQ(Parameters(built), c.parameters) << c.what;
  }
}

TEST(SqlStatements, NullValuesMatchWithIsNullAndAreNeverCompared) {
  TableDefinition source = Parts(true), target = Parts(true);
  FillRow(source);
  source.Column(1).SetText(u"");  // an empty text counts as NULL
  source.Column(3).SetNull();
  EXPECT_EQ(Text(BuildUpdateSql(source, target, SqlDialect::Access()).text),
            "UPDATE [Parts]  SET [Name]=?,[Weight]=? WHERE [ID]=? AND [Kind] IS NULL");
  EXPECT_EQ(Text(BuildDeleteSql(source, SqlDialect::Access()).text), "DELETE FROM [Parts] WHERE [ID]=? AND [Kind] IS NULL;");
  const BuiltStatement match = BuildDeleteByMatchSql(source, target, SqlDialect::Access());
  EXPECT_EQ(Text(match.text), "DELETE FROM [Parts] WHERE [ID]=? AND [Name] IS NULL AND [Weight]=? AND [Kind] IS NULL;");
  EXPECT_EQ(Parameters(match), "ID,Weight");
  EXPECT_NE(RowShape(source), RowShape(Parts(true)));
}

TEST(SqlStatements, CreateTableUsesEachDriversTypeWords) {
  TableDefinition table(u"Parts");
  table.AddColumn(u"ID", SQL_INTEGER, 10).SetKey();
  table.AddColumn(u"Name", SQL_VARCHAR, 50).SetNullable(true);
  table.AddColumn(u"Note", SQL_LONGVARCHAR, 0).SetNullable(true);
  table.AddColumn(u"Made", SQL_TYPE_TIMESTAMP, 23).SetNullable(true);
  table.AddColumn(u"Done", SQL_BIT, 1);
  table.AddColumn(u"Kind", SQL_TINYINT, 3).SetKey();
  EXPECT_EQ(Text(BuildCreateTableSql(table, SqlDialect::Access())),
            "CREATE TABLE [Parts] ([ID] LONG NOT NULL ,[Name] TEXT(50) NULL ,[Note] MEMO NULL ,[Made] DATE NULL ,"
            "[Done] BIT NOT NULL ,[Kind] BYTE NOT NULL,PRIMARY KEY ([ID],[Kind]));");
  EXPECT_EQ(Text(BuildCreateTableSql(table, SqlDialect::Sqlite())),
            "CREATE TABLE \"Parts\" (\"ID\" INTEGER NOT NULL ,\"Name\" VARCHAR(50) NULL ,\"Note\" LONGVARCHAR(65535) NULL ,"
            "\"Made\" TIMESTAMP NULL ,\"Done\" BIT NOT NULL ,\"Kind\" TINYINT NOT NULL,PRIMARY KEY (\"ID\",\"Kind\"));");
  TableDefinition empty(u"Empty");
  EXPECT_EQ(Text(BuildCreateTableSql(empty, SqlDialect::Sqlite())), "CREATE TABLE \"Empty\"");
}

TEST(SqlStatements, IdentifiersAreQuotedWhateverTheyHold) {
  EXPECT_EQ(Text(SqlDialect::Sqlite().Quote(u"a\"b; DROP TABLE x")), "\"a\"\"b; DROP TABLE x\"");
  EXPECT_EQ(Text(SqlDialect::Access().Quote(u"Order Details")), "[Order Details]");
}

TEST(SqlStatements, KeyOnlyTablesStillTellWhetherTheRecordExists) {
  TableDefinition source(u"Links"), target(u"Links");
  for (TableDefinition* t : {&source, &target}) {
    t->AddColumn(u"A", SQL_INTEGER, 10).SetKey();
    t->AddColumn(u"B", SQL_INTEGER, 10).SetKey();
  }
  source.Column(0).SetInteger(1);
  source.Column(1).SetInteger(2);
  EXPECT_EQ(Text(BuildUpdateSql(source, target, SqlDialect::Access()).text),
            "UPDATE [Links]  SET [A]=[A] WHERE [A]=? AND [B]=?");
}

TEST(SqlStatements, LanguageMappedColumnsWriteTheUsersLanguageWhenItHasAValue) {
  TableDefinition source(u"Parts"), target(u"Parts");
  source.AddColumn(u"ID", SQL_INTEGER, 10).SetKey();
  source.AddColumn(u"Name", SQL_VARCHAR, 50).SetLanguageColumnName(u"Name_FR");
  source.AddColumn(u"Name_FR", SQL_VARCHAR, 50).SetLanguageColumn();
  target.AddColumn(u"ID", SQL_INTEGER, 10).SetKey();
  target.AddColumn(u"Name", SQL_VARCHAR, 50);
  source.Column(0).SetInteger(1);
  source.Column(1).SetText(u"Plate");
  source.Column(2).SetText(u"Tôle");
  BuiltStatement insert = BuildInsertSql(source, target, SqlDialect::Access());
  EXPECT_EQ(Text(insert.text), "INSERT INTO [Parts] ([ID],[Name]) VALUES (?,?);");
  EXPECT_EQ(Parameters(insert), "ID,Name_FR");
  EXPECT_EQ(Text(WithValues(insert)), "INSERT INTO [Parts] ([ID],[Name]) VALUES (1,'Tôle');");
  source.Column(2).SetNull();
  EXPECT_EQ(Parameters(BuildInsertSql(source, target, SqlDialect::Access())), "ID,Name");
}

TEST(SqlStatements, ValueLiteralsForReportsKeepEveryDigitAndTheTime) {
  TableDefinition row = Parts();
  FillRow(row);
  row.Column(1).SetText(u"O'Neil");
  row.Column(2).SetDouble(1234567.891234567);
  EXPECT_EQ(Text(FormatValueLiteral(row.Column(1))), "'O''Neil'");
  EXPECT_EQ(Text(FormatValueLiteral(row.Column(2))), "1234567.891234567");
  row.Column(2).SetDouble(-0.0000004);
  EXPECT_EQ(Text(FormatValueLiteral(row.Column(2))), "-4e-07");
  ColumnDefinition made(u"Made", SQL_TYPE_TIMESTAMP, 23);
  made.SetTimestamp(SQL_TIMESTAMP_STRUCT{2009, 12, 31, 14, 30, 0, 0});
  EXPECT_EQ(Text(FormatValueLiteral(made)), "'2009-12-31 14:30:00'");
}

TEST(TableDefinitions, CopiesLeaveLanguageColumnsOutAndSizeLongTexts) {
  TableDefinition table(u"T");
  table.AddColumn(u"A", SQL_INTEGER, 10);
  table.AddColumn(u"A_FR", SQL_VARCHAR, 5).SetLanguageColumn();
  table.AddColumn(u"B", SQL_WLONGVARCHAR, 12);
  table.AddColumn(u"B_FR", SQL_VARCHAR, 5).SetLanguageColumn();
  table.AddColumn(u"C", SQL_VARCHAR, 0);
  ASSERT_TRUE(table.MarkKeyColumn(u"a"));
  EXPECT_FALSE(table.MarkKeyColumn(u"missing"));
  const TableDefinition copy(table);
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(Text(copy.Column(1).GetName()), "B");
  EXPECT_EQ(copy.Column(1).Size(), 65535);
  EXPECT_EQ(copy.Column(2).Size(), 65535);  // a text the driver reports without size is not cut to nothing
  EXPECT_TRUE(copy.HasKey());
  EXPECT_FALSE(ColumnDefinition(u"N", SQL_WVARCHAR, 5).Matches(ColumnDefinition(u"n", SQL_VARCHAR, 5)));
  EXPECT_TRUE(ColumnDefinition(u"N", SQL_VARCHAR, 5).Matches(ColumnDefinition(u"n", SQL_VARCHAR, 9)));
}

}  // namespace
}  // namespace pelvar::update

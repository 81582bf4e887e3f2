// The message and caption tables: built-in texts, overrides from the database, gaps, and the
// database-failure box.
#include "zelmo/shell/messages.h"
#include "zelmo/shell/text_tables.h"

#include "platform/db/db.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zelmo::shell {
namespace {

// Covers three layers that build on each other: the built-in texts, TextTables answering message()
// and caption() by number, and the rows that readErrorMessageRows() takes from a database file and
// fill() lays over the built-in texts. The last tests compose the failure boxes from plain
// functions, which need no TextTables object. A number without a text answers with an empty
// string, not with an error.
TEST(TextTables, CarryEveryBuiltInTextVerbatim) {
  EXPECT_EQ(defaultMessageTexts().size(), 152u);
  EXPECT_EQ(defaultCaptionTexts().size(), 264u);
  const TextTables t;
  // The expected texts are exact, blanks and spelling included, so tidying a built-in text breaks
  // this test.
  EXPECT_EQ(t.message(22), QStringLiteral(" !"));
  EXPECT_EQ(t.message(53), QStringLiteral("MirelConstrolStructure"));
  EXPECT_EQ(t.message(110), QStringLiteral("Aplication will be canceled !"));
  EXPECT_EQ(t.message(170), QStringLiteral("xUnable to load bitmap Image"));
  EXPECT_EQ(t.caption(53), QStringLiteral(" IF| B | Stat | Command"));
  EXPECT_EQ(t.caption(201), QStringLiteral("OK - Save   AD"));
  EXPECT_EQ(t.caption(218), QStringLiteral("Bermerkung"));
  EXPECT_EQ(t.caption(323), QStringLiteral("Insert Image"));
  // These numbers lie in gaps of the numbering: message 170 has a text and 171 none, caption 323
  // has one and 324 none.
  for (int n : {26, 39, 166, 171, 200}) EXPECT_EQ(t.message(n), QString()) << n;
  for (int n : {68, 206, 324, 350}) EXPECT_EQ(t.caption(n), QString()) << n;
  EXPECT_EQ(t.message(0), QString());
  EXPECT_EQ(t.caption(351), QString());
}

TEST(TextTables, RowsOverrideByTypeAndNumberFirstRowWins) {
  TextTables t;
  // The last field marks a database Null. It is needed because QString() and "" compare equal, yet
  // rows 2 and 3 must end differently.
  t.fill({{"MSG", 1, "Nachricht", false},
          {"MSG", 1, "Second", false},
          {"CAP", 1, "Rules IDE", false},
          {"MSG", 30, "No default here", false},
          {"MSG", 2, QString(), true},
          {"MSG", 3, "", false},
          {"msg", 4, "Wrong type case", false}});
  EXPECT_EQ(t.message(1), QStringLiteral("Nachricht"));
  EXPECT_EQ(t.caption(1), QStringLiteral("Rules IDE"));
  EXPECT_EQ(t.message(30), QString());  // only numbers with a built-in text are looked up
  EXPECT_EQ(t.message(2), QStringLiteral("Question"));  // a Null text keeps the built-in one
  // An empty text that is not Null does replace the built-in one.
  EXPECT_EQ(t.message(3), QString());
  EXPECT_EQ(t.message(4), QStringLiteral("is opened !"));
}

TEST(TextTables, ReadsOnlyTheProgramsOwnClassAndSurvivesLargeTables) {
  testing_support::TempDir dir;
  const auto file = dir / "MirelControlStructure.mdb";
  platform::db::Connection db = platform::db::Connection::create(file);
  // The class column is declared NOCASE, so a plain SQL comparison would also match 'zelmo'. That
  // row must still be left out, as must the 40001 rows of class GUI.
  db.executeScript(
      "CREATE TABLE ErrorMessages (ErrorClass VARCHAR(10) COLLATE NOCASE, ErrorType VARCHAR(3), ErrorNumber INTEGER,"
      " ErrorText VARCHAR(255), Note VARCHAR(255));"
      "INSERT INTO ErrorMessages VALUES ('Zelmo','MSG',1,'Override',NULL), ('zelmo','MSG',5,'Lower case class',NULL),"
      " ('Zelmo','CAP',2,NULL,NULL), ('GUI','PRP',1,'Prompt',NULL);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000)"
      " INSERT INTO ErrorMessages SELECT 'GUI','PRP',1000 + i,'Prompt ' || i, NULL FROM n;");
  const QList<ErrorMessageRow> rows = readErrorMessageRows(QString::fromStdString(file.string()));
  // The two rows are message 1 and caption 2; the Null text of caption 2 does not keep its row
  // from being read.
  ASSERT_EQ(rows.size(), 2);
  TextTables t;
  t.fill(rows);
  EXPECT_EQ(t.message(1), QStringLiteral("Override"));
  EXPECT_EQ(t.message(5), QStringLiteral("This Rule existing !"));
  EXPECT_EQ(t.caption(2), QStringLiteral("File"));
}

TEST(TextTables, StartUpFailureBoxUsesBuiltInTexts) {
  // This box appears when the tables could not be read, so its wording must not depend on database
  // rows.
  EXPECT_EQ(textLoadFailureText(),
            QStringLiteral("Database MirelConstrolStructure is not existing in ODBC\r\nAplication will be canceled !"));
}

TEST(DbErrorText, DriverTextAfterTheSecondBracketAndTheConsequence) {
  // Both bracketed prefixes are cut and the blanks around the rest trimmed.
  EXPECT_EQ(dbErrorText("MirelRules", "RulesNew", DbErrorConsequence::RecordNotSaved,
                        "[Microsoft][ODBC Driver]  Table is locked "),
            QStringLiteral("DB : MirelRules\r\nTA : RulesNew\r\nTable is locked\r\n\r\nRecord will not be saved !"));
  // With a single bracket the driver text stays whole, and an empty table name drops the TA line.
  EXPECT_EQ(dbErrorText("MirelBase", "", DbErrorConsequence::None, "[One] bracket only"),
            QStringLiteral("DB : MirelBase\r\n[One] bracket only\r\n\r\n"));
  EXPECT_EQ(dbErrorText("MirelBase", "", DbErrorConsequence::CheckSource, "x"),
            QStringLiteral("DB : MirelBase\r\nx\r\n\r\nCheck existence ODBC source or\r\nclosing design of tables in DB "
                           "MirelBase !"));
  EXPECT_TRUE(dbErrorText("A", "", DbErrorConsequence::CheckNotOk, "x").endsWith("Result of checking have not OK !"));
  // A value outside the named consequences adds no sentence, just as None does.
  EXPECT_TRUE(dbErrorText("A", "", static_cast<DbErrorConsequence>(9), "x").endsWith("\r\n\r\n"));
}

}  // namespace
}  // namespace zelmo::shell

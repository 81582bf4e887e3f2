// Carrying patch tables into a product database by each flag of "UpdateTable", read back with
// plain SQLite.
#include <gtest/gtest.h>

#include "pelvar/update/mrv_patch_database.h"
#include "tests/pelvar/update/fixture_databases.h"
#include "tests/support/temp_dir.h"

namespace pelvar::update {
namespace {

using testing::CreateDatabase;
using testing::HostConnection;
using testing::kUpdateTableSql;
using testing::Query;

constexpr const char* kPartsSql =
    "CREATE TABLE Parts ([ID] INTEGER NOT NULL, [Name] VARCHAR(50), [Weight] DOUBLE, [Made] TIMESTAMP, PRIMARY KEY ([ID]));";
class TablePatchingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDatabase(patchFile(), std::string(kUpdateTableSql) + testing::MetadataTablesSql() + kPartsSql +
        "INSERT INTO Parts VALUES (1,'Plate',1234567.891234567,'2009-12-31 14:30:15'),"
        "(2,'O''Neil',-0.0000004,NULL),(3,NULL,2.5,'2010-01-02 03:04:05');");
    CreateDatabase(targetFile(), testing::VersionTableSql(9, 0, 0, 1) + testing::MetadataTablesSql() + kPartsSql +
        "INSERT INTO InfoTableRelations VALUES (1,'Parts','ID','PrimaryKey');"
        "INSERT INTO Parts VALUES (1,'Old',1,NULL),(9,'Kept',9,NULL);");
  }
  std::filesystem::path patchFile() const { return dir_ / "patch.mdb"; }
  std::filesystem::path targetFile() const { return dir_ / "target.mdb"; }

  // Applies the patch rows (SQL values after the ID) to the target named `database`.
  bool Apply(const std::string& rows, const std::string& database = "MirelRules", int language = 9) {
    CreateDatabase(patchFile(), "DELETE FROM UpdateTable; INSERT INTO UpdateTable VALUES " + rows + ";");
    MrvPatchDatabase patch(HostConnection(patchFile()), u"patch.mdb", language);
    MrvDatabase target(HostConnection(targetFile()), MrvString::FromUtf8(database), language);
    return patch.ApplyTo(&target);
  }
  std::string Target(const std::string& sql) const { return Query(targetFile(), sql); }

  testing_support::TempDir dir_;
};

TEST_F(TablePatchingTest, UpdatesExistingRecordsInsertsNewOnesAndKeepsEveryDigitAndTheTime) {
  ASSERT_TRUE(Apply("(1,'MirelRules','Parts','Parts',0,0,0)"));
  EXPECT_EQ(Target("SELECT ID, Name, Weight = 1234567.891234567, Weight = -0.0000004, Made FROM Parts ORDER BY ID"),
            "1|Plate|1|0|2009-12-31 14:30:15.000\n2|O'Neil|0|1|NULL\n3|NULL|0|0|2010-01-02 03:04:05.000\n9|Kept|0|0|NULL");
}

TEST_F(TablePatchingTest, RowsOfOneKeyTakeEffectInTheSourcesOrder) {
  CreateDatabase(patchFile(), "CREATE TABLE Changes ([ID] INTEGER, [Name] VARCHAR(50));"
                              "INSERT INTO Changes VALUES (5,'a'),(1,'x'),(5,'b'),(6,'c'),(6,'d'),(7,'e');");
  ASSERT_TRUE(Apply("(1,'MirelRules','Changes','Parts',0,0,0)"));
  EXPECT_EQ(Target("SELECT ID, Name FROM Parts ORDER BY ID"), "1|x\n5|b\n6|d\n7|e\n9|Kept");
}

// Without every key column of the target in the source, each row is tried as an UPDATE first and
// inserted only when that matched no record.
TEST_F(TablePatchingTest, RowsMatchingNoRecordAreInsertedWhenTheTargetsKeysAreNotAllInTheSource) {
  CreateDatabase(targetFile(), "CREATE TABLE Sizes ([ID] INTEGER, [Code] VARCHAR(5), [Name] VARCHAR(50));"
                               "INSERT INTO Sizes VALUES (1,'A','old');"
                               "INSERT INTO InfoTableRelations VALUES (7,'Sizes','ID','PrimaryKey'),(8,'Sizes','Code','PrimaryKey');");
  CreateDatabase(patchFile(), "CREATE TABLE Sizes ([ID] INTEGER, [Name] VARCHAR(50)); INSERT INTO Sizes VALUES (1,'x'),(2,'y');");
  ASSERT_TRUE(Apply("(1,'MirelRules','Sizes','Sizes',0,0,0)"));
  EXPECT_EQ(Target("SELECT * FROM Sizes ORDER BY ID"), "1|A|x\n2|NULL|y");
}

// An UPDATE that breaks a constraint is tried as an INSERT, which names the row when it fails too.
TEST_F(TablePatchingTest, AnUpdateBreakingAConstraintIsTriedAsAnInsertAndNamed) {
  CreateDatabase(targetFile(), "CREATE UNIQUE INDEX PartNames ON Parts (Name);"
                               "INSERT INTO Parts VALUES (2,'b',0,NULL),(3,'c',0,NULL),(4,'d',0,NULL);");
  CreateDatabase(patchFile(), "CREATE TABLE Changes ([ID] INTEGER, [Name] VARCHAR(50));"
                              "INSERT INTO Changes VALUES (1,'a'),(2,'x'),(3,'x'),(4,'e');");
  testing::CapturedReports reports;
  EXPECT_FALSE(Apply("(1,'MirelRules','Changes','Parts',0,0,0)"));
  EXPECT_TRUE(reports.Contains("INSERT INTO \"Parts\" (\"ID\",\"Name\") VALUES (3,'x');"));
}

// New rows go in many to a statement. One that fails otherwise than on a key or NOT NULL (here on
// triggers of the product database: one refuses a row, one names a missing table) ends the patch
// and is reported with the values it ran with and the driver's reason.
TEST_F(TablePatchingTest, AFailedInsertOfNewRowsIsReportedWithItsValues) {
  const struct {
    std::string trigger, reason;
  } cases[] = {
      {"BEFORE INSERT ON Parts WHEN NEW.Name = 'draft' BEGIN SELECT RAISE(ABORT, 'drafts are no parts'); END", "drafts are no parts"},
      {"AFTER INSERT ON Parts BEGIN INSERT INTO PartLog VALUES (NEW.ID); END", "no such table: main.PartLog"},
  };
  CreateDatabase(patchFile(), "CREATE TABLE Changes ([ID] INTEGER, [Name] VARCHAR(50));"
                              "INSERT INTO Changes VALUES (5,'a'),(6,'draft'),(7,'O''Neil');");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    CreateDatabase(targetFile(), "DROP TRIGGER IF EXISTS Checked; CREATE TRIGGER Checked " + c.trigger + ";");
    testing::CapturedReports reports;
    EXPECT_FALSE(Apply("(1,'MirelRules','Changes','Parts',0,0,0)"));
    EXPECT_TRUE(reports.Contains("INSERT INTO \"Parts\" (\"ID\",\"Name\") VALUES (5,'a'),(6,'draft'),(7,'O''Neil');"))
        << ::testing::PrintToString(reports.Lines());
    EXPECT_TRUE(reports.Contains(c.reason));
    EXPECT_EQ(Target("SELECT ID FROM Parts ORDER BY ID"), "1\n9");
  }
}

// A failed INSERT of many new rows is reported as a line a reader can take in: its first five rows
// with their values and the count of the others.
TEST_F(TablePatchingTest, AFailedInsertOfManyRowsIsReportedWithItsFirstRows) {
  CreateDatabase(patchFile(), "CREATE TABLE Changes ([ID] INTEGER, [Name] VARCHAR(50));"
                              "WITH RECURSIVE n(i) AS (SELECT 11 UNION ALL SELECT i + 1 FROM n WHERE i < 1010)"
                              " INSERT INTO Changes SELECT i, 'part ' || i FROM n;");
  CreateDatabase(targetFile(), "CREATE TRIGGER Checked BEFORE INSERT ON Parts WHEN NEW.ID = 1010 BEGIN SELECT RAISE(ABORT, 'no 1010'); END;");
  testing::CapturedReports reports;
  EXPECT_FALSE(Apply("(1,'MirelRules','Changes','Parts',0,0,0)"));
  const std::string first = "INSERT INTO \"Parts\" (\"ID\",\"Name\") VALUES ";
  std::vector<std::string> statements;
  for (const std::string& line : reports.Lines())
    if (line.rfind(first, 0) == 0) statements.push_back(line);
  ASSERT_EQ(statements.size(), 1u) << ::testing::PrintToString(reports.Lines());
  // New rows go in 200 to a statement: the last one, of rows 811 to 1010, fails.
  EXPECT_EQ(statements[0].substr(first.size()),
            "(811,'part 811'),(812,'part 812'),(813,'part 813'),(814,'part 814'),(815,'part 815') \u2026 and 195 more rows");
  EXPECT_TRUE(reports.Contains("no 1010"));
}

TEST_F(TablePatchingTest, RecreateReplacesTheTableWithTheSourcesColumnsAndRows) {
  CreateDatabase(targetFile(), "DROP TABLE Parts; CREATE TABLE Parts (ID INTEGER, Other VARCHAR(5)); INSERT INTO Parts VALUES (7,'x');");
  ASSERT_TRUE(Apply("(1,'MirelRules','Parts','Parts',0,1,0)"));
  EXPECT_EQ(Target("SELECT name, type, pk FROM pragma_table_info('Parts')"),
            "ID|INTEGER|1\nName|VARCHAR(50)|0\nWeight|DOUBLE|0\nMade|TIMESTAMP|0");
  EXPECT_EQ(Target("SELECT ID FROM Parts ORDER BY ID"), "1\n2\n3");
}

TEST_F(TablePatchingTest, CreateIfMissingCreatesAMissingTableAndLeavesAnExistingOneAlone) {
  ASSERT_TRUE(Apply("(1,'MirelRules','Parts','Parts',0,0,1),(2,'MirelRules','Parts','NewParts',0,0,1)"));
  EXPECT_EQ(Target("SELECT ID, Name FROM Parts ORDER BY ID"), "1|Old\n9|Kept");
  EXPECT_EQ(Target("SELECT count(*) FROM NewParts"), "3");
}

TEST_F(TablePatchingTest, MissingTablesAreReportedAndChangeNothing) {
  testing::CapturedReports reports;
  EXPECT_TRUE(Apply("(1,'MirelRules','Nothing','Parts',0,0,0),(2,'MirelRules','Parts','Absent',0,0,0),"
                    "(3,'MirelRules','Parts','Absent',1,1,1)"));
  EXPECT_TRUE(reports.Contains("Source table Nothing not found in patch database"));
  EXPECT_TRUE(reports.Contains("Target table Absent not found in database MirelRules"));
  EXPECT_EQ(Target("SELECT count(*) FROM sqlite_master WHERE name = 'Absent'"), "0");
}

TEST_F(TablePatchingTest, DeleteRecordsBindsTheTargetsKeysInTheTargetsOrder) {
  CreateDatabase(patchFile(), "CREATE TABLE Gone ([Grade] VARCHAR(10), [Size] INTEGER); INSERT INTO Gone VALUES ('S235',10),('S355',20);");
  CreateDatabase(targetFile(), "CREATE TABLE Plates ([Size] INTEGER NOT NULL, [Grade] VARCHAR(10) NOT NULL, [Note] VARCHAR(10));"
                               "INSERT INTO Plates VALUES (10,'S235','a'),(20,'S235','b'),(20,'S355','c');"
                               "INSERT INTO InfoTableRelations VALUES (2,'Plates','Size','PrimaryKey'),(3,'Plates','Grade','PrimaryKey');");
  ASSERT_TRUE(Apply("(1,'MirelRules','Gone','Plates',1,0,0)"));
  EXPECT_EQ(Target("SELECT Size, Grade FROM Plates"), "20|S235");
}

TEST_F(TablePatchingTest, DeleteRecordsWithoutKeyInformationMatchesNullsWithIsNull) {
  CreateDatabase(patchFile(), "CREATE TABLE Gone ([A] INTEGER, [B] VARCHAR(10)); INSERT INTO Gone VALUES (1,NULL),(2,'');");
  CreateDatabase(targetFile(), "CREATE TABLE Loose ([A] INTEGER, [B] VARCHAR(10)); INSERT INTO Loose VALUES (1,NULL),(2,NULL),(1,'x');");
  testing::CapturedReports reports;
  ASSERT_TRUE(Apply("(1,'MirelRules','Gone','Loose',1,0,0)"));
  EXPECT_EQ(Target("SELECT A, B FROM Loose"), "1|x");
  EXPECT_TRUE(reports.Contains("Unable to read PrimaryKey or Unique info for table Loose!"));
}

TEST_F(TablePatchingTest, LanguageColumnsGiveTheUsersTextAndStayOutOfCreatedTables) {
  CreateDatabase(patchFile(), "CREATE TABLE Names ([ID] INTEGER NOT NULL, [Name] VARCHAR(20), [Name_FR] VARCHAR(20), PRIMARY KEY ([ID]));"
                              "INSERT INTO Names VALUES (1,'Plate','Tôle'),(2,'Bolt',NULL);"
                              "INSERT INTO Info VALUES ('Names','Name;Name_FR','LanguageDependent');");
  CreateDatabase(targetFile(), "INSERT INTO InfoTableRelations VALUES (4,'Names','ID','PrimaryKey');");
  ASSERT_TRUE(Apply("(1,'MirelRules','Names','Names',0,0,1)", "MirelRules", 1036));
  EXPECT_EQ(Target("SELECT * FROM Names ORDER BY ID"), "1|Tôle\n2|Bolt");
  ASSERT_TRUE(Apply("(1,'MirelProfiles2010','Names','Names',0,1,0)", "MirelProfiles2010", 1036));
  EXPECT_EQ(Target("SELECT * FROM Names ORDER BY ID"), "1|Tôle|Tôle\n2|Bolt|NULL");
}

TEST_F(TablePatchingTest, UnderscoresInTableNamesMatchOnlyThemselves) {
  CreateDatabase(patchFile(), "CREATE TABLE Part_List ([ID] INTEGER NOT NULL, [Name] VARCHAR(20)); INSERT INTO Part_List VALUES (1,'a');");
  CreateDatabase(targetFile(), "CREATE TABLE PartXList ([ID] INTEGER, [Other] DOUBLE);"
                               "INSERT INTO InfoTableRelations VALUES (5,'Part_List','ID','PrimaryKey');");
  ASSERT_TRUE(Apply("(1,'MirelRules','Part_List','Part_List',0,0,1)"));
  EXPECT_EQ(Target("SELECT name FROM pragma_table_info('Part_List')"), "ID\nName");
  EXPECT_EQ(Target("SELECT * FROM Part_List"), "1|a");
}

TEST_F(TablePatchingTest, AFailingRowMakesTheApplicationFail) {
  CreateDatabase(patchFile(), "CREATE TABLE Dupes ([ID] INTEGER, [Name] VARCHAR(5)); INSERT INTO Dupes VALUES (1,'a'),(1,'b');");
  CreateDatabase(targetFile(), "INSERT INTO InfoTableRelations VALUES (6,'Dupes','ID','PrimaryKey');");
  testing::CapturedReports reports;
  EXPECT_FALSE(Apply("(1,'MirelRules','Dupes','Dupes',0,1,0)"));
  EXPECT_TRUE(reports.Contains("INSERT INTO \"Dupes\" (\"ID\",\"Name\") VALUES (1,'b');"));
}

}  // namespace
}  // namespace pelvar::update

// Reading a patch's "UpdateTable" and selecting and expanding its rows for one database.
#include <gtest/gtest.h>

#include "pelvar/update/mrv_patch_database.h"
#include "tests/pelvar/update/fixture_databases.h"
#include "tests/support/temp_dir.h"

namespace pelvar::update {
namespace {

using testing::CreateDatabase;
using testing::HostConnection;
using testing::kUpdateTableSql;

// Keeps the rows in order, so comparing the string checks sequence as well as content. A row
// marked recreate gets "!", as in "B>B! ", and each row ends in a space, including the last.
std::string Describe(const UpdateTableRows& rows) {
  std::string out;
  for (const UpdateTableRow& row : rows)
    out += row.sourceTable.ToUtf8() + ">" + row.targetTable.ToUtf8() + (row.recreate ? "!" : "") + " ";
  return out;
}

class UpdateTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDatabase(dir_ / "patch.mdb", std::string(kUpdateTableSql) +
        "CREATE TABLE Prof1 (a INTEGER); CREATE TABLE Prof2 (a INTEGER); CREATE TABLE Sections (a INTEGER);"
        "CREATE TABLE SectionsOld (a INTEGER); CREATE TABLE ABC (a INTEGER);");
    CreateDatabase(dir_ / "target.mdb", testing::VersionTableSql(9, 0, 0, 1) + "CREATE TABLE Prof1 (a INTEGER); CREATE TABLE Prof2 (a INTEGER);"
                                        "CREATE TABLE PROF3 (a INTEGER); CREATE TABLE InfoTableRelations (a INTEGER);");
  }
  // Runs its SQL on the patch file SetUp made, so the DELETE drops the previous case's rows while
  // the tables that patterns match against stay.
  UpdateTableRows Select(const std::string& rows) {
    CreateDatabase(dir_ / "patch.mdb", "DELETE FROM UpdateTable;" + rows);
    MrvPatchDatabase patch(HostConnection(dir_ / "patch.mdb"), u"patch.mdb", 9);
    MrvDatabase target(HostConnection(dir_ / "target.mdb"), u"MirelRules", 9);
    // The rows are read after both local databases are destroyed, so they must not point into
    // either.
    return patch.GetUpdateTable().SelectRows(patch, target);
  }
  testing_support::TempDir dir_;
};

// Rows into InfoTableRelations come first, from the highest number down (9, 7, 5), and the rest
// follow upwards (1, 3). Database and table names match in any case, the MirelBase row drops out,
// and Prof* stays unexpanded beside InfoTableRelations.
TEST_F(UpdateTableTest, SelectsTheDatabasesRowsWithKeyRelationsFirst) {
  EXPECT_EQ(Describe(Select("INSERT INTO UpdateTable VALUES (9,'MirelRules','R9','InfoTableRelations',0,0,0),"
                            "(3,'MIRELRULES','B','B',0,1,0),(5,'MirelRules','R5','infotablerelations',0,0,0),"
                            "(1,'MirelRules','A','A',0,0,0),(2,'MirelBase','X','X',0,0,0),"
                            "(7,'MirelRules','Prof*','InfoTableRelations',0,0,0);")),
            "R9>InfoTableRelations Prof*>InfoTableRelations R5>infotablerelations A>A B>B! ");
}

TEST_F(UpdateTableTest, ExpandsPatternsIntoPairsOfMatchingTables) {
  // Two sources times three targets give six pairs. SectionsOld fails sect*s because the tail must
  // match too, while ABC fits AB*BC although both ends share its B. A pattern that finds no table
  // leaves its row as written.
  const std::pair<const char*, const char*> cases[] = {
      {"'Prof*','Prof*'", "Prof1>Prof1 Prof1>Prof2 Prof1>PROF3 Prof2>Prof1 Prof2>Prof2 Prof2>PROF3 "},
      {"'Prof?*','Profiles'", "Prof?*>Profiles "},
      {"'sect*s','T'", "Sections>T "},
      {"'AB*BC','T'", "ABC>T "},
      {"'*Data','T'", "*Data>T "},
      {"'Prof1','prof*'", "Prof1>Prof1 Prof1>Prof2 Prof1>PROF3 "},
  };
  for (const auto& [tables, expected] : cases)
    EXPECT_EQ(Describe(Select(std::string("INSERT INTO UpdateTable VALUES (1,'MirelRules',") + tables + ",0,0,0);")), expected)
        << tables;
}

TEST_F(UpdateTableTest, LongNamesAreCutTo49Characters) {
  const std::string longName(60, 'x');
  // The last of the three flags is createIfMissing; the middle one is recreate.
  const UpdateTableRows rows = Select("INSERT INTO UpdateTable VALUES (1,'MirelRules','" + longName + "','T',0,0,1);");
  ASSERT_EQ(rows.Count(), 1);
  EXPECT_EQ(rows[0].sourceTable.Length(), 49);
  EXPECT_TRUE(rows[0].createIfMissing);
}

}  // namespace
}  // namespace pelvar::update

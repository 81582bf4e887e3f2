// Version numbers read from "VlkVersion", their order, and stamping a patch's versions.
#include <gtest/gtest.h>

#include "pelvar/update/mrv_database.h"
#include "pelvar/update/mrv_patch_database.h"
#include "tests/pelvar/update/fixture_databases.h"
#include "tests/support/temp_dir.h"

namespace pelvar::update {
namespace {

using testing::CreateDatabase;
using testing::HostConnection;
using testing::Query;

// Each database is a file in dir_ named after the string passed in, which is also the database
// name that shows up in reports, as in "in target database".
class VersionTest : public ::testing::Test {
 protected:
  // A database whose VlkVersion holds the given rows ("Attribute','Value" pairs).
  std::unique_ptr<MrvDatabase> Open(const std::string& name, const std::string& sql) {
    const auto file = dir_ / (name + ".mdb");
    CreateDatabase(file, sql);
    return std::make_unique<MrvDatabase>(HostConnection(file), MrvString::FromUtf8(name), 9);
  }
  // A project patch: its projects version table and whatever else `sql` makes.
  std::unique_ptr<MrvPatchDatabase> OpenProjectPatch(const std::string& sql) {
    const auto file = dir_ / "project.mdb";
    CreateDatabase(file, sql);
    return std::make_unique<MrvPatchDatabase>(HostConnection(file), u"project.mdb", 9);
  }
  std::unique_ptr<MrvDatabase> OpenVersion(const std::string& name, int major, int minor, int sp, int build) {
    return Open(name, testing::VersionTableSql(major, minor, sp, build));
  }
  // A test's local databases are destroyed before this member, so their connections go before the
  // directory object does.
  testing_support::TempDir dir_;
};

TEST_F(VersionTest, ComparesMajorMinorServicePackAndBuildAsNumbers) {
  // `older` is the expected answer to whether a is older than b, each given as major, minor,
  // service pack, build.
  struct Case { int a[4]; int b[4]; bool older; };
  const Case cases[] = {
      {{9, 0, 0, 0}, {10, 0, 0, 0}, true},  {{10, 0, 0, 0}, {9, 9, 9, 9}, false}, {{10, 1, 2, 3}, {10, 1, 2, 4}, true},
      {{10, 1, 3, 0}, {10, 1, 2, 9}, false}, {{10, 1, 2, 3}, {10, 1, 2, 3}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const auto a = OpenVersion("a" + std::to_string(n), c.a[0], c.a[1], c.a[2], c.a[3]);
    // The increment sits here so that a and b share a number and each case gets its own two files.
    // The failure message therefore counts cases from one.
    const auto b = OpenVersion("b" + std::to_string(n++), c.b[0], c.b[1], c.b[2], c.b[3]);
    EXPECT_EQ(a->IsOlderThan(b.get()), c.older) << n;
  }
}

TEST_F(VersionTest, DigitRulesAndMissingTables) {
  const auto db = Open("digits",
                       "CREATE TABLE VlkVersion ([Attribute] VARCHAR(255), [Value] VARCHAR(255));"
                       "INSERT INTO VlkVersion VALUES ('majornumber','12a'),('CommSPNumber','12a'),('MinorNumber',''),"
                       "('BuildNumber','7'),('BuildNumber','8');");
  EXPECT_EQ(db->GetMajorNumber(), 0);
  // The same stored text, '12a', gives 0 as the major number and 12 here, so reading both through
  // one digit rule would change a result.
  EXPECT_EQ(db->GetCommSPNumber(), 12);
  EXPECT_EQ(db->GetMinorNumber(), 0);
  EXPECT_EQ(db->GetBuildNumber(), 7);  // the first row wins
  const auto none = Open("none", "CREATE TABLE Other (a INTEGER);");
  EXPECT_EQ(none->VersionTable().Pairs().Count(), 0);
  // Build 7 and service pack 12 already put db above all zeros, so a database without a version
  // table never makes it look outdated.
  EXPECT_FALSE(db->IsOlderThan(none.get()));  // no version reads 0.0.0.0
  const MrvDatabase unconnected(u"", u"Nowhere", 9);
  EXPECT_FALSE(unconnected.IsConnected());
  // Without a connection the table reads as empty instead of failing.
  EXPECT_EQ(unconnected.ProjectsVersionTable().Pairs().Count(), 0);
}

// The database replaced by a copy renamed over it, or deleted, after the launcher opened it: no
// transaction is begun on the file gone from its path, the line says why, and the file now at
// the path is left as it was put there.
TEST_F(VersionTest, NoTransactionBeginsOnAFileReplacedOrDeletedSinceItWasOpened) {
  for (const bool replaced : {true, false}) {
    SCOPED_TRACE(replaced ? "replaced" : "deleted");
    const auto database = OpenVersion("MirelRules", 9, 0, 0, 1);
    const auto file = dir_ / "MirelRules.mdb";
    if (replaced) {
      // The copy carries major number 8 where the opened database has 9, so the query at the end
      // can tell which file is at the path.
      CreateDatabase(dir_ / "copy.mdb", testing::VersionTableSql(8, 0, 0, 1));
      // Renaming puts a different file at the path while `database` stays connected to the old
      // one. Writing new content into the existing file would not produce that state.
      std::filesystem::rename(dir_ / "copy.mdb", file);
    } else {
      std::filesystem::remove(file);
    }
    // Capturing starts after the database is opened, so the lines come from BeginTransaction
    // alone.
    testing::CapturedReports reports;
    EXPECT_FALSE(database->BeginTransaction());
    EXPECT_TRUE(reports.Contains("MirelRules database, file " + file.string() + ": it was moved or deleted while it was open"))
        << ::testing::PrintToString(reports.Lines());
    if (replaced) {
      EXPECT_EQ(Query(file, "SELECT Value FROM VlkVersion WHERE Attribute='MajorNumber'"), "8");
    }
  }
}

// The target starts with a major number only: that row is updated from 9 to 10 and the others are
// inserted. Unlike a new attribute in the projects table, a missing row here causes no report.
TEST_F(VersionTest, StampingAddsMissingRowsSoThePatchIsNotAppliedAgain) {
  auto target = Open("target", "CREATE TABLE VlkVersion ([Attribute] VARCHAR(255) PRIMARY KEY NOT NULL, [Value] VARCHAR(255) NOT NULL);"
                               "INSERT INTO VlkVersion VALUES ('MajorNumber','9');");
  const auto patch = OpenVersion("patch", 10, 0, 2, 345);
  testing::CapturedReports reports;
  EXPECT_TRUE(target->StampVersion(*patch));
  EXPECT_TRUE(reports.Lines().empty());
  EXPECT_EQ(Query(dir_ / "target.mdb", "SELECT Attribute, Value FROM VlkVersion ORDER BY Attribute"),
            "BuildNumber|345\nCommMajorVersion|2010\nCommMinorVersion|1\nCommSPNumber|2\nMajorNumber|10\nMinorNumber|0");
  // A new connection makes the comparison use what was written to the file, not numbers `target`
  // may have read earlier. Equal versions are not older, so the patch is no longer due.
  const auto reopened = std::make_unique<MrvDatabase>(HostConnection(dir_ / "target.mdb"), u"target", 9);
  EXPECT_FALSE(reopened->IsOlderThan(patch.get()));
}

// An attribute makes the patch due when the target lacks it or holds a lower value. In `lower`, 7
// is above 5 and 3 equals 3, with STEEL'S matching Steel's in any case, so nothing is due.
TEST_F(VersionTest, ProjectVersionsAreDueWhenMissingOrHigherAndStampedAsParameters) {
  const auto project = OpenProjectPatch("CREATE TABLE VlkProjectsVersion ([Attribute] VARCHAR(255), [Value] VARCHAR(255));"
                                       "INSERT INTO VlkProjectsVersion VALUES ('Steel''s','5'),('Bolts','3'),('','9');");
  auto lower = Open("lower", testing::VersionTableSql(9, 0, 0, 1) + "CREATE TABLE VlkProjectsVersion ([Attribute] VARCHAR(255) PRIMARY KEY NOT NULL, [Value] VARCHAR(255) NOT NULL);"
                             "INSERT INTO VlkProjectsVersion VALUES ('STEEL''S','7'),('Bolts','3');");
  EXPECT_FALSE(lower->NeedsProjectPatch(*project));
  auto missing = Open("missing", testing::VersionTableSql(9, 0, 0, 1) + "CREATE TABLE Other (a INTEGER);");
  EXPECT_TRUE(missing->NeedsProjectPatch(*project));
  // There is no projects table in this database yet, so stamping has to create it before adding
  // rows.
  EXPECT_TRUE(missing->StampProjectsVersion(*project));
  // Two of the patch's three rows arrive, and the apostrophe in Steel's comes back single.
  EXPECT_EQ(Query(dir_ / "missing.mdb", "SELECT Attribute, Value FROM VlkProjectsVersion ORDER BY Attribute"),
            "Bolts|3\nSteel's|5");
}

// Stamping tries an UPDATE first. Steel goes from 3 to 5 quietly, but the one for Bolt's matches
// no row, which is reported before the row is added. The stamp still returns true.
TEST_F(VersionTest, AnAttributeNewToAnExistingTableCostsOneReportedUpdate) {
  const auto project = OpenProjectPatch("CREATE TABLE VlkProjectsVersion ([Attribute] VARCHAR(255), [Value] VARCHAR(255));"
                                       "INSERT INTO VlkProjectsVersion VALUES ('Steel','5'),('Bolt''s','4');");
  auto target = Open("target", testing::VersionTableSql(9, 0, 0, 1) + "CREATE TABLE VlkProjectsVersion ([Attribute] VARCHAR(255) PRIMARY KEY NOT NULL, [Value] VARCHAR(255) NOT NULL);"
                               "INSERT INTO VlkProjectsVersion VALUES ('Steel','3');");
  testing::CapturedReports reports;
  EXPECT_TRUE(target->StampProjectsVersion(*project));
  // Two lines, with no driver reason, since an UPDATE that matches nothing is not an error to the
  // driver. The statement is shown with its values filled in and the quote doubled.
  EXPECT_EQ(reports.Lines(), (std::vector<std::string>{"Error executeSQL in target database.",
                                                       "UPDATE VlkProjectsVersion SET [Value]='4' WHERE [Attribute]='Bolt''s'"}));
  EXPECT_EQ(Query(dir_ / "target.mdb", "SELECT Attribute, Value FROM VlkProjectsVersion ORDER BY Attribute"),
            "Bolt's|4\nSteel|5");
}

TEST_F(VersionTest, AFailedStampIsReportedWithItsValuesAndTheDriversReason) {
  // The trigger rejects updates of the MajorNumber row alone, so the driver itself raises the
  // error on a row that exists.
  auto target = Open("target", testing::VersionTableSql(9, 0, 0, 1) +
                                   "CREATE TRIGGER Frozen BEFORE UPDATE ON VlkVersion WHEN new.Attribute = 'MajorNumber'"
                                   " BEGIN SELECT RAISE(ABORT, 'the major number is frozen'); END;");
  const auto patch = OpenVersion("patch", 10, 0, 2, 345);
  testing::CapturedReports reports;
  EXPECT_FALSE(target->StampVersion(*patch));
  // Checked with ASSERT because the lines are indexed below. The third line, absent when an update
  // merely matches no row, holds the driver's message.
  ASSERT_EQ(reports.Lines().size(), 3u);
  EXPECT_EQ(reports.Lines()[0], "Error executeSQL in target database.");
  EXPECT_EQ(reports.Lines()[1], "UPDATE VlkVersion SET [Value]='10' WHERE [Attribute]='MajorNumber'");
  // Searches for the trigger's text only, leaving whatever the driver puts around it open.
  EXPECT_NE(reports.Lines()[2].find("the major number is frozen"), std::string::npos) << reports.Lines()[2];
}

}  // namespace
}  // namespace pelvar::update

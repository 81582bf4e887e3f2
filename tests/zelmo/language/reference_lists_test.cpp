// The reference lists and the table catalogue over small fixture databases.
#include "zelmo/language/reference_lists.h"

#include "platform/db/db.h"
#include "tests/support/temp_dir.h"

#include <QHash>
#include <gtest/gtest.h>

namespace zelmo::language {
namespace {

// Gives each test its own folder of small databases and the lookup that ReferenceLists uses to
// find them. A test decides which databases exist by what it creates or removes.
class ReferenceListsTest : public ::testing::Test {
 protected:
  // Creates the file, fills it, and only then records its connection string, so a name can be
  // looked up once its tables are there.
  void makeDatabase(const QString& name, const QString& script) {
    const auto file = dir_ / (name.toStdString() + ".mdb");
    platform::db::Connection::create(file).executeScript(script);
    strings_.insert(name, "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=" + QString::fromStdString(file.string()));
  }
  // The databases of the table catalogue. System tables appear in two spellings of the prefix,
  // Shared exists in two databases to show which one wins, and the roles are inserted out of
  // order.
  void makeCatalogue() {
    makeDatabase("MirelRules", "create table RulesNew(JointID text); create table MSysObjects(x); create table msysX(x);");
    makeDatabase("MirelAddition", "create table Shared(x);");
    makeDatabase("MirelProfiles", "create table Profiles(x);");
    makeDatabase("MirelDetails", "create table Details(x);");
    makeDatabase("MirelBase", "create table Shared(x); create table ModelRole(Key text);"
                              "insert into ModelRole values('Web'),('Beam'),('Flange');");
    makeDatabase("MirelSettings", "create table SomeTable(Key integer primary key, Section text, Width double);");
  }
  // The lookup reads strings_ when it is called, not when the lists are built, so databases added
  // or removed later count. An unknown name gives an empty connection string. The lists must not
  // outlive the fixture, whose pointer they hold.
  ReferenceLists lists() {
    return ReferenceLists([this](const QString& name) { return strings_.value(name); });
  }

  testing_support::TempDir dir_;
  // Logical database name to connection string; taking an entry out makes that database
  // unreachable although its file remains.
  QHash<QString, QString> strings_;
};

// The order is that of the databases first and of creation within each one, so ModelRole follows
// Shared. MSysObjects and msysX are both left out, whatever their case.
TEST_F(ReferenceListsTest, CatalogueLeavesOutSystemTablesAndKeepsDatabaseOrder) {
  makeCatalogue();
  ReferenceLists l = lists();
  l.loadTables();
  QStringList names;
  for (const TableListEntry& e : l.tables()) names.append(e.database + "." + e.name);
  EXPECT_EQ(names, (QStringList{"MirelRules.RulesNew", "MirelAddition.Shared", "MirelProfiles.Profiles",
                                "MirelDetails.Details", "MirelBase.Shared", "MirelBase.ModelRole",
                                "MirelSettings.SomeTable"}));
  EXPECT_EQ(l.tables()[0].upperName, QStringLiteral("RULESNEW"));
  // The name is trimmed and compared without case. Of the two Shared tables the one in the earlier
  // database is given, so MirelAddition hides MirelBase here.
  EXPECT_EQ(l.tableDatabase(" shared "), QStringLiteral("MirelAddition"));
  EXPECT_EQ(l.tableDatabase("nothing"), QString());
  // The argument is an index into tables(): 6 is SomeTable, the last of the seven entries.
  EXPECT_EQ(l.tableColumns(6), (QStringList{"Key", "Section", "Width"}));
}

// A name may stand alone or be qualified by its database, and a qualified one must name the
// database that really holds the table.
TEST_F(ReferenceListsTest, TableReferences) {
  makeCatalogue();
  ReferenceLists l = lists();
  l.loadTables();
  EXPECT_TRUE(l.isKnownTable("  sometable "));
  EXPECT_TRUE(l.isKnownTable("MirelSettings.SomeTable"));
  EXPECT_TRUE(l.isKnownTable("mirelsettings.sometable"));
  EXPECT_FALSE(l.isKnownTable("MirelBase.SomeTable"));
  EXPECT_TRUE(l.isKnownTable("SomeTable", "MirelSettings"));
  // Once the database is given separately the name is taken as a plain table name, so a qualified
  // one is not found.
  EXPECT_FALSE(l.isKnownTable("MirelSettings.SomeTable", "MirelSettings"));
  EXPECT_FALSE(l.isKnownTable("MSysObjects"));
}

// The rows were inserted as Web, Beam, Flange, so the order comes from the loading and not from
// the table.
TEST_F(ReferenceListsTest, RolesAreOrdered) {
  makeCatalogue();
  ReferenceLists l = lists();
  l.loadRoles();
  EXPECT_EQ(l.roles(), (QStringList{"Beam", "Flange", "Web"}));
}

// Tables written during the run (an import) reach the catalogue and the roles; a database
// that cannot be read then leaves its list as it was and is named.
TEST_F(ReferenceListsTest, ReloadingFollowsTablesWrittenDuringTheRun) {
  makeCatalogue();
  ReferenceLists l = lists();
  l.loadTables();
  l.loadRoles();
  // Writes through a separate connection, behind the back of the lists, as an import would. The
  // next check shows that they answer from what was loaded earlier until they are reloaded.
  platform::db::Connection(strings_.value("MirelRules")).execute("create table JointBoltSizes(Key text)");
  platform::db::Connection(strings_.value("MirelBase")).execute("insert into ModelRole values('Cleat')");
  EXPECT_FALSE(l.isKnownTable("JointBoltSizes"));
  // An empty result means that each list could be read again.
  EXPECT_EQ(l.reloadCatalogueLists(), QStringList());
  EXPECT_EQ(l.tableDatabase("jointboltsizes"), QStringLiteral("MirelRules"));
  EXPECT_EQ(l.roles(), (QStringList{"Beam", "Cleat", "Flange", "Web"}));

  // Removes the table the roles come from, while MirelBase itself can still be opened and its
  // other tables listed.
  platform::db::Connection(strings_.value("MirelBase")).execute("drop table ModelRole");
  platform::db::Connection(strings_.value("MirelRules")).execute("drop table JointBoltSizes");
  // One failing list does not stop the other: the roles keep their four earlier values, and the
  // tables are read anew, so JointBoltSizes is gone. The failure is returned as text beginning
  // with the database name instead of being thrown.
  const QStringList failures = l.reloadCatalogueLists();
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures[0].startsWith(QStringLiteral("MirelBase: "))) << failures[0].toStdString();
  EXPECT_EQ(l.roles(), (QStringList{"Beam", "Cleat", "Flange", "Web"}));
  EXPECT_FALSE(l.isKnownTable("JointBoltSizes"));
}

// The three lists are loaded separately from the same database. Unlike the roles, the function
// names keep the order of their rows: MRVSUB1 stays before CT_IF.
TEST_F(ReferenceListsTest, FunctionLibrary) {
  makeDatabase("MirelZelmo",
               "create table Function(Name text); insert into Function values('MRVSUB1'),('CT_IF');"
               "create table Class(Class integer, Typ text); insert into Class values(5,'Plate'),(203,'Beam');"
               "create table InputParam(Param text); insert into InputParam values('Any');");
  ReferenceLists l = lists();
  l.loadFunctionNames();
  l.loadClasses();
  l.loadInputParams();
  EXPECT_EQ(l.functionNames(), (QStringList{"MRVSUB1", "CT_IF"}));
  ASSERT_EQ(l.classes().size(), 2);
  EXPECT_EQ(l.classes()[1].number, 203);
  EXPECT_EQ(l.classes()[1].name, QStringLiteral("Beam"));
  EXPECT_EQ(l.inputParams(), QStringList{"Any"});
}

// Each load throws a ReferenceLoadError that tells which list and which database failed. An
// exception of another type would not be caught here and would fail the test.
TEST_F(ReferenceListsTest, FailuresNameTheDatabaseThatFailed) {
  makeDatabase("MirelZelmo", "create table Class(Class integer, Typ text); insert into Class values(40000,'Big');");
  ReferenceLists l = lists();
  try {
    l.loadClasses();
    // Reached only if nothing was thrown. 40000 fits the database column but not a 16-bit class
    // number.
    FAIL() << "a class number above 32767 must fail";
  } catch (const ReferenceLoadError& e) {
    EXPECT_EQ(e.source(), ReferenceLoadError::Source::FunctionLibrary);
    EXPECT_EQ(e.database(), QStringLiteral("MirelZelmo"));
  }
  try {
    l.loadRoles();  // no MirelBase at all
    FAIL();
  } catch (const ReferenceLoadError& e) {
    EXPECT_EQ(e.source(), ReferenceLoadError::Source::Roles);
    EXPECT_EQ(e.database(), QStringLiteral("MirelBase"));
  }
  makeCatalogue();
  // The lists were built before this catalogue existed, which works because names are looked up at
  // load time. Three databases can still be read before the missing one.
  strings_.remove("MirelDetails");
  try {
    l.loadTables();
    FAIL();
  } catch (const ReferenceLoadError& e) {
    EXPECT_EQ(e.database(), QStringLiteral("MirelDetails"));
    // What was read from the earlier databases is not kept: the catalogue stays empty rather than
    // half filled.
    EXPECT_TRUE(l.tables().isEmpty());
  }
}

}  // namespace
}  // namespace zelmo::language

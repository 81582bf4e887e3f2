// The profile catalogue: where a row's profile is looked for, the text a chosen profile gives,
// the class pictures, the user profile import on the sample installation, and the window
// positioned on a row and applying a grade to it.
#include "tarsel/edit/catalogue.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

#include <QAction>
#include <QColor>
#include <QTableView>

#include "platform/db/db.h"
#include "platform/registry/registry.h"
#include "platform/ui/scripted_ui.h"
#include "tarsel/edit/catalogue_window.h"
#include "tarsel/edit/record_table_model.h"
#include "tarsel/edit/user_profiles.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/program_state.h"
#include "tests/support/sample_installation.h"

using namespace tarsel;
using platform::db::Connection;

namespace {

// rel must not begin with a slash: joining an absolute path with the / operator of std::filesystem
// discards the root. No slash is added at the end, so callers that need a folder add it
// themselves.
QString pathOf(const testing_support::SampleInstallation& sample, const char* rel) {
  return QString::fromStdString((sample.hostRoot() / rel).string());
}

}  // namespace

TEST(TarselCatalogue, SplitsTheRowProfile) {
  struct Case {
    const char *cls, *profile;
    int count, result;
    const char *shortName, *prefix;
  };
  // For plates the part before the x is split off: "_300x10" gives "10" in _8568 but "_10" in
  // _19903, where the names keep the underscore. A count of 2 takes the leading 2 off "2L50x5" and
  // returns it as the prefix. With no class, a leading underscore still leads to a class, while a
  // bare "20" gives result 1 and empty texts.
  const Case cases[] = {
      {"_8568", "_300x10", 1, 0, "10", ""},     {"_3626", "_200x8", 1, 0, "8", ""},
      {"_19903", "_300x10", 1, 0, "_10", ""},   {"", "_250x12", 1, 0, "_12", ""},
      {"L8509-93", "2L50x5", 2, 0, "L50x5", "2"}, {"I8239-89", "20", 1, 0, "20", ""},
      {"", "20", 1, 1, "", ""},
  };
  for (const Case& c : cases) {
    const LocatedProfile p = splitRowProfile(c.cls, c.profile, c.count);
    EXPECT_EQ(p.result, c.result) << c.profile;
    EXPECT_EQ(p.shortName, c.shortName) << c.profile;
    EXPECT_EQ(p.countPrefix, c.prefix) << c.profile;
  }
  // The class the empty key was resolved to, which the table above does not check.
  EXPECT_EQ(splitRowProfile("", "_250x12", 1).classKey, "_19903");
  // The way back from a short name to a row's text: "_12" with "250" becomes "_250x12", and "5"
  // with "300" becomes "_300x5". Other classes, such as the angle below, give the short name as it
  // is.
  EXPECT_EQ(appliedProfileText("_19903", "_12", "250"), "_250x12");
  EXPECT_EQ(appliedProfileText("_8568", "5", "300"), "_300x5");
  EXPECT_EQ(appliedProfileText("L8509-93", "L63x6", ""), "L63x6");
  // Both are plate classes, so they count as one kind although their short names are written
  // differently.
  EXPECT_TRUE(sameProfileKind("_8568", "_19903"));
  EXPECT_FALSE(sameProfileKind("L8509-93", "_19903"));
}

TEST(TarselCatalogue, ClassPictures) {
  struct Case {
    const char *pict, *key;
    int index;
  };
  // A picture code decides before the key does: "dt" gives 0 although L8509-93 alone gives 1, and
  // the unknown "zz" gives -1 without falling back to the key. Without a code the start of the key
  // decides, and longer matches matter: L8510-86 differs from L8509-93, "Usr" gives 7, "U8240-97"
  // gives 3, and "Us1" matches neither.
  const Case cases[] = {{"dt", "L8509-93", 0}, {"us", "x", 7},     {"P", "", 10},        {"zz", "I", -1},
                        {"", "I8239-89", 0},  {"", "L8509-93", 1}, {"", "L8510-86", 2},  {"", "U8240-97", 3},
                        {"", "Us1", -1},      {"", "C1", 3},       {"", "AB142x", 8},    {"", "R1", 4},
                        {"", "S1", 5},        {"", "_19903", 6},   {"", "stair", 9},     {"", "UsrA", 7},
                        {"", "Usr", 7},      {"", "Q", -1}};
  for (const Case& c : cases) EXPECT_EQ(classPictureIndex(c.pict, c.key), c.index) << c.pict << "/" << c.key;
}

TEST(TarselCatalogue, ImportsAndRefreshesUserProfiles) {
  testing_support::SampleInstallation sample;
  Connection profiles(pathOf(sample, "Tavrina/Data/MirelProfiles2010.mdb"));
  Connection own(pathOf(sample, "Tavrina/Data/vorek.mdb"));
  // Read before the import, because the new classes are numbered upwards from this value.
  const int maxIndex = own.scalar("SELECT MAX(\"INDEX\") FROM matgost").toInt();

  std::vector<UserProfileClass> classes = listUserProfileClasses(profiles, own);
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_FALSE(classes[0].imported);
  EXPECT_TRUE(classes[0].ticked);
  // The return value counts profiles, not classes. The classes come ticked from the listing, so
  // the list can be passed on unchanged.
  EXPECT_EQ(importUserProfileClasses(profiles, own, classes), 4);  // three boxes, one channel ("zzzz" left out)
  // Each imported class takes the next step of 10 in list order: with a highest index of 500 the
  // box class would get 510 and the channel class 520.
  EXPECT_EQ(own.scalar("SELECT \"INDEX\" FROM matgost WHERE \"KEY\" = 'UsrBox-01'").toInt(), maxIndex + 10);
  EXPECT_EQ(own.scalar("SELECT \"INDEX\" FROM matgost WHERE \"KEY\" = 'UsrCh-02'").toInt(), maxIndex + 20);
  // The inner SELECT sorts by key so that the names are joined in the order in which they were
  // imported.
  EXPECT_EQ(own.scalar("SELECT group_concat(SHORTNAME, ',') FROM (SELECT SHORTNAME FROM main WHERE KEYMATER = "
                       "'UsrBox-01' ORDER BY key)").toString(),
            "Кс200x6,Кс300x8,Кс400x10");
  EXPECT_EQ(own.scalar("SELECT COUNT(*) FROM main WHERE SHORTNAME LIKE '%zzzz%'").toInt(), 0);

  // Imported now: listed below and unticked, since nothing is missing.
  classes = listUserProfileClasses(profiles, own);
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_TRUE(classes[0].imported);
  // The "zzzz" entry that was left out must not count as missing, or the class would be ticked
  // again after every import.
  EXPECT_FALSE(classes[0].ticked);

  // A profile added in the host comes over once.
  profiles.execute("INSERT INTO USR_BOX_01 VALUES ('Кс500x12', 'СТО 01', 23000, 180)");
  // The ticks are worked out when the classes are listed, so the list is read again after the
  // host's table has changed.
  classes = listUserProfileClasses(profiles, own);
  EXPECT_TRUE(classes[0].ticked);
  EXPECT_EQ(refreshUserProfileClasses(profiles, own, classes), 1);
  // The list is still the one from before the refresh, with the class ticked. The 0 shows that the
  // refresh compares with what is stored and does not add a profile twice.
  EXPECT_EQ(refreshUserProfileClasses(profiles, own, classes), 0);

  // Deleting takes the class and its profiles; a catalogue class is never deleted.
  EXPECT_FALSE(deleteUserClass(own, "L8509-93"));
  EXPECT_TRUE(deleteUserClass(own, "UsrBox-01"));
  // The profiles hang on the class only through KEYMATER, so the delete has to clear them from
  // main as well as the class itself.
  EXPECT_EQ(own.scalar("SELECT COUNT(*) FROM main WHERE KEYMATER = 'UsrBox-01'").toInt(), 0);
}

TEST(TarselCatalogue, LocatesARowsProfileAndAppliesAGrade) {
  testing_support::SampleInstallation sample;
  platform::ui::ScriptedUi::install();
  ProgramState state;
  state.startUp(platform::registry::Registry::fromEnvironment(), pathOf(sample, "Tavrina/Bin") + '/');
  ASSERT_TRUE(state.ADOCmdb);
  state.ADOCmdb->execute(
      "INSERT INTO allm (sortt, mp, ismp, PROFCLASS, PROFILE, compprofqty, MATER, BE_PL, HANDLER) VALUES (1, '1', '1', "
      "'L8509-93', '2L50x5', 2, 'С245', 'beam', '1A')");
  // A known mass, so that the test can see it blanked by the applied grade and brought back by
  // restoreRow.
  state.ADOCmdb->execute("UPDATE allm SET WEIGHT = 15.2, weight_s = '15.20'");
  GridModel grid;
  grid.open(*state.ADOCmdb);
  QList<PostedEdit> posted;
  QObject::connect(&grid, &GridModel::rowPosted, [&](int, const PostedEdit& e) { posted << e; });

  TFprofmat catalogue(state);
  // Row 0 becomes the row the choice is written to. It is this target that lets ToolButton2 be
  // enabled; the next test opens the catalogue without one and finds the button off.
  catalogue.setApplyTarget(&grid, 0);
  // 0 means found, as in splitRowProfile. The row's "2L50x5" with a count of 2 is looked up as
  // "L50x5", the name checked on the located line.
  ASSERT_EQ(catalogue.LocateProfile("L8509-93", "2L50x5", 2), 0);
  EXPECT_TRUE(catalogue.ToolButton2->isEnabled());
  const QModelIndex located = catalogue.dxDBGrid1->currentIndex();
  ASSERT_TRUE(located.isValid());
  EXPECT_EQ(catalogue.profiles().text(located.row(), "SHORTNAME"), "L50x5");
  // Three grade captions of the class show as columns.
  EXPECT_EQ(catalogue.profiles().headerData(3, Qt::Horizontal).toString(), "С245");

  // The name cell is no grade: nothing happens.
  catalogue.ToolButton2Click();
  // Locating left the current cell on the profile name, so this click had no grade column to take
  // a grade from.
  EXPECT_TRUE(posted.isEmpty());
  const int l63 = catalogue.profiles().findRow("SHORTNAME", "L63x6");
  ASSERT_GE(l63, 0);
  // The column picks the grade and the row picks the profile: CURMATER3 on L63x6 gives С345 in the
  // checks below.
  catalogue.selectProfile(l63, "CURMATER3");
  catalogue.ToolButton2Click();
  // Profile and grade go out as one edit, PROFMAT, so a listener handles them together and one set
  // of old values undoes both.
  ASSERT_EQ(posted.size(), 1);
  EXPECT_EQ(posted[0].property, "PROFMAT");
  EXPECT_EQ(posted[0].chosenClass, "L8509-93");
  EXPECT_EQ(posted[0].chosenProfile, "L63x6");
  // The edit carries the catalogue name "L63x6", while the row keeps its count: the prefix 2 goes
  // back in front.
  EXPECT_EQ(grid.text(0, "PROFILE"), "2L63x6");
  EXPECT_EQ(grid.text(0, "MATER"), "С345");
  // The stored mass belonged to the old profile and is emptied. The "?" checked below is only what
  // the cells display for it.
  EXPECT_EQ(grid.text(0, "WEIGHT"), "");
  // The mass cells no longer show the old mass: they wait for the next read.
  for (const char* field : {"WEIGHT", "weight_s"}) {
    const QModelIndex mass = grid.index(0, grid.columnOfField(field));
    EXPECT_EQ(mass.data().toString(), "?") << field;
    EXPECT_NE(mass.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red)) << field;
    EXPECT_TRUE(mass.data(Qt::ToolTipRole).toString().contains("считывании")) << field;
  }
  // A write-back that failed puts the mass back, and with it the figure.
  grid.restoreRow(0, posted[0].oldValues);
  EXPECT_EQ(grid.index(0, grid.columnOfField("weight_s")).data().toString(), "15.20");
  grid.close();
}

TEST(TarselCatalogue, ToolButtonOpeningCannotApplyAndEditingShowsTheFigures) {
  testing_support::SampleInstallation sample;
  platform::ui::ScriptedUi::install();
  ProgramState state;
  state.startUp(platform::registry::Registry::fromEnvironment(), pathOf(sample, "Tavrina/Bin") + '/');
  TFprofmat catalogue(state);
  // Empty class and profile open the catalogue without a row to look for, and no setApplyTarget
  // call came before, so there is nothing to apply to.
  catalogue.LocateProfile(QString(), QString(), 1);
  EXPECT_FALSE(catalogue.ToolButton2->isEnabled());
  EXPECT_TRUE(catalogue.dxDBGrid1->isColumnHidden(0));
  catalogue.TBedit->trigger();
  EXPECT_FALSE(catalogue.dxDBGrid1->isColumnHidden(0));
  // An edit in the editing mode is stored in the catalogue.
  const QModelIndex name = catalogue.profiles().index(0, 2);
  // setData writes straight through to the main table, as the count on the next line shows; no
  // separate save step is needed.
  ASSERT_TRUE(catalogue.profiles().setData(name, "Новый"));
  EXPECT_EQ(state.ADOCmdb->scalar("SELECT COUNT(*) FROM main WHERE SHORTNAME = 'Новый'").toInt(), 1);
  catalogue.TBedit->trigger();
  // The second trigger ends the editing mode, and the same cell that took the new name is
  // read-only again.
  EXPECT_FALSE(catalogue.profiles().flags(name) & Qt::ItemIsEditable);
}

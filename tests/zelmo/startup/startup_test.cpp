// Zelmo starting on the sample installation under the offscreen platform: the main window
// with the rule base loaded and its texts in place, a screenshot kept as an artifact, and an
// exit that leaves a valid, compacted rule database.
#include "zelmo/shell/startup.h"

#include "platform/db/db.h"
#include "platform/ui/scripted_ui.h"
#include "tests/support/database_states.h"
#include "tests/support/sample_installation.h"
#include "tests/support/stranger_database.h"
#include "zelmo/shell/band_strip.h"
#include "zelmo/shell/main_window.h"
#include "zelmo/shell/panes.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/splash_window.h"

#include <QAction>
#include <QDir>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <gtest/gtest.h>

namespace zelmo::shell {
namespace {

namespace fs = std::filesystem;
using platform::registry::Registry;

// Runs starting::startUp() against a sample installation and looks at what comes out: a main
// window, or a StartupFailure carrying the text of the box. GoogleTest builds a new fixture for
// each test, so a test may damage databases or registry values before the start. Such preparation
// has to come before the ZelmoContext is made and startUp() is called. Message boxes go to
// ScriptedUi, whose shown() list lets a test count what the user would have seen.
class StartupTest : public ::testing::Test {
 protected:
  StartupTest() : dataHome_("XDG_DATA_HOME", (dataDir_ / "data").string()) {}
  fs::path database(const char* name) const { return sample_.hostRoot() / "Tavrina/Data" / name; }

  // The order of these members matters: dataHome_ is initialised from the path of dataDir_, and
  // members are constructed in the order of declaration. The environment variable is thus set
  // before sample_ is built.
  testing_support::TempDir dataDir_;
  testing_support::ScopedEnv dataHome_;
  testing_support::SampleInstallation sample_;
};

// Lists the column 0 texts of the direct children in tree order, without grandchildren. A null
// item gives an empty list, so a missing node shows up as a failed comparison and not as a crash.
QStringList childTexts(QTreeWidgetItem* item) {
  QStringList texts;
  for (int i = 0; item && i < item->childCount(); ++i) texts.append(item->child(i)->text(0));
  return texts;
}

// Follows one session from start to exit on a single window, so the steps depend on their order:
// what is opened, toggled and resized on the way decides which settings the exit writes.
TEST_F(StartupTest, ShowsTheMainWindowWithTheRuleBaseAndExitsCompacted) {
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
  {
    // The remembered rules must be stored before the start reads them. Rule3 names a rule that is
    // not in the rule base, and the menu entries checked further down therefore hold two names,
    // not three.
    platform::settings::SettingsStore store(Registry::fromEnvironment());
    store.saveSetting("Zelmo", "Rules", "Rule1", "CR-BC_EndPlate");
    store.saveSetting("Zelmo", "Rules", "Rule2", "SR-SUB_Hole");
    store.saveSetting("Zelmo", "Rules", "Rule3", "CR-NoSuchRule");
  }
  ZelmoContext context(Registry::fromEnvironment());
  SplashWindow splash;
  std::unique_ptr<MainWindow> window = starting::startUp(context, &splash);
  ASSERT_TRUE(window);
  // No recorded box means the start went through without a complaint to the user.
  EXPECT_TRUE(ui.shown().empty());
  EXPECT_FALSE(splash.isVisible());

  EXPECT_EQ(window->windowTitle(), QStringLiteral("Zelmo"));
  EXPECT_EQ(splash.versionLabel()->text(), QStringLiteral("version 2.1.327"));
  QTabWidget* tabs = window->treePane()->tabs();
  EXPECT_EQ(tabs->tabText(2), QStringLiteral("Empty Rule"));
  EXPECT_TRUE(tabs->isEnabled());
  EXPECT_EQ(window->toolbarButton(4, "Stacks")->toolTip(), QStringLiteral("Stacks"));
  EXPECT_EQ(window->menuCommand("mnuExit")->text(), QStringLiteral("Exit"));

  const RuleTreeSet& trees = window->treePane()->trees();
  // The list comparison includes the order, so this also pins how the rules are sorted under their
  // node.
  EXPECT_EQ(childTexts(trees.comRul->node("rcr")),
            (QStringList{"BB_Draft", "BB_Notched", "BC_AllItems", "BC_EndPlate", "BC_FinPlate", "BC_Haunch", "BP_Simple",
                         "BR_Gusset"}));
  EXPECT_EQ(childTexts(trees.nulRul->node("rnr")), (QStringList{"BB_Cleat", "BP_Anchor"}));
  EXPECT_EQ(trees.subRul->node("rsr")->childCount(), 8);
  EXPECT_EQ(childTexts(trees.categorie->node("r")),
            (QStringList{"BasePlates", "BeamBeam", "BeamColumn", "Bracing", "Dialogs", "None", "Subrules", "Untitled"}));
  EXPECT_EQ(childTexts(trees.categorie->node("CATNone")), QStringList{"OLD_Splice"});

  // The remembered rules: menu items and their branches, the called rules transitively.
  EXPECT_EQ(window->rememberedMenuEntries(), (QStringList{"CR-BC_EndPlate", "SR-SUB_Hole"}));
  // SUB_Hole stands here as a called rule and also has a branch of its own in the sub rule tree,
  // because it was remembered itself as Rule2.
  EXPECT_EQ(childTexts(trees.comRul->node("DEPComRul_BC_EndPlate")),
            (QStringList{"SUB_EndPlate", "SUB_Stiffener", "SUB_BoltGroup", "SUB_Welds", "SUB_BoltRow", "SUB_Hole"}));
  EXPECT_EQ(childTexts(trees.subRul->node("USESubRul_SUB_Hole")).size(), 10);
  EXPECT_EQ(context.ruleBase.defaultOwner.companyName, QStringLiteral("TAVRINA"));
  EXPECT_EQ(window->statusPanel(1)->text(), QString());
  EXPECT_EQ(window->dataSources().size(), 6);

  // A click builds a rule's branches and expands it in both trees; the next one collapses it.
  QTreeWidgetItem* notched = trees.comRul->node("ComRul_BB_Notched");
  // The signal is emitted directly, which runs the connected handler without a simulated mouse
  // press at a screen position.
  emit trees.comRul->itemClicked(notched, 0);
  // This stops the test if the branches were not built, since the next lines dereference nodes
  // that would then be null.
  ASSERT_NE(trees.comRul->node("ComRulP_BB_Notched"), nullptr);
  EXPECT_EQ(trees.comRul->node("ComRulNF_BB_Notched")->text(0), QStringLiteral("  NF - ToDo"));
  EXPECT_EQ(trees.categorie->node("ComRulTPS_BB_Notched")->text(0), QStringLiteral("TPS"));
  EXPECT_EQ(trees.comRul->node("CAT1ComRul_BB_Notched")->text(0), QStringLiteral("BeamBeam"));
  EXPECT_TRUE(notched->isExpanded());
  emit trees.comRul->itemClicked(notched, 0);
  EXPECT_FALSE(notched->isExpanded());
  EXPECT_FALSE(trees.categorie->node("ComRul_BB_Notched")->isExpanded());

  // The toolbar pop-up hides the debugger's band.
  QAction* debuggerItem = window->menuCommand("mnuTool7");
  // The first trigger must hide the band and the second bring it back, which holds only if the
  // band is visible after the start.
  debuggerItem->trigger();
  EXPECT_FALSE(window->bandStrip()->bandVisible(window->bandStrip()->bandOfTag(7)));
  debuggerItem->trigger();
  EXPECT_TRUE(window->bandStrip()->bandVisible(window->bandStrip()->bandOfTag(7)));

  // One action per command serves menu and toolbar; standard ones wear the icon theme's picture.
  QAction* save = window->menuCommand("mnuSaveDB");
  // This compares pointers: menu and toolbar share one QAction, so enabling or renaming it changes
  // both places at once.
  EXPECT_EQ(window->toolbarButton(3, "RuleDB"), save);
  EXPECT_EQ(save->text(), QStringLiteral("Save DB"));
  EXPECT_EQ(save->toolTip(), QStringLiteral("Save DB"));
  // Text and tooltip can differ on the same action: here the menu wording is "Change string" while
  // the tooltip says "Replace".
  EXPECT_EQ(window->toolbarButton(5, "Replace")->text(), QStringLiteral("Change string"));
  EXPECT_EQ(window->toolbarButton(5, "Replace")->toolTip(), QStringLiteral("Replace"));
  EXPECT_EQ(save->icon().name(), QStringLiteral("document-save"));
  EXPECT_TRUE(window->toolbarButton(7, "1plus")->icon().name().isEmpty());  // the drawn badge
  EXPECT_TRUE(window->commandTable().find("mnuTreeS")->has(commands::RunsLocked));

  // The command lock over the real window: the table's lock list, panes, menus, tree tabs.
  CommandLock& lock = window->commandLock();
  EXPECT_EQ(lock.commandCount(), 56);
  // The step button is already disabled before the lock is taken. It must still be disabled after
  // unlockCommands(), so unlocking may not simply enable every command; NewComRul, enabled
  // afterwards, is the counterpart.
  QAction* step = window->toolbarButton(7, "1plus");
  EXPECT_FALSE(step->isEnabled());
  lock.lockCommands();
  EXPECT_FALSE(window->toolbarButton(1, "NewComRul")->isEnabled());
  // A menu is greyed through its menuAction(), the entry that stands for it in the menu bar.
  EXPECT_FALSE(window->fileMenu()->menuAction()->isEnabled());
  lock.unlockCommands();
  EXPECT_TRUE(window->toolbarButton(1, "NewComRul")->isEnabled());
  EXPECT_FALSE(step->isEnabled());

  const QString artifacts = QString::fromStdString((testing_support::binaryDir() / "artifacts").string());
  // mkpath() creates missing parent directories and also succeeds when the directory is already
  // there; save() takes the picture format from the .png ending.
  QDir().mkpath(artifacts);
  EXPECT_TRUE(window->grab().save(artifacts + "/zelmo-main-window.png"));

  // Break marks of a debugger run toggle once per double click, also after the trees were
  // reloaded.
  window->reloadRuleBase();
  window->ruleWindows().openCompleteRule("BC_EndPlate");
  window->toolbarButton(7, "P")->trigger();
  QListWidget* marks = window->debugPane()->marks();
  // Row 1 is used below, so the listing needs at least two rows.
  ASSERT_GT(marks->count(), 1);
  emit marks->itemDoubleClicked(marks->item(1));
  EXPECT_EQ(marks->item(1)->text(), QStringLiteral(">"));
  window->toolbarButton(7, "Cancel")->trigger();
  window->ruleWindows().closeAll();  // the rule and the sub rules its listing opened

  // The exit keeps the normal size the next load restores, and the stacks pane's share.
  window->showNormal();
  window->menuCommand("mnuStacks")->trigger();
  window->resize(900, 700);
  // Pending layout events must be handled first, otherwise the heights read below could still be
  // those from before the resize. The size is read back because the layout's minimum may not allow
  // exactly 900 by 700.
  QCoreApplication::processEvents();
  const QSize normalSize = window->size();
  // The share is the stacks pane's part of both heights together: 150 pixels under an area of 450
  // give 150 / 600 = 0.25.
  const double stackShare =
      double(window->stackPane()->height()) / (window->mdiArea()->height() + window->stackPane()->height());

  const auto sizeBefore = fs::file_size(database("MirelRules.mdb"));
  bool ended = false;
  // The replaced ending only sets a flag, so the test process lives on and can inspect what the
  // exit left behind.
  window->setEndProgram([&] { ended = true; });
  EXPECT_TRUE(window->exitSequence());
  EXPECT_TRUE(ended);
  platform::db::Connection rules(QString::fromStdString(database("MirelRules.mdb").string()));
  // SQLite's integrity check answers with the single word "ok" when it finds no damage.
  EXPECT_EQ(rules.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
  // 18 equals the 8, 2 and 8 rules counted in the three trees above, so compacting lost no rule.
  EXPECT_EQ(rules.scalar("select count(*) from RulesNew").toInt(), 18);
  // Equal sizes are accepted too, as a database without free pages has nothing to give back.
  EXPECT_LE(fs::file_size(database("MirelRules.mdb")), sizeBefore);
  platform::settings::SettingsStore store(Registry::fromEnvironment());
  // Rule1 held CR-BC_EndPlate at the start, so the empty answer shows that the exit cleared the
  // old entry and did not just leave it.
  EXPECT_EQ(store.getSetting("Zelmo", "Rules", "Rule1"), QString());  // no rule window was open
  EXPECT_EQ(store.getSetting("Zelmo", "ToolBars\\Child", "Tool7"), QStringLiteral("7"));
  EXPECT_EQ(store.getSetting("Zelmo", "Color", "QforDesigner"), QStringLiteral("0"));
  // The width is stored as 15 times the pixels: a window 900 wide is kept as 13500.
  EXPECT_EQ(store.getSetting("Zelmo", "Posicion", "MDIZelmow").toInt(), normalSize.width() * 15);
  // The share goes through the settings as text, hence a tolerance and not an exact comparison.
  EXPECT_NEAR(store.getSetting("Zelmo", "Posicion", "StacksScaleMDIh").toDouble(), stackShare, 0.001);
}

TEST_F(StartupTest, SurvivesNullTextsAndAHugeTextTable) {
  platform::ui::ScriptedUi::install();
  {
    // The connection lives in its own block, so it is closed before the start reads the same file.
    platform::db::Connection db(QString::fromStdString(database("MirelControlStructure.mdb").string()));
    // Caption 2 gets a Null text, caption 20 a real one, and 40000 rows of another class numbered
    // 100001 to 140000 make the table large.
    db.executeScript(
        "INSERT INTO ErrorMessages (ErrorClass, ErrorType, ErrorNumber, ErrorText) VALUES ('Zelmo','CAP',2,NULL);"
        "INSERT INTO ErrorMessages (ErrorClass, ErrorType, ErrorNumber, ErrorText) VALUES ('Zelmo','CAP',20,'Quit');"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000)"
        " INSERT INTO ErrorMessages (ErrorClass, ErrorType, ErrorNumber, ErrorText)"
        " SELECT 'GUI','PRP',100000 + i,'Prompt ' || i FROM n;");
  }
  ZelmoContext context(Registry::fromEnvironment());
  // The splash window is optional: the start also works with a null pointer.
  std::unique_ptr<MainWindow> window = starting::startUp(context, nullptr);
  ASSERT_TRUE(window);
  // The Null row leaves the built-in "File" in place, while the row for caption 20 reaches the
  // Exit command below.
  EXPECT_EQ(window->fileMenu()->menuAction()->text(), QStringLiteral("File"));
  EXPECT_EQ(window->menuCommand("mnuExit")->text(), QStringLiteral("Quit"));
}

TEST_F(StartupTest, ThePromptBrowsersCancelTakesItsFrameAlong) {
  platform::ui::ScriptedUi::install();
  ZelmoContext context(Registry::fromEnvironment());
  std::unique_ptr<MainWindow> window = starting::startUp(context, nullptr);
  ASSERT_TRUE(window);
  // The first round closes through the browser's Cancel button, the second through the frame. The
  // second opening also shows that the command works again after a Cancel.
  for (int opening = 0; opening < 2; ++opening) {
    window->menuCommand("mnuPromptCaption")->trigger();
    ASSERT_EQ(window->mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* frame = window->mdiArea()->subWindowList().first();
    if (opening == 0) {
      QPushButton* cancel = nullptr;
      for (QPushButton* b : frame->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Cancel")) cancel = b;
      // The pointer stays null when no button carries this text, and the test then stops before
      // the click.
      ASSERT_TRUE(cancel);
      cancel->click();
    } else {
      frame->close();  // the frame's own close box
    }
    // Objects released with deleteLater() go when their DeferredDelete event is delivered, and
    // processEvents() does not deliver it outside a running event loop. The second call collects
    // deletions that were posted while the events in between were handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A frame left behind empty after Cancel would still be in this list.
    EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty()) << "opening " << opening;
  }
}

TEST_F(StartupTest, MissingFunctionLibraryEndsTheStartUpWithItsBox) {
  platform::ui::ScriptedUi::install();
  Registry registry = Registry::fromEnvironment();
  // The database file itself stays in place; what is missing is its entry among the registered
  // connections, and the start must report that the same way.
  registry.deleteValue(platform::registry::Hive::LocalMachine, "SOFTWARE\\Valmora\\DatabaseConnections", "MirelZelmo");
  ZelmoContext context(Registry::fromEnvironment());
  try {
    starting::startUp(context, nullptr);
    // FAIL() records the failure and returns from the test, so the handler below sees just the
    // exception of the start.
    FAIL() << "the start-up must fail";
  } catch (const StartupFailure& failure) {
    // Just the beginning is compared; the cause that follows the blank line is left open.
    EXPECT_TRUE(failure.text().startsWith(
        QStringLiteral("Database MirelZelmo is not existing in ODBC\nAplication will be canceled !\n\n")))
        << failure.text().toStdString();
    EXPECT_EQ(failure.title(), QStringLiteral("Loading"));
  }
}

// An emptied rule database (a truncated copy) is named with its cause, and nothing is written
// into it.
TEST_F(StartupTest, AnEmptyRuleDatabaseEndsTheStartUpNamingWhy) {
  platform::ui::ScriptedUi::install();
  const fs::path rules = database("MirelRules.mdb");
  // SQLite accepts a file of zero bytes as a new, empty database, so opening it would succeed and
  // the start has to notice the emptiness itself.
  fs::resize_file(rules, 0);
  // Leftover journal companions must go as well, since SQLite could read content from them.
  // Removing a file that does not exist is no error here.
  for (const char* companion : {"-wal", "-shm"}) fs::remove(rules.string() + companion);
  ZelmoContext context(Registry::fromEnvironment());
  try {
    starting::startUp(context, nullptr);
    FAIL() << "the start-up must fail";
  } catch (const StartupFailure& failure) {
    EXPECT_TRUE(failure.text().startsWith(QStringLiteral("Database MirelRules is not existing in ODBC\n")))
        << failure.text().toStdString();
    EXPECT_TRUE(failure.text().endsWith(QStringLiteral("it is empty"))) << failure.text().toStdString();
  }
  // Creating even one table would have written a page, so a size of 0 proves that the file was not
  // filled.
  EXPECT_EQ(fs::file_size(rules), 0u);
}

// Another program's database in the place of one that the start-up reads: the start-up ends
// saying so in one sentence that names the file once, and leaves the file as it found it.
TEST_F(StartupTest, AStrangersDatabaseInThePlaceOfOneOfOursEndsTheStartUpUntouched) {
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
  for (const char* name : {"MirelRules.mdb", "MirelBase.mdb", "MirelSettings.mdb", "MirelControlStructure.mdb", "MirelZelmo.mdb"}) {
    SCOPED_TRACE(name);
    // The boxes of the previous round must be dropped, or the count of messages below would
    // include them.
    ui.clear();
    const fs::path place = database(name), product = dataDir_ / name;
    // The genuine database is kept aside, because the start fails at the first stranger and each
    // round may contain just one.
    fs::copy_file(place, product);
    {
      const testing_support::StrangerDatabase stranger(place);
      ZelmoContext context(Registry::fromEnvironment());
      QStringList told;
      try {
        starting::startUp(context, nullptr);
        ADD_FAILURE() << "the start-up must fail";
      } catch (const StartupFailure& failure) {
        // The message can reach the user through the exception or through a box a step showed
        // itself; an empty failure text adds nothing. Gathering both ways in one list lets the
        // size check catch a double report.
        if (!failure.text().isEmpty()) told.append(failure.text());
      }
      for (const auto& shown : ui.shown()) told.append(shown.text);  // the boxes a step shows itself
      const QString all = told.join("\n--\n");
      ASSERT_EQ(told.size(), 1) << all.toStdString();
      // The joined text is searched, so a name repeated inside the cause counts as a second
      // mention and fails.
      EXPECT_EQ(all.count(QString::fromLatin1(name)), 1) << all.toStdString();
      EXPECT_TRUE(all.contains(": it is not (or no longer) this program's database: it has no table ")) << all.toStdString();
      // The wording must be meant for the user: neither a statement nor the database engine's own
      // error may show through.
      for (const char* sql : {"select", "SELECT", "no such table"}) EXPECT_FALSE(all.contains(sql)) << sql;
      EXPECT_EQ(stranger.changes(), "");
    }
    // The option is needed because copy_file() reports an error when the target already exists.
    fs::copy_file(product, place, fs::copy_options::overwrite_existing);
  }
}

// A start while another program holds the whole rule database (in the middle of its commit) waits
// once, then ends saying in one box that the file is in use.
TEST_F(StartupTest, AHeldRuleDatabaseIsWaitedForOnceAndNamedInOneBox) {
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
  int waits = 0;
  // The first hook counts the waits; the other two stay empty. The lambda refers to a local
  // variable, so the hooks must be reset before this test returns.
  platform::db::setLockWaitHooks({[&waits] { ++waits; }, {}, {}});
  QStringList told;
  {
    // The inner block ends the hold, so the file is held for just this one start.
    testing_support::HeldDatabase held(database("MirelRules.mdb"));
    ZelmoContext context(Registry::fromEnvironment());
    try {
      starting::startUp(context, nullptr);
      ADD_FAILURE() << "the start-up must fail";
    } catch (const StartupFailure& failure) {
      if (!failure.text().isEmpty()) told.append(failure.text());
    }
  }
  // This comes before the ASSERT below, which may leave the test early and would otherwise keep a
  // hook pointing at a dead counter.
  platform::db::setLockWaitHooks({});
  for (const auto& shown : ui.shown()) told.append(shown.text);
  const QString all = told.join("\n--\n");
  // A count of 2 would mean that the start went back to the held file after giving up on it once.
  EXPECT_EQ(waits, 1);
  ASSERT_EQ(told.size(), 1) << all.toStdString();
  EXPECT_TRUE(all.contains("MirelRules.mdb: it is in use by another program")) << all.toStdString();
  EXPECT_EQ(all.count("MirelRules.mdb"), 1) << all.toStdString();
}

}  // namespace
}  // namespace zelmo::shell

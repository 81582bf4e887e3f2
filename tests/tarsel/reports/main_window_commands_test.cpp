// The report and highlighting commands installed on Tarsel's main window (sample installation,
// offscreen): the statements do nothing without a read model and refuse while no AutoCAD
// answers; the marking toggle works without AutoCAD.
#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/ui/scripted_ui.h"
#include "tarsel/model/command_table.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/grid_view.h"
#include "tarsel/model/main_window.h"
#include "tarsel/model/main_window_extensions.h"
#include "tarsel/reports/main_window_commands.h"
#include "tests/support/sample_installation.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

TEST(ReportCommands, InstalledOnTheMainWindow) {
  testing_support::SampleInstallation sample;
  auto& ui = platform::ui::ScriptedUi::install();
  tarsel::reports::registerReportCommands();
  tarsel::TFall window(platform::registry::Registry::fromEnvironment(),
                       QString::fromStdString((sample.hostRoot() / "Tavrina" / "Bin").string()) + '/');
  auto* view = qobject_cast<tarsel::GridView*>(window.dxDBGrid1);
  ASSERT_TRUE(view);
  ASSERT_EQ(view->gridModel(), window.gridModel());
  ui.clear();

  QAction* tsm = window.command("TBmake_tsm");
  ASSERT_TRUE(tsm);
  // The report's rows took the places the table keeps for them; one action serves menu and toolbar.
  const auto& table = tarsel::mainWindowCommands();
  ASSERT_GT(table.size(), 8u);
  EXPECT_EQ(table[1].id, "TBmark");
  EXPECT_EQ(table[7].id, "TBmake_tsm");
  EXPECT_TRUE(table[1].handler && table[7].handler);
  EXPECT_EQ(window.command("MItsm"), tsm);
  EXPECT_TRUE(window.findChild<QToolBar*>("ToolBar1")->actions().contains(tsm));
  window.EnableCommands(10);
  tsm->trigger();
  EXPECT_TRUE(ui.shown().empty()) << ui.shown()[0].text.toStdString();  // no model read: nothing

  ASSERT_TRUE(window.state().ADOCmdb);
  view->gridModel()->open(*window.state().ADOCmdb);
  tsm->trigger();
  ASSERT_EQ(ui.shown().size(), 1u);
  // No AutoCAD runs, so not "AutoCAD занят": it is not running, and the list can be
  // refreshed once it runs.
  const QString notRunning = "AutoCAD не открыт или занят.\nКогда AutoCAD будет запущен, обновите список чертежей кнопкой \"...\".";
  EXPECT_EQ(ui.shown()[0].text, notRunning);
  // Every statement drawn in AutoCAD (or by its add-on) refuses the same way, menu or button.
  for (const char* name : {"TBvmm_new", "MIvmm", "TBvmm", "TBac71", "MIac72", "TBac73", "TBvybmet", "TBvms"}) {
    ui.clear();
    QAction* command = window.command(name);
    ASSERT_TRUE(command) << name;
    command->trigger();
    ASSERT_EQ(ui.shown().size(), 1u) << name;
    EXPECT_EQ(ui.shown()[0].text, notRunning) << name;
  }
  ui.clear();

  // The toggle without AutoCAD: nothing to mark, nothing shown; UnhighlightAll raises it.
  QAction* mark = window.command("TBmark");
  mark->trigger();
  EXPECT_TRUE(mark->isChecked());
  tarsel::UnhighlightAll(0);
  EXPECT_FALSE(mark->isChecked());
  EXPECT_TRUE(ui.shown().empty());
}

// Every command of the toolbar is in a menu too, and the toolbar fits the window's default width,
// so no command hides behind the toolbar's overflow button.
TEST(ReportCommands, ToolbarFitsTheDefaultWindowAndMenusHoldEveryCommand) {
  testing_support::SampleInstallation sample;
  platform::ui::ScriptedUi::install();
  tarsel::reports::registerReportCommands();
  tarsel::TFall window(platform::registry::Registry::fromEnvironment(),
                       QString::fromStdString((sample.hostRoot() / "Tavrina" / "Bin").string()) + '/');
  auto* toolbar = window.findChild<QToolBar*>("ToolBar1");
  ASSERT_TRUE(toolbar);
  QList<QAction*> inMenus;
  for (QAction* menu : window.menuBar()->actions())
    if (menu->menu()) inMenus += menu->menu()->actions();
  for (QAction* action : toolbar->actions())
    EXPECT_TRUE(inMenus.contains(action)) << action->objectName().toStdString();
  for (const char* name : {"TBvybmet", "TBexcel", "TBvedel_new"}) EXPECT_TRUE(inMenus.contains(window.command(name))) << name;
  EXPECT_LE(toolbar->sizeHint().width(), window.width()) << window.width();
  // A picture where the theme has one, the short text otherwise; the tool tip names the command.
  EXPECT_FALSE(window.command("TBreadmdb")->icon().isNull());
  EXPECT_EQ(window.command("TBmake_tsm")->iconText(), "ТСМ");
  EXPECT_EQ(window.command("TBmake_tsm")->toolTip(), "Техническая спецификация металла на объект");
}

}  // namespace

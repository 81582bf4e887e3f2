// The command table: rows replaced in place and bound later, toolbars by place, and the one
// runner that guards every handler, takes the lock and skips commands without a window.
#include "zelmo/commands/command_table.h"
#include "zelmo/commands/workbench.h"

#include "platform/ui/scripted_ui.h"

#include <QAction>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace zelmo::commands {
namespace {

// Stands in for the workbench so that the runner can be tried without a main window. The runner
// asks it for the active child and the lock, and a row without a handler ends up in unavailable;
// the two stores throw, as no command tested here may reach them. The command and the tabs are
// declared before the lock, which is built from their addresses.
struct FakeBench : Workbench {
  QAction command{"a"};
  QTabWidget tabs;
  CommandLock lock{{&command, &tabs}};
  bool child = false;
  QStringList unavailable;

  QWidget* mainWidget() override { return &tabs; }
  CommandLock& commandLock() override { return lock; }
  bool hasActiveChild() const override { return child; }
  rulebase::RuleBase& ruleBase() override { throw std::logic_error("unused"); }
  platform::settings::SettingsStore& settings() override { throw std::logic_error("unused"); }
  void notAvailable(const CommandRow& row) override { unavailable.append(row.id); }
};

// Adding mnuB a second time overwrites row 0, so the table still has two rows and mnuB reports the
// Edit menu. Button place decides the toolbar order: mnuA at place 1 comes before mnuB at place 3,
// although it was added later.
TEST(CommandTable, RowsKeepTheirPlaceWhenReplacedAndToolbarsSortByPlace) {
  CommandTable table;
  table.add({"mnuB", Menu::File, 2, {1, 3, "B"}, {}, InLockList, {}});
  table.add({"mnuA", Menu::File, 1, {1, 1, "A"}, {}, InLockList, {}});
  table.add({"mnuB", Menu::Edit, 5, {1, 3, "B"}, {}, 0, {}});
  ASSERT_EQ(table.rows().size(), 2u);
  EXPECT_EQ(table.rows()[0].menu, Menu::Edit);
  EXPECT_EQ(table.toolbar(1).front()->id, QStringLiteral("mnuA"));
  EXPECT_EQ(table.findButton(1, "B")->id, QStringLiteral("mnuB"));
  EXPECT_TRUE(table.bind("mnuA", [](Workbench&) {}));
  EXPECT_FALSE(table.bind("mnuNone", [](Workbench&) {}));
}

TEST(CommandTable, RunnerGuardsLocksAndNeedsAWindowWhereTheRowSays) {
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
  FakeBench bench;
  bool lockedDuringRun = false;
  int runs = 0;
  CommandRow row{"mnuX", Menu::File, 1, {}, {}, RunsLocked | NeedsActiveWindow, [&](Workbench& b) {
                   ++runs;
                   lockedDuringRun = b.commandLock().locked();
                   throw std::runtime_error("disk gone");
                 }};
  runCommand(row, bench);
  EXPECT_EQ(runs, 0);  // no child window: nothing happens
  bench.child = true;
  runCommand(row, bench);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(lockedDuringRun);
  EXPECT_FALSE(bench.lock.locked());  // unlocked although the handler threw
  // One box after two calls: the call skipped for want of a window showed none, and the exception
  // became a box instead of leaving runCommand.
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, QStringLiteral("disk gone"));

  row.handler = {};
  runCommand(row, bench);
  EXPECT_EQ(bench.unavailable, QStringList{"mnuX"});
}

}  // namespace
}  // namespace zelmo::commands

// The Windows menu's tiling: the windows share the client area in lines as their least sizes
// allow, and the main window keeps its size whatever they need.
#include "zelmo/shell/window_tiling.h"

#include "platform/ui/scripted_ui.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sample_installation.h"
#include "tests/zelmo/layout/zelmo_on_sample.h"
#include "zelmo/shell/main_window.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/startup.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace zelmo::shell {
namespace {

using Tiles = QList<QRect>;

TEST(TileWindows, OneLineWhereTheLeastSizesFitElseMoreLinesElseTheFewestShortWindowsGrowInside) {
  const QSize small(100, 100);
  const struct {
    const char* what;
    QSize client;
    QList<QSize> least;
    TileDirection direction;
    Tiles expected;
  } cases[] = {
      {"three side by side", {900, 600}, {small, small, small}, TileDirection::SideBySide,
       {{0, 0, 300, 600}, {300, 0, 300, 600}, {600, 0, 300, 600}}},
      {"three one above the other", {900, 600}, {small, small, small}, TileDirection::OneAboveTheOther,
       {{0, 0, 900, 200}, {0, 200, 900, 200}, {0, 400, 900, 200}}},
      {"a wide window puts three side by side into two lines, the last one wider", {900, 600},
       {small, {400, 250}, small}, TileDirection::SideBySide,
       {{0, 0, 450, 300}, {450, 0, 450, 300}, {0, 300, 900, 300}}},
      {"the remainder of a split goes to the last tile", {901, 600}, {small, small}, TileDirection::SideBySide,
       {{0, 0, 450, 600}, {450, 0, 451, 600}}},
      {"no lines fit all: the fewest short windows grow to their least size inside the client", {900, 600},
       {small, small, {500, 350}, small}, TileDirection::SideBySide,
       {{0, 0, 225, 600}, {225, 0, 225, 600}, {400, 0, 500, 600}, {675, 0, 225, 600}}},
      {"nothing to tile", {900, 600}, {}, TileDirection::SideBySide, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(tileWindows(c.client, c.least, c.direction), c.expected) << c.what;
}

using WindowTilingTest = ZelmoOnSampleTest;

TEST_F(WindowTilingTest, WithThePromptBrowserAmongSixWindowsTheMainWindowKeepsItsSizeAndTheTilesStayInside) {
  std::unique_ptr<MainWindow> window = starting::startUp(context_, nullptr);
  ASSERT_TRUE(window);
  window->showNormal();
  QCoreApplication::processEvents();
  const QSize size = window->size();
  for (const char* id : {"BC_EndPlate", "BC_FinPlate", "BC_Haunch", "SUB_Hole", "SUB_Welds"})
    ASSERT_TRUE(window->ruleWindows().openByName(id)) << id;
  window->menuCommand("mnuPromptCaption")->trigger();
  QMdiArea* mdi = window->mdiArea();
  ASSERT_EQ(mdi->subWindowList().size(), 6);

  for (const char* command : {"mnuTileVertically", "mnuTileHorizontally", "mnuTileCascade"}) {
    window->menuCommand(command)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), size) << command;
    if (QByteArray(command) == "mnuTileCascade") continue;
    for (const QMdiSubWindow* sub : mdi->subWindowList())
      EXPECT_TRUE(mdi->viewport()->rect().contains(sub->geometry()))
          << command << " " << sub->windowTitle().toStdString() << " " << testing::PrintToString(sub->geometry());
  }

  window->setEndProgram([] {});
  EXPECT_TRUE(window->exitSequence());
}

}  // namespace
}  // namespace zelmo::shell

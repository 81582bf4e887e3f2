// The Windows menu's tiling: the windows share the client area in lines as their least sizes
// allow, and the main window keeps its size whatever they need.
#include "zelmo/shell/window_tiling.h"

#include "platform/ui/scripted_ui.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sample_installation.h"
#include "tests/zelmo/layout/zelmo_on_sample.h"
#include "zelmo/editor/rule_window.h"
#include "zelmo/shell/main_window.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/startup.h"

#include <QAction>
#include <QScrollArea>
#include <QLineEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace zelmo::shell {
namespace {

using Tiles = QList<QRect>;

// Every tile lies inside the client and over no other.
void expectNoOverlap(const QSize& client, const Tiles& tiles, const std::string& what) {
  // Starting j after i compares each pair once, and an empty list passes.
  for (qsizetype i = 0; i < tiles.size(); ++i) {
    // Tiles may touch the client's edges and each other: a QRect at x 0 with width 300 ends at
    // pixel 299, so a neighbour that starts at 300 does not intersect it.
    EXPECT_TRUE(QRect(QPoint(), client).contains(tiles[i])) << what << " tile " << i << " " << testing::PrintToString(tiles[i]);
    for (qsizetype j = i + 1; j < tiles.size(); ++j)
      EXPECT_FALSE(tiles[i].intersects(tiles[j])) << what << " tiles " << i << " and " << j;
  }
}

// Widths side by side: an equal split of 900 gives 300 each, too little for the window needing
// 400, so it takes 400 and the other two get 500 / 2 = 250. Needs of 100 + 500 + 500 = 1100 do not
// fit in one line, so the third window moves to a second line and fills all 900 of it.
TEST(TileWindows, OneLineWhereTheLeastSizesFitElseMoreLinesAWindowNeedingMoreTakingALargerShare) {
  const QSize small(100, 100);
  // One above the other, the six windows need 900 of 600 in height, so they form two columns. The
  // first needs exactly 100 + 100 + 400, and the second splits 600 evenly. In the case where
  // nothing fits, one line would need a width of 1700; two lines fit in width but need 500 + 500
  // in height, so each gets 300.
  const struct {
    const char* what;
    QSize client;
    // Entry i is the least size of window i, and the tile expected for it has the same index.
    QList<QSize> least;
    TileDirection direction;
    Tiles expected;
  } cases[] = {
      {"three side by side", {900, 600}, {small, small, small}, TileDirection::SideBySide,
       {{0, 0, 300, 600}, {300, 0, 300, 600}, {600, 0, 300, 600}}},
      {"three one above the other", {900, 600}, {small, small, small}, TileDirection::OneAboveTheOther,
       {{0, 0, 900, 200}, {0, 200, 900, 200}, {0, 400, 900, 200}}},
      {"a wide window takes its width, the others share the rest", {900, 600}, {small, {400, 250}, small},
       TileDirection::SideBySide, {{0, 0, 250, 600}, {250, 0, 400, 600}, {650, 0, 250, 600}}},
      {"windows too wide for one line take two, the last one wider", {900, 600}, {small, {500, 250}, {500, 100}},
       TileDirection::SideBySide, {{0, 0, 400, 300}, {400, 0, 500, 300}, {0, 300, 900, 300}}},
      {"a high window makes its line higher", {900, 600}, {small, small, {100, 400}, small, small, small},
       TileDirection::OneAboveTheOther,
       {{0, 0, 450, 100}, {0, 100, 450, 100}, {0, 200, 450, 400}, {450, 0, 450, 200}, {450, 200, 450, 200}, {450, 400, 450, 200}}},
      {"the remainder of a split goes to the last tile", {901, 600}, {small, small}, TileDirection::SideBySide,
       {{0, 0, 450, 600}, {450, 0, 451, 600}}},
      {"no lines give all their room: the fewest are short, in shares of their needs", {900, 600},
       {small, {800, 500}, {800, 500}}, TileDirection::SideBySide,
       {{0, 0, 100, 300}, {100, 0, 800, 300}, {0, 300, 900, 300}}},
      {"nothing to tile", {900, 600}, {}, TileDirection::SideBySide, {}},
  };
  // The second check looks at the tiles returned, not at the expected ones, so it also tests the
  // expected table whenever the two agree.
  for (const auto& c : cases) {
    const Tiles tiles = tileWindows(c.client, c.least, c.direction);
    EXPECT_EQ(tiles, c.expected) << c.what;
    expectNoOverlap(c.client, tiles, c.what);
  }
}

using WindowTilingTest = ZelmoOnSampleTest;

TEST_F(WindowTilingTest, WithThePromptBrowserAmongSixWindowsTheMainWindowKeepsItsSizeAndTheTilesStayInside) {
  std::unique_ptr<MainWindow> window = starting::startUp(context_, nullptr);
  ASSERT_TRUE(window);
  // The start may have maximised the window, and a maximised window would hide a change of size,
  // so it is restored and its events are handled before the size is read.
  window->showNormal();
  QCoreApplication::processEvents();
  // Taken before any rule is opened, so growth caused by opening the windows counts as well as
  // growth caused by tiling.
  const QSize size = window->size();
  for (const char* id : {"BC_EndPlate", "BC_FinPlate", "BC_Haunch", "SUB_Hole", "SUB_Welds"})
    ASSERT_TRUE(window->ruleWindows().openByName(id)) << id;
  // The prompt browser is the sixth window, beside the five rules.
  window->menuCommand("mnuPromptCaption")->trigger();
  QMdiArea* mdi = window->mdiArea();
  ASSERT_EQ(mdi->subWindowList().size(), 6);

  for (const char* command : {"mnuTileVertically", "mnuTileHorizontally", "mnuTileCascade"}) {
    window->menuCommand(command)->trigger();
    // Layout requests are posted events, so geometry read before they are handled could still
    // change.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), size) << command;
    // Cascaded windows overlap by design, so for that command only the main window's size is
    // checked. QByteArray makes this a comparison of text, where two char pointers would compare
    // addresses.
    if (QByteArray(command) == "mnuTileCascade") continue;
    // A subwindow's geometry is in the viewport's coordinates, so it can be compared with the
    // viewport's rect without mapping.
    for (const QMdiSubWindow* sub : mdi->subWindowList())
      EXPECT_TRUE(mdi->viewport()->rect().contains(sub->geometry()))
          << command << " " << sub->windowTitle().toStdString() << " " << testing::PrintToString(sub->geometry());
  }

  // The empty callback has to be in place before the exit sequence runs, as the sequence's result
  // is still to be checked after it.
  window->setEndProgram([] {});
  EXPECT_TRUE(window->exitSequence());
}

// Ten rules and the prompt browser: both tilings put every window inside the client area and
// over no other; every rule window shows its Version and Key of Bitmap boxes, and no window's
// boxes or buttons are cut (a window shorter than its content would scroll).
TEST_F(WindowTilingTest, TenRulesAndThePromptBrowserTileWithoutCoveringEachOther) {
  std::unique_ptr<MainWindow> window = starting::startUp(context_, nullptr);
  ASSERT_TRUE(window);
  window->showNormal();
  QCoreApplication::processEvents();
  // A rule that fails to open ends the test here, because with fewer windows the tiles would be
  // larger and the checks below easier to meet.
  for (const char* id : {"BB_Cleat", "BB_Draft", "BB_Notched", "BC_EndPlate", "BC_FinPlate", "BC_Haunch", "BP_Anchor", "BP_Simple",
                         "BR_Gusset", "SUB_Welds"})
    ASSERT_TRUE(window->ruleWindows().openByName(id)) << id;
  window->menuCommand("mnuPromptCaption")->trigger();
  QMdiArea* mdi = window->mdiArea();
  ASSERT_EQ(mdi->subWindowList().size(), 11);

  for (const char* command : {"mnuTileVertically", "mnuTileHorizontally"}) {
    window->menuCommand(command)->trigger();
    QCoreApplication::processEvents();
    // The list is fetched again after each command, and the pairs below are taken from this one
    // copy.
    const QList<QMdiSubWindow*> subs = mdi->subWindowList();
    for (qsizetype i = 0; i < subs.size(); ++i) {
      const std::string name = std::string(command) + " " + subs[i]->windowTitle().toStdString();
      EXPECT_TRUE(mdi->viewport()->rect().contains(subs[i]->geometry())) << name << " " << testing::PrintToString(subs[i]->geometry());
      for (qsizetype j = i + 1; j < subs.size(); ++j)
        EXPECT_FALSE(subs[i]->geometry().intersects(subs[j]->geometry()))
            << name << " covers " << subs[j]->windowTitle().toStdString() << ": " << testing::PrintToString(subs[i]->geometry())
            << " " << testing::PrintToString(subs[j]->geometry());
      // On a desktop screen every window has the room it needs: nothing of a rule's boxes is
      // scrolled out of sight.
      if (auto* rule = qobject_cast<editor::RuleWindow*>(subs[i]->widget()); rule && rule->kind() == editor::WindowKind::Complete) {
        // A box scrolled out of sight still lies inside the scrolled content, so it is measured
        // against the scroll area's viewport; a window without a scroll area is measured against
        // itself.
        const QScrollArea* area = rule->findChild<QScrollArea*>();
        const QWidget* viewport = area ? area->viewport() : rule;
        // mapTo gives the box's top left corner in viewport coordinates, and adding the box's size
        // makes the whole box count, so one that is half scrolled away fails.
        for (const QWidget* box : {static_cast<QWidget*>(rule->versionBox()), static_cast<QWidget*>(rule->bitmapKeyBox())})
          EXPECT_TRUE(viewport->rect().contains(QRect(box->mapTo(viewport, QPoint()), box->size()))) << name << " " << box->objectName().toStdString();
      }
      // What a window holds is laid out no smaller than it needs: no box or button is cut.
      for (const QWidget* box : subs[i]->widget()->findChildren<QWidget*>()) {
        // Hidden widgets are skipped, since Qt layouts give them no room and their width says
        // nothing about the tiling.
        if (box->isVisible() && (qobject_cast<const QLineEdit*>(box) || qobject_cast<const QPushButton*>(box))) {
          // Only the width is compared here, with the least width the widget itself reports for
          // its style and font, so no pixel count is fixed in the test.
          EXPECT_GE(box->width(), box->minimumSizeHint().width()) << name << " " << box->objectName().toStdString();
        }
      }
    }
  }
  // Both tilings run in the same session, so the exit also has to succeed with all eleven windows
  // still open.
  window->setEndProgram([] {});
  EXPECT_TRUE(window->exitSequence());
}

}  // namespace
}  // namespace zelmo::shell

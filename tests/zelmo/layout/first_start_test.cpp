// A new user's first start, with no layout stored: the main window opens at most of the screen,
// where the tree tabs show whole, and the tree pane's banner names the tab that is shown.
#include "zelmo/shell/startup.h"

#include "platform/ui/scripted_ui.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sample_installation.h"
#include "tests/zelmo/layout/zelmo_on_sample.h"
#include "zelmo/shell/main_window.h"
#include "zelmo/shell/panes.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace zelmo::shell {
namespace {

using FirstStartTest = ZelmoOnSampleTest;

TEST_F(FirstStartTest, OpensAtMostOfTheScreenWithTheTreeTabsWholeAndTheShownTabNamed) {
  std::unique_ptr<MainWindow> window = starting::startUp(context_, nullptr);
  ASSERT_TRUE(window);
  // Maximised where a window manager does so; restored, or where none does, nine tenths of the
  // 1600 x 1000 screen, centred.
  EXPECT_EQ(window->normalGeometry(), QRect(80, 50, 1440, 900));
  window->showNormal();
  QCoreApplication::processEvents();
  ASSERT_EQ(window->size(), QSize(1440, 900));

  QTabWidget* tabs = window->treePane()->tabs();
  const QTabBar* bar = tabs->tabBar();
  for (int i = 0; i < tabs->count(); ++i)  // the tabs stand at the pane's side: their text runs down
    EXPECT_GE(bar->tabRect(i).height(), bar->fontMetrics().horizontalAdvance(tabs->tabText(i))) << tabs->tabText(i).toStdString();

  const QLabel* banner = window->treePane()->title()->label();
  EXPECT_EQ(banner->text(), "Rule Tree - " + tabs->tabText(tabs->currentIndex()));
  EXPECT_NE(tabs->currentIndex(), 3) << "the start shows another tab than the categories";
  tabs->setCurrentIndex(2);
  EXPECT_EQ(banner->text(), "Rule Tree - Empty Rule");

  window->setEndProgram([] {});
  EXPECT_TRUE(window->exitSequence());
}

}  // namespace
}  // namespace zelmo::shell

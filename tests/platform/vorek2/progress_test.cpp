// The vorek2 progress window: the ShowForm1 codes of a long report build, a bar that never runs
// past its maximum, unknown codes ignored, and the guard that closes it on every way out.
#include <gtest/gtest.h>

#include "platform/ui/vorek2_progress.h"

#include <QApplication>
#include <QProgressDialog>

#include <stdexcept>

namespace {

using namespace platform::ui;

QProgressDialog* shownDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

TEST(Vorek2Progress, CodesOfALongCollection) {
  ShowForm1(kProgressOpen, 100);
  EXPECT_TRUE(progressState().open);
  ASSERT_TRUE(shownDialog());
  ShowForm1(kProgressMaximum, 3);
  for (int i = 0; i < 5; ++i) ShowForm1(kProgressStep, 0);
  EXPECT_EQ(progressState().value, 3);
  EXPECT_EQ(progressState().maximum, 3);
  EXPECT_EQ(shownDialog()->value(), 3);
  EXPECT_EQ(ShowForm1(42, 7), 0);  // unknown: ignored
  ShowForm1(kProgressMaximum, 10);
  ShowForm1(kProgressFull, 0);
  EXPECT_EQ(progressState().value, 10);
  ShowForm1(kProgressClose, 0);
  QApplication::processEvents();
  EXPECT_FALSE(progressState().open);
  EXPECT_FALSE(shownDialog());
  ShowForm1(kProgressClose, 0);  // closing a closed window does nothing
}

TEST(Vorek2Progress, GuardClosesTheWindowWhenTheReportFails) {
  try {
    ProgressWindowGuard guard;
    ShowForm1(kProgressOpen, 100);
    ShowForm1(kProgressStep, 0);
    throw std::runtime_error("report failed");
  } catch (const std::runtime_error&) {
  }
  QApplication::processEvents();
  EXPECT_FALSE(progressState().open);
  EXPECT_FALSE(shownDialog());
}

}  // namespace

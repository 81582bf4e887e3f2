// Tarsel's start-up as the program runs it: with the AutoCAD and report commands installed in
// the main window, a missing host installation is the one message, and nothing runs after it.
#include "tarsel/model/acad_commands.h"
#include "tarsel/model/main_window.h"
#include "tarsel/model/program_body.h"
#include "tarsel/reports/main_window_commands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>

#include "platform/registry/registry.h"
#include "platform/ui/scripted_ui.h"
#include "tests/support/sample_installation.h"

namespace {

TEST(TarselStartUp, MissingInstallationIsTheOnlyMessage) {
  tarsel::registerAcadCommands();
  tarsel::reports::registerReportCommands();
  testing_support::SampleInstallation sample;
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
  auto windows = tarsel::createProgramWindows(tarsel::ProgramMode::Normal, platform::registry::Registry::fromEnvironment(),
                                              QStringLiteral("/elsewhere/Tavrina/Bin/"));
  QDeadlineTimer deadline(2000);
  while (windows->main->isVisible() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(windows->main->isVisible());
  ASSERT_FALSE(ui.shown().empty());
  EXPECT_TRUE(ui.shown()[0].text.startsWith(QStringLiteral("KelvianSteel не найден. Программа будет закрыта (код=10)")))
      << ui.shown()[0].text.toStdString();
  EXPECT_EQ(ui.shown().size(), 1u) << ui.shown().back().text.toStdString();
}

}  // namespace

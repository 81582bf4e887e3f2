// Start-up of both modes on the sample installation under the offscreen platform, with a
// screenshot of each kept in the build tree's artifacts folder.
#include "tarsel/model/program_body.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <cstdio>

#include "platform/registry/registry.h"
#include "platform/ui/scripted_ui.h"
#include "platform/winmsg/endpoint.h"
#include "tarsel/edit/catalogue_window.h"
#include "tarsel/edit/edit_commands.h"
#include "tarsel/model/main_window.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/yes_no_dialog.h"
#include "tests/support/sample_installation.h"

using namespace tarsel;
using platform::ui::ScriptedUi;

namespace {

// The result ends in a slash, the same form as the literal "/elsewhere/Tavrina/Bin/" further down.
// The tests steer createProgramWindows with this folder: a path inside the sample finds the
// installation, a path elsewhere does not.
QString exeFolderOf(const testing_support::SampleInstallation& sample) {
  return QString::fromStdString((sample.hostRoot() / "Tavrina" / "Bin").string()) + QLatin1Char('/');
}

// ASSERT_TRUE returns from the function it stands in, so this helper has to be void, and a failure
// here ends only the helper: the calling test runs on with the failure recorded. mkpath also
// succeeds when the folder already exists.
void saveArtifact(QWidget& window, const QString& name) {
  const QDir dir(QString::fromStdString((testing_support::binaryDir() / "artifacts").string()));
  ASSERT_TRUE(QDir().mkpath(dir.path()));
  EXPECT_TRUE(window.grab().save(dir.filePath(name)));
}

// Runs the event loop until the condition holds or two seconds pass.
bool waitFor(const std::function<bool()>& condition) {
  // Posted messages and deferred window work are delivered by this thread's own event loop, so
  // sleeping would not help. Each pass handles events for up to about 20 ms. A condition that
  // already holds returns without handling any event.
  QDeadlineTimer deadline(2000);
  while (!condition() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asked once more after the loop, so a condition that came true during the last pass counts even
  // though the deadline has expired by then.
  return condition();
}

}  // namespace

TEST(TarselWindows, NormalModeShowsTheMainWindow) {
  // Declared before the windows and so destroyed after them: the windows go while the installation
  // they were opened on is still there.
  testing_support::SampleInstallation sample;
  // Installed before the windows are created, so that messages shown during start-up are recorded
  // too.
  ScriptedUi& ui = ScriptedUi::install();
  auto windows = createProgramWindows(ProgramMode::Normal, platform::registry::Registry::fromEnvironment(),
                                      exeFolderOf(sample));
  TFall& main = *windows->main;
  ASSERT_TRUE(main.isVisible());
  EXPECT_EQ(main.windowTitle(), QStringLiteral(" Диспетчер Серия ЛУ. Металл"));
  EXPECT_EQ(applicationTitle(), QStringLiteral("ЛУ.Металл"));
  EXPECT_TRUE(main.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(main.helpMenu()->menuAction()->isVisible());
  // Start-up reports may arrive only through the event loop, as the missing-installation test
  // below shows. Without this pass an empty list would prove little.
  QApplication::processEvents();
  // The text after << is evaluated only when the check fails, that is, when the list has an entry,
  // so front() is not called on an empty list.
  EXPECT_TRUE(ui.shown().empty()) << ui.shown().front().text.toStdString();
  EXPECT_EQ(main.state().HostTarget, 10);

  // Model commands wait for a read model; the read and the settings commands do not.
  for (const char* off : {"TBmake_tsm", "MItsm", "TBmhide", "C1", "TBexcel", "MIvemodexcel", "TBvms"})
    EXPECT_FALSE(main.command(QString::fromLatin1(off))->isEnabled()) << off;
  for (const char* on : {"TBreadmdb", "MIreadm", "TBconfig", "N4", "N6"})
    EXPECT_TRUE(main.command(QString::fromLatin1(on))->isEnabled()) << on;
  // A non-zero argument switches the model commands on although no model was read here; the 0
  // below takes the opposite path.
  main.EnableCommands(10);
  EXPECT_TRUE(main.command(QStringLiteral("TBmake_tsm"))->isEnabled());
  EXPECT_TRUE(main.command(QStringLiteral("TBvms"))->isEnabled());
  // Ticked first so that EnableCommands(0) has something to clear: a toggle must not stay ticked
  // once the model commands are off.
  main.command(QStringLiteral("TBmhide2"))->setChecked(true);
  main.EnableCommands(0);
  EXPECT_FALSE(main.command(QStringLiteral("TBmhide2"))->isChecked());
  EXPECT_EQ(main.statusPanels[0]->text(), QStringLiteral(" Типов отпр. марок:"));
  // Every panel shows its whole text, however large the numbers.
  main.statusPanels[0]->setText(QStringLiteral(" Типов отпр. марок: 12345"));
  main.statusPanels[1]->setText(QStringLiteral(" Всего отпр. марок: 1234567"));
  // A changed label text only requests a new layout, which the event loop carries out. Measured
  // before this pass, the widths would still be those of the shorter texts.
  QApplication::processEvents();
  for (QLabel* panel : {main.statusPanels[0], main.statusPanels[1]})
    EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text())) << panel->text().toStdString();
  // The start texts go back in before the screenshot, so the picture shows the window as it opens
  // and not the test numbers.
  main.statusPanels[0]->setText(QStringLiteral(" Типов отпр. марок:"));
  main.statusPanels[1]->setText(QStringLiteral(" Всего отпр. марок:"));
  saveArtifact(main, QStringLiteral("tarsel-main.png"));

  // A command not built yet says so instead of doing nothing.
  main.command(QStringLiteral("TBmake_tsm"))->setEnabled(true);
  // A disabled QAction ignores trigger(), hence the setEnabled(true) just before it.
  main.command(QStringLiteral("TBmake_tsm"))->trigger();
  // Exactly one, because the list was checked to be empty after start-up. The ASSERT also guards
  // the [0] on the next line.
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_TRUE(ui.shown()[0].text.contains(QStringLiteral("пока недоступна")));

  // The single-instance message restores the window.
  main.showMinimized();
  // If the window were not minimized here, the wait below would succeed at once and show nothing
  // about the message.
  ASSERT_TRUE(main.isMinimized());
  ASSERT_TRUE(windows->endpoint->isValid());
  // The endpoint is found by the main window's title alone, the empty first argument leaving the
  // other criterion open. The tests with real processes look for the running instance in the same
  // way.
  EXPECT_EQ(platform::winmsg::findWindow(QString(), QStringLiteral(" Диспетчер Серия ЛУ. Металл")), windows->endpoint->handle());
  // Posting only queues the message; the window is restored when waitFor runs the event loop.
  ASSERT_TRUE(platform::winmsg::postMessage(windows->endpoint->handle(), kRestoreMessage));
  EXPECT_TRUE(waitFor([&] { return !main.isMinimized(); }));
}

TEST(TarselWindows, CatalogueModeShowsOnlyTheCatalogue) {
  testing_support::SampleInstallation sample;
  ScriptedUi& ui = ScriptedUi::install();
  // A static is initialised once per process, so the commands are registered once even when the
  // test is repeated in the same run. The comma operator drops the call's result and yields true.
  static const bool registered = (registerEditCommands(), true);
  ASSERT_TRUE(registered);
  auto windows = createProgramWindows(ProgramMode::Catalogue, platform::registry::Registry::fromEnvironment(),
                                      exeFolderOf(sample));
  ASSERT_TRUE(windows->catalogue);
  ASSERT_TRUE(dynamic_cast<TFprofmat*>(windows->catalogue.get()));
  TFprofmat& catalogue = *dynamic_cast<TFprofmat*>(windows->catalogue.get());
  // The main window object exists in this mode as well, because it carries the program state read
  // below, but it must stay hidden.
  EXPECT_FALSE(windows->main->isVisible());
  EXPECT_TRUE(catalogue.isVisible());
  EXPECT_EQ(catalogue.windowTitle(), QStringLiteral(" Профили и материалы"));
  EXPECT_EQ(windows->main->state().CatalogueMode, 1);
  EXPECT_GE(catalogue.classCount(), 10);
  EXPECT_GT(catalogue.profileCount(), 0);
  // ToolButton2 applies a choice to a grid row. Opened on its own, the catalogue has no such row.
  EXPECT_FALSE(catalogue.ToolButton2->isEnabled());
  // The shortened assortment hides profiles outside it.
  const int shortened = catalogue.profileCount();
  catalogue.TBss->trigger();
  EXPECT_GT(catalogue.profileCount(), shortened);
  QApplication::processEvents();
  EXPECT_TRUE(ui.shown().empty());
  saveArtifact(catalogue, QStringLiteral("tarsel-catalogue.png"));

  catalogue.showMinimized();
  // The same endpoint serves both modes: here the message must restore the catalogue and leave the
  // hidden main window alone.
  ASSERT_TRUE(platform::winmsg::postMessage(windows->endpoint->handle(), kRestoreMessage));
  EXPECT_TRUE(waitFor([&] { return !catalogue.isMinimized(); }));
  EXPECT_FALSE(windows->main->isVisible());
}

TEST(TarselWindows, MissingInstallationIsReportedAndTheWindowCloses) {
  testing_support::SampleInstallation sample;
  ScriptedUi& ui = ScriptedUi::install();
  auto windows = createProgramWindows(ProgramMode::Normal, platform::registry::Registry::fromEnvironment(),
                                      QStringLiteral("/elsewhere/Tavrina/Bin/"));
  // The report and the closing may both come from the event loop, so the test waits for the later
  // sign, the hidden window, and counts the messages afterwards.
  EXPECT_TRUE(waitFor([&] { return !windows->main->isVisible(); }));
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_TRUE(ui.shown()[0].text.startsWith(QStringLiteral("KelvianSteel не найден. Программа будет закрыта (код=10)")));
  EXPECT_EQ(ui.shown()[0].icon, platform::ui::Icon::Information);

  // The catalogue mode opens nothing without an installation; the program body then reports it.
  auto catalogue = createProgramWindows(ProgramMode::Catalogue, platform::registry::Registry::fromEnvironment(),
                                        QStringLiteral("/elsewhere/Tavrina/Bin/"));
  // In this mode the creation only leaves the fact in hostMissing() and the folder that was tried
  // in the host state, from which hostMissingText builds the report.
  EXPECT_TRUE(catalogue->hostMissing());
  EXPECT_FALSE(catalogue->catalogue);
  EXPECT_TRUE(hostMissingText(catalogue->main->state().host).contains(QStringLiteral("/elsewhere/Tavrina/Bin/")));
}

TEST(TarselWindows, UnopenableOwnDatabaseIsReportedAndTheWindowStays) {
  testing_support::SampleInstallation sample;
  const auto vorek = sample.hostRoot() / "Tavrina" / "Data" / "vorek.mdb";
  {
    // Mode "wb" empties the file first, so vorek.mdb exists but holds plain text. This is the case
    // of a database that cannot be opened, as opposed to one that is absent. It must be closed
    // before the windows are created, or the text could still sit in the buffer.
    std::FILE* f = std::fopen(vorek.c_str(), "wb");
    std::fputs("not a database", f);
    std::fclose(f);
  }
  ScriptedUi& ui = ScriptedUi::install();
  auto windows = createProgramWindows(ProgramMode::Normal, platform::registry::Registry::fromEnvironment(),
                                      exeFolderOf(sample));
  EXPECT_TRUE(waitFor([&] { return !ui.shown().empty(); }));
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_TRUE(ui.shown()[0].text.contains(QStringLiteral("vorek.mdb")));
  EXPECT_TRUE(windows->main->isVisible());
  // The settings command stays usable after the failure, as it does after a normal start.
  EXPECT_TRUE(windows->main->command(QStringLiteral("TBconfig"))->isEnabled());
}

TEST(TarselWindows, QuestionFormWidensForLongTexts) {
  // A text width of 100 gives the smallest form, 230. The pair of buttons takes 143, which is a
  // step of 74 plus a button of 69, so yesX is (230 - 143) / 2 = 43 in whole numbers and noX is
  // 117.
  const YesNoLayout narrow = yesNoLayout(100, false);
  EXPECT_EQ(narrow.formWidth, 230);
  EXPECT_EQ(narrow.yesX, (230 - 143) / 2);
  EXPECT_EQ(narrow.noX, narrow.yesX + 74);
  // 400 gives 440, 40 more than the text. The same margin on 100 would give only 140, below the
  // minimum of 230.
  EXPECT_EQ(yesNoLayout(400, false).formWidth, 440);
  // With true there is one button to centre: (230 - 69) / 2 = 80, rounded down.
  EXPECT_EQ(yesNoLayout(100, true).yesX, (230 - 69) / 2);

  // The last argument picks the default button: 1 makes it Button1, 0 makes it Button2, and -1
  // leaves a single OK button.
  TDyesno shortForm(QStringLiteral(" Внимание"), QStringLiteral("Да?"), 1);
  EXPECT_EQ(shortForm.width(), 230);
  EXPECT_TRUE(shortForm.Button1->isDefault());
  TDyesno longForm(QStringLiteral(" Внимание"),
                   QStringLiteral("Будут удалены профили UsrSigma200 и все их размеры. Вы уверены?"), 0);
  EXPECT_GT(longForm.width(), 230);
  EXPECT_TRUE(longForm.Button2->isDefault());
  TDyesno single(QStringLiteral("x"), QStringLiteral("y"), -1);
  EXPECT_EQ(single.Button1->text(), QStringLiteral("OK"));
  // isHidden() tells that the button was hidden explicitly. The form is not shown here, so
  // isVisible() would be false for both buttons and could not tell them apart.
  EXPECT_TRUE(single.Button2->isHidden());
}

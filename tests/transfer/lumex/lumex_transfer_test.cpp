// A whole transfer on the sample installation: AutoCAD's main window (a stand-in process) starts
// Lumex's dialog with its handle; the button starts the real frendel, which reads the sample
// project; the exchange file is written and AutoCAD gets the read command.
#include "transfer/lumex/kora2melv.h"

#include "platform/ui/scripted_ui.h"
#include "tests/support/sample_installation.h"
#include "tests/transfer/lumex/wait_until.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

namespace transfer {
namespace {

using testing::waitUntil;

QByteArray fileBytes(const std::filesystem::path& path) {
  QFile f(QString::fromStdString(path.string()));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The stand-in of AutoCAD's main window; it hears only this test's process (Lumex's dialog).
class CadWindow {
 public:
  CadWindow() {
    process_.start(QStringLiteral(CAD_WINDOW_STANDIN),
                   {"--expect-pid", QString::number(QCoreApplication::applicationPid())});
    waitUntil([this] { return readLines(), handle_ != 0 || process_.state() == QProcess::NotRunning; });
  }
  ~CadWindow() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }
  platform::winmsg::Hwnd handle() const { return handle_; }
  const QStringList& lines() { return readLines(), lines_; }

 private:
  void readLines() {
    while (process_.canReadLine() || process_.waitForReadyRead(0)) {
      if (!process_.canReadLine()) continue;
      const QString line = QString::fromUtf8(process_.readLine()).trimmed();
      if (line.startsWith(QStringLiteral("HWND "))) handle_ = platform::winmsg::parseHex(line.mid(5)).value_or(0);
      else lines_ << line;
    }
  }
  QProcess process_;
  platform::winmsg::Hwnd handle_ = 0;
  QStringList lines_;
};

TEST(LumexTransfer, OneStartCarriesTheSampleProjectIntoAutoCad) {
  testing_support::SampleInstallation installation;
  auto& ui = platform::ui::ScriptedUi::install();
  CadWindow cad;
  ASSERT_NE(cad.handle(), 0u);

  // The project is named on frendel's command line instead of in its file dialog.
  const auto project = testing_support::sourceDir() / "samples/projects/frame.spr";
  Tkora2melv form(parseLumexArguments({"10", platform::winmsg::toHex(cad.handle())}),
                  ReaderCommand{QStringLiteral(FRENDEL_PROGRAM), {QString::fromStdString(project.string())}});
  form.show();
  QCoreApplication::processEvents();
  form.findChild<QPushButton*>(QStringLiteral("Bloadpr"))->click();
  ASSERT_TRUE(waitUntil([&] { return !form.isVisible(); }, 60000));

  EXPECT_TRUE(ui.shown().empty()) << ui.shown().front().text.toStdString();
  EXPECT_EQ(fileBytes(installation.hostRoot() / "Tavrina/Support/~kora11.txt"),
            fileBytes(testing_support::sourceDir() / "tests/transfer/data/frame-kora11.txt"));
  ASSERT_TRUE(waitUntil([&] { return cad.lines().size() >= 2; }, 5000)) << cad.lines().join('\n').toStdString();
  EXPECT_EQ(cad.lines(), (QStringList{"COMMAND 1 512 \"kora11 \"", "RODS 10"}));
  platform::ui::setCurrent(nullptr);
}

}  // namespace
}  // namespace transfer

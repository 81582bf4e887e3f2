// The analysis-model transfer as a user runs it: cadhost, installed as AutoCAD in the sample
// installation, runs the host product's "koraimport"; the Lumex it starts has Frendel read the
// sample project (named in STEELSUITE_LUMEX_PROJECT, as no user is there to choose it), and
// Lumex's "kora11 " makes cadhost add the rods to the model drawing. Only that Lumex may send
// commands to cadhost's window.
#include "common/cp1251.h"
#include "platform/cad/facades.h"
#include "platform/process/process.h"
#include "platform/winmsg/winmsg.h"
#include "tests/platform/cad/audit.h"
#include "tests/support/sample_installation.h"
#include "transfer/core/exchange_file.h"
#include "transfer/core/messages.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using testing_support::SampleInstallation;

QString pathText(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

QByteArray fileBytes(const std::filesystem::path& path) {
  QFile f(pathText(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// cadhost started headless from the installation's ACAD.exe; its standard output (start-up
// lines and the command history) is collected line by line.
class Cadhost {
 public:
  Cadhost(const SampleInstallation& inst, const QString& drawing, const QString& lumexProject) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("STEELSUITE_LUMEX_PROJECT", lumexProject);
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(pathText(inst.root() / "ProgramFiles/Autodesk/AutoCAD2010/ACAD.exe"), {drawing, "--headless"});
  }
  ~Cadhost() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  // The first line matching the pattern, waiting for it; its first capture (or the whole line).
  QString waitForLine(const QString& pattern, int timeoutMs = 60000) {
    const QRegularExpression re(pattern);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
      for (const auto& line : lines_)
        if (const auto m = re.match(line); m.hasMatch()) return m.lastCapturedIndex() ? m.captured(1) : line;
      if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) break;
      process_.waitForReadyRead(100);
      while (process_.canReadLine()) lines_ << QString::fromUtf8(process_.readLine()).trimmed();
    }
    ADD_FAILURE() << "no line like " << pattern.toStdString() << " in:\n" << lines_.join('\n').toStdString();
    return {};
  }
  const QStringList& lines() const { return lines_; }

 private:
  QProcess process_;
  QStringList lines_;
};

// Ends the Lumex cadhost started when the test leaves it behind.
struct ProcessGuard {
  qint64 pid = 0;
  ~ProcessGuard() {
    if (platform::process::isProcessAlive(pid)) ::kill(pid_t(pid), SIGKILL);
  }
};

// What the saved drawing must hold for the exchange file's lines, in imported_rods.py's form.
QStringList expectedRods(const std::filesystem::path& exchangeFile) {
  QString error;
  const auto lines = transfer::readExchangeFile(pathText(exchangeFile), &error);
  EXPECT_TRUE(lines) << error.toStdString();
  QStringList rods;
  auto xyz = [](const std::array<double, 3>& p) {
    return QString("%1 %2 %3").arg(p[0], 0, 'f', 3).arg(p[1], 0, 'f', 3).arg(p[2], 0, 'f', 3);
  };
  for (const auto& l : lines.value_or(std::vector<transfer::ExchangeLine>{})) {
    const auto& p = *l.placement;
    rods << QStringList{common::cp1251::decode(l.firstName), common::cp1251::decode(l.secondName), xyz(p.firstNode),
                        xyz(p.secondNode), p.cornerKind == -1 ? "0" : QString::number(p.cornerValue, 'g', 12)}
                .join('|');
  }
  return rods;
}

QStringList importedRods(const QString& dxf) {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    QProcess p;
    p.start(python, {QStringLiteral(IMPORTED_RODS_SCRIPT), dxf});
    if (!p.waitForFinished(60000)) continue;
    if (p.readAllStandardError().contains("No module named 'ezdxf'")) continue;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    return out.split('\n', Qt::SkipEmptyParts);
  }
  ADD_FAILURE() << "no python3 with ezdxf found";
  return {};
}

platform::winmsg::SendResult sendAsStranger(platform::winmsg::Hwnd cad) {
  return platform::winmsg::sendCopyData(cad, 0, transfer::kCadCommandCode, transfer::encodeCadCommand(), 5000);
}

}  // namespace

TEST(KoraTransfer, OneImportCarriesTheSampleProjectIntoTheModelDrawing) {
  SampleInstallation inst({.programs = true});
  const auto fixture = testing_support::sourceDir() / "tests/transfer/data/frame-kora11.txt";
  const auto exchangeFile = inst.hostRoot() / "Tavrina/Support/~kora11.txt";
  Cadhost cadhost(inst, pathText(inst.hostRoot() / "Projects/frame.dxf"),
                  pathText(testing_support::sourceDir() / "samples/projects/frame.spr"));
  const auto window = platform::winmsg::parseHex(cadhost.waitForLine("^cadhost: main window ([0-9A-F]+)$"));
  ASSERT_TRUE(window);

  // Before any import, another process of this user may not send commands to the window.
  ASSERT_TRUE(QFile::copy(pathText(fixture), pathText(exchangeFile)));
  EXPECT_EQ(sendAsStranger(*window).status, platform::winmsg::SendResult::Status::Refused);
  ASSERT_TRUE(QFile::remove(pathText(exchangeFile)));

  const auto app = platform::cad::api::Application::attach("AutoCAD.Application.16");
  app.activeDocument().sendCommand("_koraimport ");
  ProcessGuard lumex{cadhost.waitForLine("^Lumex started \\(process (\\d+)\\)").toLongLong()};
  ASSERT_GT(lumex.pid, 0);
  EXPECT_TRUE(cadhost.waitForLine("^kora11: ").startsWith("kora11: 10 rod(s) added from "));
  EXPECT_EQ(fileBytes(exchangeFile), fileBytes(fixture));
  const QDeadlineTimer deadline(20000);
  while (platform::process::isProcessAlive(lumex.pid) && !deadline.hasExpired()) QThread::msleep(50);
  EXPECT_FALSE(platform::process::isProcessAlive(lumex.pid)) << "Lumex did not close after the hand-over";
  EXPECT_EQ(cadhost.lines().filter("refused").size(), 1) << "only the stranger's message";

  // The model drawing holds the rods, as ezdxf reads the saved file, which passes its audit.
  testing_support::TempDir dir;
  const QString saved = pathText(dir / "frame.dxf");
  app.activeDocument().saveAs(saved);
  EXPECT_EQ(importedRods(saved), expectedRods(fixture));
  cad_testing::ezdxfAudit(saved);

  // With its Lumex gone, cadhost again takes commands from nobody else.
  EXPECT_EQ(sendAsStranger(*window).status, platform::winmsg::SendResult::Status::Refused);
}

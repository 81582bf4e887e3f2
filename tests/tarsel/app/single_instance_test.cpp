// One running instance per mode, with real processes: a second start hands over and ends,
// the catalogue mode runs beside the normal one, and two starts at once leave one running.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

#include <csignal>

#include "platform/process/process.h"
#include "platform/winmsg/winmsg.h"
#include "tests/support/sample_installation.h"

namespace process = platform::process;
namespace winmsg = platform::winmsg;

namespace {

const QString kExpectedMainTitle = QStringLiteral(" Диспетчер Серия ЛУ. Металл");
const QString kExpectedCatalogueTitle = QStringLiteral(" Профили и материалы");

class Processes {
 public:
  ~Processes() {
    for (qint64 pid : pids_) ::kill(static_cast<pid_t>(pid), SIGKILL);
  }
  qint64 start(const QString& program, const QStringList& args) {
    QString error;
    const auto pid = process::startDetached(program, args, {}, nullptr, &error);
    EXPECT_TRUE(pid) << error.toStdString();
    if (pid) pids_.push_back(*pid);
    return pid.value_or(0);
  }

 private:
  std::vector<qint64> pids_;
};

template <class Condition>
bool waitUntil(Condition condition, int ms = 20000) {
  QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(50);
  }
  return true;
}

QString programOf(const testing_support::SampleInstallation& sample) {
  return QString::fromStdString((sample.hostRoot() / "Tavrina" / "Bin" / "tarsel").string());
}

}  // namespace

TEST(TarselSingleInstance, SecondStartHandsOverAndEnds) {
  testing_support::SampleInstallation sample({.programs = true});
  const QString program = programOf(sample);
  ASSERT_TRUE(std::filesystem::exists(program.toStdString()));
  Processes running;
  const qint64 first = running.start(program, {});
  ASSERT_TRUE(waitUntil([] { return winmsg::findWindow({}, kExpectedMainTitle) != 0; })) << "the first start shows no window";
  const winmsg::Hwnd window = winmsg::findWindow({}, kExpectedMainTitle);

  QString error;
  EXPECT_EQ(process::runAndWait(program, {}, {}, nullptr, &error, nullptr, 20000), 0) << error.toStdString();
  EXPECT_TRUE(process::isProcessAlive(first));
  EXPECT_EQ(winmsg::findWindow({}, kExpectedMainTitle), window);

  // "BD" is not the catalogue mode; "bd" is, and it runs beside the normal instance.
  EXPECT_EQ(process::runAndWait(program, {QStringLiteral("BD")}, {}, nullptr, &error, nullptr, 20000), 0);
  running.start(program, {QStringLiteral("bd")});
  EXPECT_TRUE(waitUntil([] { return winmsg::findWindow({}, kExpectedCatalogueTitle) != 0; }));
  EXPECT_TRUE(process::isProcessAlive(first));
}

TEST(TarselSingleInstance, TwoStartsAtOnceLeaveOne) {
  testing_support::SampleInstallation sample({.programs = true});
  const QString program = programOf(sample);
  Processes running;
  const qint64 a = running.start(program, {QStringLiteral("bd")});
  const qint64 b = running.start(program, {QStringLiteral("bd")});
  ASSERT_TRUE(waitUntil([] { return winmsg::findWindow({}, kExpectedCatalogueTitle) != 0; }));
  // The later of the two hands over and ends; exactly one stays.
  EXPECT_TRUE(waitUntil([&] { return process::isProcessAlive(a) != process::isProcessAlive(b); }));
  QThread::msleep(300);
  EXPECT_NE(process::isProcessAlive(a), process::isProcessAlive(b));
}

// A running instance that does not answer (here stopped) is not left to swallow later starts
// without a word: the later start stays to say so instead of ending at once.
TEST(TarselSingleInstance, ASecondStartDoesNotEndSilentlyWhenTheFirstDoesNotAnswer) {
  testing_support::SampleInstallation sample({.programs = true});
  const QString program = programOf(sample);
  Processes running;
  const qint64 first = running.start(program, {QStringLiteral("bd")});
  ASSERT_TRUE(waitUntil([] { return winmsg::findWindow({}, kExpectedCatalogueTitle) != 0; }));
  ::kill(static_cast<pid_t>(first), SIGSTOP);
  const qint64 second = running.start(program, {QStringLiteral("bd")});
  // The second start waits 10 s for an answer, then shows its box and stays until it is closed.
  QThread::msleep(12000);
  EXPECT_TRUE(process::isProcessAlive(second));
  ::kill(static_cast<pid_t>(first), SIGCONT);
}

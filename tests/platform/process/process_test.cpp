// Starting programs: arguments arrive verbatim, missing programs fail clearly, the environment
// and working folder are passed, and our own path keeps the link it was started through.
#include "platform/process/process.h"
#include "tests/support/temp_dir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <unistd.h>

using namespace platform::process;

#include "tests/support/qt_printers.h"

namespace {

const QStringList kAwkwardArgs = {"two words", "\"quoted\"", "it's", "a;b|c&d", "$HOME", "`id`", "*",
                                  "", "back\\slash", "new\nline", "Кириллица"};

QStringList split(const QByteArray& out) {
  QStringList parts = QString::fromUtf8(out).split(QChar(0));
  if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
  return parts;
}

TEST(Process, RunAndWaitPassesArgumentsVerbatim) {
  QByteArray out;
  QString error;
  ASSERT_EQ(runAndWait(ARGV_ECHO, kAwkwardArgs, {}, nullptr, &error, &out), 0) << error.toStdString();
  const QStringList got = split(out);
  ASSERT_GE(got.size(), kAwkwardArgs.size());
  EXPECT_EQ(got.mid(0, kAwkwardArgs.size()), kAwkwardArgs);
}

TEST(Process, StartDetachedPassesArgumentsEnvironmentAndFolder) {
  testing_support::TempDir dir;
  const QString outFile = QString::fromStdString((dir / "argv.out").string());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ARGV_ECHO_OUT", outFile);
  env.insert("ARGV_ECHO_VAR", "a b;c");
  QString error;
  const auto pid = startDetached(ARGV_ECHO, kAwkwardArgs, QString::fromStdString(dir.path().string()), &env, &error);
  ASSERT_TRUE(pid) << error.toStdString();
  EXPECT_GT(*pid, 0);
  const QDeadlineTimer deadline(10000);
  while (isProcessAlive(*pid) && !deadline.hasExpired()) QThread::msleep(10);
  QFile file(outFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList got = split(file.readAll());
  ASSERT_EQ(got.size(), kAwkwardArgs.size() + 2);
  EXPECT_EQ(got.mid(0, kAwkwardArgs.size()), kAwkwardArgs);
  EXPECT_EQ(got.at(kAwkwardArgs.size()), QStringLiteral("var=a b;c"));
  EXPECT_EQ(got.at(kAwkwardArgs.size() + 1), QStringLiteral("cwd=") + QDir(QString::fromStdString(dir.path().string())).canonicalPath());
}

TEST(Process, MissingOrNonExecutableProgramsFailWithTheirName) {
  testing_support::TempDir dir;
  const QString plain = QString::fromStdString((dir / "plain.txt").string());
  QFile(plain).open(QIODevice::WriteOnly);
  for (const QString& program : {QString("/nonexistent/tool"), QString("no-such-program-xyz"), plain}) {
    QString error;
    EXPECT_FALSE(startDetached(program, {}, {}, nullptr, &error)) << program.toStdString();
    EXPECT_TRUE(error.contains(program)) << error.toStdString();
    error.clear();
    EXPECT_EQ(runAndWait(program, {}, {}, nullptr, &error), -1);
    EXPECT_TRUE(error.contains(program)) << error.toStdString();
  }
}

TEST(Process, RunAndWaitReportsExitCodesAndTimeouts) {
  EXPECT_EQ(runAndWait("sh", {"-c", "exit 7"}), 7);
  QString error;
  EXPECT_EQ(runAndWait("sleep", {"5"}, {}, nullptr, &error, nullptr, 100), -1);
  EXPECT_FALSE(error.isEmpty());
}

TEST(Process, EnvironmentVariablesAreSetAndRemoved) {
  setEnvironmentVariable("STEELSUITE_PROCESS_TEST", "x;y");
  EXPECT_EQ(environmentVariable("STEELSUITE_PROCESS_TEST"), QStringLiteral("x;y"));
  QByteArray out;
  runAndWait("sh", {"-c", "printf %s \"$STEELSUITE_PROCESS_TEST\""}, {}, nullptr, nullptr, &out);
  EXPECT_EQ(out, QByteArray("x;y"));
  setEnvironmentVariable("STEELSUITE_PROCESS_TEST", QString());
  EXPECT_TRUE(qgetenv("STEELSUITE_PROCESS_TEST").isNull());
}

TEST(Process, LivenessFollowsTheProcess) {
  EXPECT_TRUE(isProcessAlive(::getpid()));
  EXPECT_FALSE(isProcessAlive(0));
  EXPECT_FALSE(isProcessAlive(-1));
  const auto pid = startDetached("sleep", {"0"});
  ASSERT_TRUE(pid);
  const QDeadlineTimer deadline(10000);
  while (isProcessAlive(*pid) && !deadline.hasExpired()) QThread::msleep(10);
  EXPECT_FALSE(isProcessAlive(*pid));
}

TEST(Process, ProgramFolderKeepsTheLinkTheProgramWasStartedThrough) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir / "Tavrina" / "Bin");
  const auto link = dir / "Tavrina" / "Bin" / "self_test";
  std::filesystem::create_symlink(std::filesystem::read_symlink("/proc/self/exe"), link);
  QByteArray out;
  QString error;
  // The test program prints its own folder when asked through the environment.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PROCESS_TEST_PRINT_FOLDER", "1");
  ASSERT_EQ(runAndWait(QString::fromStdString(link.string()), {}, {}, &env, &error, &out), 0) << error.toStdString();
  EXPECT_EQ(QString::fromUtf8(out), QString::fromStdString((dir / "Tavrina" / "Bin").string()));
  EXPECT_EQ(executablePath(), QFile::symLinkTarget("/proc/self/exe"));
}

}  // namespace

// Started through a link by the test above, the program only reports where it was started from.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsSet("PROCESS_TEST_PRINT_FOLDER")) {
    std::fputs(qPrintable(programFolder()), stdout);
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

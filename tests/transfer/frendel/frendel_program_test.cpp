// The frendel program against a front-end window of this test: it finds the window by class,
// reports to it and writes the exchange file of the installation the registry names.
#include "platform/registry/registry.h"
#include "platform/winmsg/endpoint.h"
#include "tests/support/temp_dir.h"
#include "transfer/core/messages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <filesystem>
#include <gtest/gtest.h>

namespace transfer {
namespace {

using testing_support::ScopedEnv;

class FrendelProgram : public ::testing::Test {
 protected:
  FrendelProgram()
      : registryEnv_("STEELSUITE_REGISTRY", (dir_.path() / "registry").string()),
        runtimeEnv_("STEELSUITE_RUNTIME", (dir_.path() / "runtime").string()) {
    std::filesystem::create_directories(dir_.path() / "host/Tavrina/Support");
    platform::registry::Registry(dir_.path() / "registry")
        .setValue(platform::registry::Hive::LocalMachine, "SOFTWARE\\Valmora\\KelvianSteel\\2010\\Environment",
                  "DataPath", platform::registry::Value::string((dir_.path() / "host").string()));
  }

  // Runs frendel to its end while this thread serves the front-end window; the exit code.
  int runFrendel(const QStringList& args) {
    QProcess frendel;
    frendel.setProgram(QStringLiteral(FRENDEL_PROGRAM));
    frendel.setArguments(args);
    frendel.setProcessChannelMode(QProcess::ForwardedChannels);
    frendel.start();
    EXPECT_TRUE(frendel.waitForStarted(10000));
    const QDeadlineTimer deadline(60000);
    while (frendel.state() != QProcess::NotRunning && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      frendel.waitForFinished(5);
    }
    EXPECT_EQ(frendel.exitStatus(), QProcess::NormalExit);
    return frendel.exitCode();
  }

  QByteArray exchangeFile() const {
    QFile f(QString::fromStdString((dir_.path() / "host/Tavrina/Support/~kora11.txt").string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  testing_support::TempDir dir_;
  ScopedEnv registryEnv_, runtimeEnv_;
};

TEST_F(FrendelProgram, ReportsToTheFrontEndWindowAndWritesTheExchangeFile) {
  platform::winmsg::Endpoint window(QString::fromLatin1(kFrontEndClass), QStringLiteral("Импорт проекта Kora"));
  ASSERT_TRUE(window.isValid()) << window.errorString().toStdString();
  std::vector<quint32> codes;
  QByteArray donePath;
  window.onCopyData = [&](platform::winmsg::Hwnd, quint32 code, const QByteArray& payload) -> qint64 {
    codes.push_back(code);
    if (code == quint32(ReaderMessage::Done)) donePath = decodeDone(payload);
    return 0;
  };
  const auto sample = testing_support::sourceDir() / "samples/projects/frame.spr";
  EXPECT_EQ(runFrendel({"10", QString::fromStdString(sample.string())}), 0);

  std::vector<quint32> expected = {2};
  expected.insert(expected.end(), 13, 3);
  expected.push_back(1);
  EXPECT_EQ(codes, expected);
  EXPECT_TRUE(donePath.endsWith("/host/Tavrina/Support/~kora11.txt")) << donePath.constData();
  QFile reference(QString::fromStdString((testing_support::sourceDir() / "tests/transfer/data/frame-kora11.txt").string()));
  ASSERT_TRUE(reference.open(QIODevice::ReadOnly));
  EXPECT_EQ(exchangeFile(), reference.readAll());
}

TEST_F(FrendelProgram, WithoutAFrontEndWindowItEndsAndWritesNothing) {
  const auto sample = testing_support::sourceDir() / "samples/projects/frame.spr";
  EXPECT_EQ(runFrendel({"10", QString::fromStdString(sample.string())}), 1);
  EXPECT_EQ(exchangeFile(), "<missing>");
}

}  // namespace
}  // namespace transfer

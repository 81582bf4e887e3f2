// Window messages between this test and winmsg_peer processes: finding, posting, sending,
// failures that must not hang, and the refusal of foreign or unexpected peers.
#include "platform/winmsg/endpoint.h"
#include "platform/winmsg/frame.h"
#include "tests/support/temp_dir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform::winmsg;
namespace fs = std::filesystem;

#include "tests/support/qt_printers.h"

namespace {

// A winmsg_peer process, read line by line.
class Peer {
 public:
  explicit Peer(const QStringList& args) { process_.start(QStringLiteral(WINMSG_PEER), args); }
  ~Peer() {
    process_.kill();
    process_.waitForFinished();
  }
  QString line(int timeoutMs = 5000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!process_.canReadLine() && !deadline.hasExpired())
      if (!process_.waitForReadyRead(int(deadline.remainingTime()))) break;
    return process_.canReadLine() ? QString::fromUtf8(process_.readLine()).trimmed() : QString();
  }
  QProcess& process() { return process_; }

 private:
  QProcess process_;
};

// Starts a peer window and returns its handle (0 on failure).
Hwnd startWindow(Peer& peer) {
  const QString first = peer.line();
  return first.startsWith(QLatin1String("HWND ")) ? parseHex(first.mid(5)).value_or(0) : 0;
}

// Runs "winmsg_peer send ..." while this test's event loop serves its own endpoints.
QString runSender(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(WINMSG_PEER), QStringList{QStringLiteral("send")} + args);
  QEventLoop loop;
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(15000, &loop, &QEventLoop::quit);
  if (p.state() != QProcess::NotRunning) loop.exec();
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class WinMsg : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  testing_support::ScopedEnv runtime{"STEELSUITE_RUNTIME", (dir / "run").string()};
  QString folder() const { return QString::fromStdString((dir / "run").string()); }
};

TEST(WinMsgHex, PrintsAndParsesHandles) {
  EXPECT_EQ(toHex(0x1A2F0), QStringLiteral("0001A2F0"));
  EXPECT_EQ(toHex(0x7FFFFFFF), QStringLiteral("7FFFFFFF"));
  const struct {
    const char* text;
    std::optional<Hwnd> value;
  } cases[] = {
      {"0001A2F0", 0x1A2F0}, {"0x1a2f0", 0x1A2F0}, {"0X1A2F0", 0x1A2F0}, {"ffffffffffffffff", ~Hwnd(0)},
      {"", std::nullopt},    {"0x", std::nullopt},  {"12G4", std::nullopt}, {" 12", std::nullopt},
      {"-1", std::nullopt},  {"+1", std::nullopt},  {"10000000000000000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseHex(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST_F(WinMsg, FindsWindowsByClassAndCaptionIgnoringCase) {
  Peer peer({"serve", "TPeerClass", "Peer caption"});
  const Hwnd h = startWindow(peer);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(findWindow("TPeerClass", "Peer caption"), h);
  EXPECT_EQ(findWindow("tpeerclass", ""), h);
  EXPECT_EQ(findWindow("", "PEER CAPTION"), h);
  EXPECT_EQ(findWindow("Other", ""), 0u);
  EXPECT_EQ(findWindow("TPeerClass", "Other"), 0u);
  EXPECT_TRUE(isWindow(h));

  Endpoint mine("TMine", "Первый заголовок");
  ASSERT_TRUE(mine.isValid()) << mine.errorString().toStdString();
  mine.setCaption("Второй заголовок");
  EXPECT_EQ(findWindow("", "второй заголовок"), mine.handle());
  EXPECT_EQ(findWindow("", "Первый заголовок"), 0u);
  // The newest window wins when several match.
  EXPECT_EQ(findWindow("", ""), mine.handle());
}

// A program sets its caption on every change of its state (cadhost on every drawing call); the
// entry is a synced file write, so an unchanged caption must leave it alone.
TEST_F(WinMsg, AnUnchangedCaptionDoesNotRewriteTheEntry) {
  Endpoint mine("TMine", "Заголовок");
  ASSERT_TRUE(mine.isValid()) << mine.errorString().toStdString();
  const QByteArray entry = QFile::encodeName(folder() + "/w" + toHex(mine.handle()) + ".json");
  const auto inode = [&] {
    struct stat st {};
    return ::stat(entry.constData(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  const ino_t first = inode();
  ASSERT_NE(first, ino_t(0));
  mine.setCaption("Заголовок");
  EXPECT_EQ(inode(), first);
  mine.setCaption("Другой заголовок");
  EXPECT_NE(inode(), first);
  EXPECT_EQ(findWindow("", "Другой заголовок"), mine.handle());
}

TEST_F(WinMsg, EntriesOfEndedProgramsAreIgnoredAndCleaned) {
  Peer peer({"serve", "TPeerClass", "Caption"});
  const Hwnd h = startWindow(peer);
  ASSERT_NE(h, 0u);
  peer.process().kill();
  peer.process().waitForFinished();
  EXPECT_FALSE(isWindow(h));
  EXPECT_EQ(findWindow("TPeerClass", ""), 0u);
  EXPECT_FALSE(QFileInfo::exists(folder() + "/w" + toHex(h) + ".json"));
  EXPECT_FALSE(QFileInfo::exists(folder() + "/w" + toHex(h) + ".sock"));
}

TEST_F(WinMsg, SendCopyDataReturnsTheReceiversResultAndPayloadArrivesVerbatim) {
  Peer peer({"serve", "TPeer", ""});
  const Hwnd h = startWindow(peer);
  ASSERT_NE(h, 0u);
  const QByteArray payload("k\0ra11 \xD0\x96", 10);
  const SendResult r = sendCopyData(h, 0x12345, 3, payload);
  ASSERT_EQ(r.status, SendResult::Status::Ok) << statusText(r.status);
  EXPECT_EQ(r.result, 7000 + payload.size());
  EXPECT_EQ(peer.line(), QStringLiteral("COPY 00012345 3 ") + QString::fromLatin1(payload.toHex()));

  const SendResult negative = sendCopyData(h, 0, 66, {});
  EXPECT_EQ(negative.status, SendResult::Status::Ok);
  EXPECT_EQ(negative.result, -42);
}

// Many messages over one kept connection, each answered in order; a receiver that goes away
// makes the next message fail, not hang.
TEST_F(WinMsg, AChannelCarriesManyMessagesOverOneConnection) {
  Peer peer({"serve", "TPeer", ""});
  const Hwnd h = startWindow(peer);
  ASSERT_NE(h, 0u);
  CopyDataChannel channel(h);
  for (int i = 1; i <= 300; ++i) {
    const QByteArray payload(i % 7, char('a' + i % 26));
    const SendResult r = channel.send(3, payload);
    ASSERT_EQ(r.status, SendResult::Status::Ok) << i << " " << statusText(r.status);
    EXPECT_EQ(r.result, 7000 + payload.size());
    EXPECT_EQ(peer.line(), (QStringLiteral("COPY 00000000 3 ") + QString::fromLatin1(payload.toHex())).trimmed()) << i;
  }
  peer.process().kill();
  peer.process().waitForFinished();
  EXPECT_EQ(channel.send(3, "x").status, SendResult::Status::Gone);
}

TEST_F(WinMsg, PostedMessageArrivesWithoutWaiting) {
  Peer peer({"serve", "TPeer", ""});
  const Hwnd h = startWindow(peer);
  ASSERT_NE(h, 0u);
  EXPECT_TRUE(postMessage(h, 3024, 7, -9));
  EXPECT_EQ(peer.line(), QStringLiteral("POST 3024 7 -9"));
  EXPECT_TRUE(postMessage(h, 0x10));  // WM_CLOSE ends the peer
  EXPECT_TRUE(peer.process().waitForFinished(5000));
}

TEST_F(WinMsg, MessagesToAMissingOrEndedWindowFailAtOnce) {
  EXPECT_EQ(sendCopyData(0, 0, 1, "x").status, SendResult::Status::Gone);
  EXPECT_EQ(sendCopyData(0x1234567, 0, 1, "x").status, SendResult::Status::Gone);
  EXPECT_FALSE(postMessage(0x1234567, 3024));

  Peer peer({"serve", "TPeer", ""});
  const Hwnd h = startWindow(peer);
  ASSERT_NE(h, 0u);
  peer.process().kill();
  peer.process().waitForFinished();
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(sendCopyData(h, 0, 1, "x").status, SendResult::Status::Gone);
  EXPECT_FALSE(postMessage(h, 3024));
  EXPECT_LT(clock.elapsed(), 5000) << "must not wait for the 30 s answer time";
}

TEST_F(WinMsg, ReceiverDyingMidCallIsGoneNotAHang) {
  Peer peer({"serve", "TPeer", ""});
  const Hwnd h = startWindow(peer);
  ASSERT_NE(h, 0u);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(sendCopyData(h, 0, 99, "die").status, SendResult::Status::Gone);
  EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(WinMsg, SlowReceiverTimesOut) {
  Peer peer({"serve", "TPeer", ""});
  const Hwnd h = startWindow(peer);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(sendCopyData(h, 0, 98, "slow", 300).status, SendResult::Status::TimedOut);
}

TEST_F(WinMsg, SendingDoesNotRunTheCallersEventLoop) {
  Peer peer({"serve", "TPeer", ""});
  const Hwnd h = startWindow(peer);
  ASSERT_NE(h, 0u);
  bool delivered = false;
  QTimer::singleShot(0, [&] { delivered = true; });
  EXPECT_TRUE(sendCopyData(h, 0, 1, "x").ok());
  EXPECT_FALSE(delivered);
  QCoreApplication::processEvents();
  EXPECT_TRUE(delivered);
}

TEST_F(WinMsg, ReceivesCopyDataFromAnotherProcess) {
  Endpoint window("Tkora2melv", "Импорт проекта");
  ASSERT_TRUE(window.isValid()) << window.errorString().toStdString();
  std::vector<std::tuple<Hwnd, quint32, QByteArray>> got;
  window.onCopyData = [&](Hwnd from, quint32 code, const QByteArray& payload) -> qint64 {
    got.emplace_back(from, code, payload);
    return 12345;
  };
  EXPECT_EQ(runSender({toHex(window.handle()), "00ABCDEF", "2", "progress"}), QStringLiteral("RESULT handled 12345"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(std::get<0>(got[0]), 0xABCDEFu);
  EXPECT_EQ(std::get<1>(got[0]), 2u);
  EXPECT_EQ(std::get<2>(got[0]), QByteArray("progress"));
}

TEST_F(WinMsg, WindowOfTheSameThreadIsCalledDirectly) {
  Endpoint window("TSelf", "");
  ASSERT_TRUE(window.isValid());
  window.onCopyData = [](Hwnd, quint32 code, const QByteArray& payload) -> qint64 { return code * 100 + payload.size(); };
  const SendResult r = sendCopyData(window.handle(), 0, 4, "abc");
  EXPECT_EQ(r.status, SendResult::Status::Ok);
  EXPECT_EQ(r.result, 403);
}

TEST_F(WinMsg, UnexpectedPeersAreRefused) {
  Endpoint window("TGuarded", "");
  ASSERT_TRUE(window.isValid());
  int calls = 0;
  window.onCopyData = [&](Hwnd, quint32, const QByteArray&) -> qint64 { return ++calls; };

  window.setExpectedPeer(::getpid());  // only this process: the peer process is refused
  EXPECT_EQ(runSender({toHex(window.handle()), "0", "1", "x"}), QStringLiteral("RESULT the window refused the message 0"));

  window.setExpectedPeer(0);
  Endpoint sender("TSender", "");
  window.setExpectedSender(sender.handle());  // a window of this process: the peer cannot claim it
  EXPECT_EQ(runSender({toHex(window.handle()), toHex(sender.handle()), "1", "x"}),
            QStringLiteral("RESULT the window refused the message 0"));
  EXPECT_EQ(calls, 0);

  window.setExpectedSender(0);
  EXPECT_EQ(runSender({toHex(window.handle()), "0", "1", "x"}), QStringLiteral("RESULT handled 1"));
}

TEST_F(WinMsg, PeersOfAnotherUserAreRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a peer as another user";
  Endpoint window("TPrivate", "");
  ASSERT_TRUE(window.isValid());
  int calls = 0;
  window.onCopyData = [&](Hwnd, quint32, const QByteArray&) -> qint64 { return ++calls; };
  // Open the folders and the socket, so only the credential check stands in the way.
  const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                    fs::perms::others_exec;
  fs::permissions(dir.path(), open);
  fs::permissions(dir / "run", open);
  fs::permissions((folder() + "/w" + toHex(window.handle()) + ".sock").toStdString(), fs::perms::all);
  // The other user's sender refuses a runtime folder that is not its own; were it to go on, the
  // window's credential check would refuse the message.
  const QString result = runSender({toHex(window.handle()), "0", "1", "x", "--as-nobody"});
  EXPECT_TRUE(result == QStringLiteral("RESULT the window refused the message 0") ||
              result == QStringLiteral("RESULT the window does not exist 0"))
      << result.toStdString();
  EXPECT_EQ(calls, 0);
}

TEST_F(WinMsg, MalformedFramesAreDroppedAndTheReceiverGoesOn) {
  Peer peer({"serve", "TPeer", ""});
  const Hwnd h = startWindow(peer);
  ASSERT_NE(h, 0u);
  QByteArray oversized = wire::encodeCopyData(0, 1, {});
  oversized[20] = '\x01';
  oversized[22] = '\x00';
  oversized[23] = '\x10';  // claims 256 MiB + 1
  const QByteArray frames[] = {QByteArray("GET / HTTP/1.0\r\n\r\n"), oversized,
                               QByteArray::fromHex("53534d57" "09000000" "0000000000000000")};
  for (const QByteArray& bytes : frames) {
    QLocalSocket socket;
    socket.connectToServer(folder() + "/w" + toHex(h) + ".sock");
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(bytes);
    socket.flush();
    EXPECT_TRUE(socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(5000))
        << "the receiver drops the connection";
    EXPECT_TRUE(socket.readAll().isEmpty());
  }
  EXPECT_TRUE(peer.line().startsWith(QLatin1String("REFUSED")));
  const SendResult r = sendCopyData(h, 0, 1, "still here");
  EXPECT_EQ(r.status, SendResult::Status::Ok);
}

TEST_F(WinMsg, OversizedPayloadIsRefusedBeforeSending) {
  Endpoint window("TBig", "");
  EXPECT_EQ(sendCopyData(window.handle(), 0, 1, QByteArray(kMaxPayload + 1, 'x')).status,
            SendResult::Status::Refused);
}

TEST(WinMsgRuntimeFolder, DefaultFolderIsMadePrivateAndALooseOneIsRejected) {
  testing_support::TempDir dir;
  testing_support::ScopedEnv noOverride("STEELSUITE_RUNTIME", "");
  testing_support::ScopedEnv xdg("XDG_RUNTIME_DIR", dir.path().string());
  QString error;
  EXPECT_EQ(runtimeFolder(&error), QString::fromStdString((dir / "steelsuite").string()));
  EXPECT_EQ(fs::status(dir / "steelsuite").permissions() & fs::perms::all, fs::perms::owner_all);
  fs::permissions(dir / "steelsuite", fs::perms::all);
  EXPECT_TRUE(runtimeFolder(&error).isEmpty());
  EXPECT_FALSE(error.isEmpty());
  Endpoint window("TAny", "");
  EXPECT_FALSE(window.isValid());
}

TEST(WinMsgRuntimeFolder, ANamedFolderMustBePrivateToo) {
  testing_support::TempDir dir;
  const fs::path named = dir / "named";
  testing_support::ScopedEnv runtime("STEELSUITE_RUNTIME", named.string());
  QString error;
  EXPECT_EQ(runtimeFolder(&error), QString::fromStdString(named.string())) << error.toStdString();
  EXPECT_EQ(fs::status(named).permissions() & fs::perms::all, fs::perms::owner_all);
  fs::permissions(named, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  error.clear();
  EXPECT_TRUE(runtimeFolder(&error).isEmpty());
  EXPECT_TRUE(error.contains("not a private folder")) << error.toStdString();
}

}  // namespace

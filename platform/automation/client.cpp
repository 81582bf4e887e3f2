// The running-object table's calling side: a blocking connection per attached server.
#include "platform/automation/automation.h"
#include "platform/automation/wire.h"
#include "platform/winmsg/winmsg.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QLocalSocket>

namespace platform::automation {
namespace {

// A call may run a long command on the other side (reading a large model); a server that has
// ended is noticed at once, this limit only ends waiting on one that hangs.
constexpr int kCallTimeoutMs = 10 * 60 * 1000;

class RemoteDispatcher : public Dispatcher {
 public:
  explicit RemoteDispatcher(const QString& progId) : progId_(progId) {}

  bool connectTo(const QString& path) {
    socket_.connectToServer(path);
    return socket_.waitForConnected(2000);
  }

  QVariant invoke(const QString& object, const QString& member, const QVariantList& args) override {
    if (socket_.state() != QLocalSocket::ConnectedState) throw disconnected();
    socket_.write(wire::encodeRequest({object, member, args}));
    if (!socket_.waitForBytesWritten(5000) && socket_.bytesToWrite() > 0) throw disconnected();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
      if (auto frame = wire::takeFrame(buffer_)) {
        const wire::Reply reply = wire::decodeReply(*frame);
        if (!reply.ok) throw Error(reply.code, reply.message);
        return reply.value;
      }
      const int left = kCallTimeoutMs - int(clock.elapsed());
      if (left <= 0 || socket_.state() != QLocalSocket::ConnectedState) throw disconnected();
      if (socket_.waitForReadyRead(std::min(left, 1000)) || socket_.bytesAvailable() > 0) buffer_.append(socket_.readAll());
    }
  }

 private:
  Error disconnected() {
    socket_.abort();
    return Error(kDisconnected, progId_ + " does not answer");
  }

  QString progId_;
  QLocalSocket socket_;
  QByteArray buffer_;
};

}  // namespace

QString runningObjectSocket(const QString& progId) {
  const QString folder = platform::winmsg::runtimeFolder();
  if (folder.isEmpty()) return {};
  QString safe = progId;
  for (QChar& c : safe)
    if (!c.isLetterOrNumber() && c != '.' && c != '-') c = '_';
  return QDir(folder).filePath("rot-" + safe + ".sock");
}

Object getActiveObject(const QString& progId) {
  const QString path = runningObjectSocket(progId);
  auto remote = std::make_shared<RemoteDispatcher>(progId);
  if (path.isEmpty() || !QFile::exists(path) || !remote->connectTo(path))
    throw Error(kNotRunning, progId + " is not running");
  return Object(remote, "app");
}

}  // namespace platform::automation

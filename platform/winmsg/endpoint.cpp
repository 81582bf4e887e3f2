// The receiving side of window messages: a local server that checks who connects, reads one
// frame per connection and hands it to the window's handlers.
#include "platform/winmsg/endpoint.h"
#include "platform/winmsg/peer.h"

#include "platform/winmsg/frame.h"
#include "platform/winmsg/window_table.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QPointer>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::winmsg {

namespace {

// A peer has this long to deliver its frame before the connection is dropped.
constexpr int kFrameTimeoutMs = 30000;
constexpr int kHandleAttempts = 64;
// Handles stay within 31 bits and above the small numbers people type by mistake.
constexpr quint32 kLowestHandle = 0x10000;
constexpr quint32 kHighestHandle = 0x7FFFFFFF;

QMutex localMutex;
QHash<Hwnd, Endpoint*>& localEndpoints() {
  static QHash<Hwnd, Endpoint*> map;
  return map;
}

// What one connection has received so far.
struct ConnectionState {
  QByteArray buffer;
  qint64 pid = 0;
  bool done = false;
};

}  // namespace

Endpoint::Endpoint(const QString& className, const QString& caption, QObject* parent)
    : QObject(parent), className_(className), caption_(caption) {
  folder_ = runtimeFolder(&error_);
  if (folder_.isEmpty()) return;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  for (int attempt = 0; attempt < kHandleAttempts && !handle_; ++attempt) {
    const Hwnd h = QRandomGenerator::system()->bounded(kLowestHandle, kHighestHandle);
    const QString path = table::socketPath(folder_, h);
    if (QFileInfo::exists(path)) continue;
    if (server_->listen(path)) handle_ = h;
    else if (server_->serverError() != QAbstractSocket::AddressInUseError) break;
  }
  if (!handle_) {
    error_ = QStringLiteral("Cannot create the window's socket in %1: %2").arg(folder_, server_->errorString());
    return;
  }
  connect(server_, &QLocalServer::newConnection, this, &Endpoint::acceptConnection);
  publish();
  QMutexLocker lock(&localMutex);
  localEndpoints().insert(handle_, this);
}

Endpoint::~Endpoint() {
  if (!handle_) return;
  {
    QMutexLocker lock(&localMutex);
    localEndpoints().remove(handle_);
  }
  // The entry goes first, so nobody finds a window that no longer listens.
  table::remove(folder_, handle_);
  server_->close();
}

Endpoint* Endpoint::inThisThread(Hwnd h) {
  QMutexLocker lock(&localMutex);
  Endpoint* e = localEndpoints().value(h);
  return e && e->thread() == QThread::currentThread() ? e : nullptr;
}

// Owners set their caption on every change of their state; the entry is a synced file write, so
// it is written only when the caption really changes.
void Endpoint::setCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  if (handle_) publish();
}

void Endpoint::publish() {
  const qint64 pid = ::getpid();
  const table::WindowInfo info{handle_, className_, caption_, pid, table::processStartTime(pid),
                               QDateTime::currentMSecsSinceEpoch()};
  if (!table::publish(folder_, info, &error_)) qWarning("%s", qPrintable(error_));
}

void Endpoint::acceptConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const PeerCredentials peer = peerOf(socket);
    if (!peer.known || peer.uid != ::geteuid()) {
      emit refused(QStringLiteral("a process of another user (uid %1) tried to connect").arg(peer.uid));
      socket->write(wire::encodeReply(wire::ReplyStatus::Refused, 0));
      socket->disconnectFromServer();
      continue;
    }
    auto state = std::make_shared<ConnectionState>();
    state->pid = peer.pid;
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
    timer->start(kFrameTimeoutMs);
    // A connection carries one frame after another: a sender with many messages (a reader's
    // progress) keeps it open, and each frame is answered before the next is read. The timer
    // limits how long a frame may take to arrive whole.
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, state, timer] {
      if (state->done) {
        socket->readAll();
        return;
      }
      state->buffer += socket->readAll();
      const QPointer<QLocalSocket> alive(socket);
      while (alive && !state->done && !state->buffer.isEmpty()) {
        wire::Frame frame;
        switch (wire::decode(state->buffer, frame)) {
          case wire::Decoded::Incomplete:
            if (!timer->isActive()) timer->start(kFrameTimeoutMs);
            return;
          case wire::Decoded::Malformed:
            state->done = true;
            emit refused(QStringLiteral("a malformed frame from process %1").arg(state->pid));
            socket->abort();
            socket->deleteLater();
            return;
          case wire::Decoded::Complete: break;
        }
        timer->stop();
        state->buffer.remove(0, wire::encodedSize(frame));
        handleFrame(*socket, state->pid, frame);
      }
    });
  }
}

// The handler may run a nested event loop in which the connection closes and is deleted.
void Endpoint::handleFrame(QLocalSocket& socket, qint64 pid, const wire::Frame& frame) {
  QString why;
  const bool accepted = acceptsPeer(pid, frame.from, frame.kind == wire::Kind::Post, &why);
  if (!accepted) emit refused(why);
  if (frame.kind == wire::Kind::Post) {
    if (accepted) callMessage(frame.msg, frame.wParam, frame.lParam);
    return;  // no answer is due
  }
  const QPointer<QLocalSocket> alive(&socket);
  const qint64 result = accepted ? callCopyData(frame.from, frame.msg, frame.payload) : 0;
  if (alive) socket.write(wire::encodeReply(accepted ? wire::ReplyStatus::Handled : wire::ReplyStatus::Refused, result));
}

bool Endpoint::acceptsPeer(qint64 pid, Hwnd from, bool posted, QString* why) const {
  auto refuse = [why](const QString& text) {
    if (why) *why = text;
    return false;
  };
  if (expectedPid_ && pid != expectedPid_)
    return refuse(QStringLiteral("process %1 is not the expected peer %2").arg(pid).arg(expectedPid_));
  if (expectedSender_) {
    if (!posted && from != expectedSender_)
      return refuse(QStringLiteral("window %1 is not the expected sender %2").arg(toHex(from), toHex(expectedSender_)));
    const auto sender = table::liveWindow(folder_, expectedSender_);
    if (!sender || sender->pid != pid)
      return refuse(QStringLiteral("process %1 does not own window %2").arg(pid).arg(toHex(expectedSender_)));
  }
  return true;
}

// Handlers run from the event loop: nothing they throw may escape into it.
qint64 Endpoint::callCopyData(Hwnd from, quint32 code, const QByteArray& payload) {
  try {
    return onCopyData ? onCopyData(from, code, payload) : 0;
  } catch (const std::exception& e) {
    qWarning("WM_COPYDATA handler of %s failed: %s", qPrintable(className_), e.what());
  } catch (...) {
    qWarning("WM_COPYDATA handler of %s failed", qPrintable(className_));
  }
  return 0;
}

void Endpoint::callMessage(quint32 msg, quint64 wParam, qint64 lParam) {
  try {
    if (onMessage) onMessage(msg, wParam, lParam);
  } catch (const std::exception& e) {
    qWarning("message handler of %s failed: %s", qPrintable(className_), e.what());
  } catch (...) {
    qWarning("message handler of %s failed", qPrintable(className_));
  }
}

}  // namespace platform::winmsg

// A window other programs can find and send messages to: a local socket in the runtime folder
// with a published class name and caption.
#pragma once

#include "platform/winmsg/winmsg.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace platform::winmsg::wire {
struct Frame;
}

namespace platform::winmsg {

class Endpoint : public QObject {
  Q_OBJECT
 public:
  // Registers the window at once; check isValid(). Handlers run in this object's thread,
  // from its event loop.
  Endpoint(const QString& className, const QString& caption, QObject* parent = nullptr);
  ~Endpoint() override;

  bool isValid() const { return handle_ != 0; }
  QString errorString() const { return error_; }
  Hwnd handle() const { return handle_; }
  QString className() const { return className_; }
  QString caption() const { return caption_; }
  void setCaption(const QString& caption);

  // Peers are always limited to this user. These narrow them further (0 = no limit): only the
  // process with this id, or only the process owning this window (and for WM_COPYDATA only
  // when sent from that window).
  void setExpectedPeer(qint64 pid) { expectedPid_ = pid; }
  void setExpectedSender(Hwnd from) { expectedSender_ = from; }

  // WM_COPYDATA: the payload is valid during the call only; the return value goes back to the
  // sender. Without a handler the answer is 0.
  std::function<qint64(Hwnd from, quint32 code, const QByteArray& payload)> onCopyData;
  // A posted message.
  std::function<void(quint32 msg, quint64 wParam, qint64 lParam)> onMessage;

 signals:
  // A peer or frame was turned away (another user, an unexpected sender, a malformed frame).
  void refused(const QString& why);

 private:
  // A window of the caller's own thread is served directly, as Windows calls its procedure.
  friend SendResult sendCopyData(Hwnd, Hwnd, quint32, const QByteArray&, int);
  friend bool postMessage(Hwnd, quint32, quint64, qint64);
  friend class CopyDataChannel;
  // WM_COPYDATA to a window of the caller's own thread, called directly; nullopt for any other.
  static std::optional<SendResult> serveInThisThread(Hwnd target, Hwnd from, quint32 code, const QByteArray& payload);
  static Endpoint* inThisThread(Hwnd h);
  void acceptConnection();
  void handleFrame(QLocalSocket& socket, qint64 pid, const wire::Frame& frame);
  // Posted messages carry no sender window: for them only the sender's process is checked.
  bool acceptsPeer(qint64 pid, Hwnd from, bool posted, QString* why) const;
  qint64 callCopyData(Hwnd from, quint32 code, const QByteArray& payload);
  void callMessage(quint32 msg, quint64 wParam, qint64 lParam);
  void publish();

  QString className_, caption_, folder_, error_;
  Hwnd handle_ = 0;
  qint64 expectedPid_ = 0;
  Hwnd expectedSender_ = 0;
  QLocalServer* server_ = nullptr;
};

}  // namespace platform::winmsg

// Window messages between programs: find a window by class and caption, post a message to it,
// or send it WM_COPYDATA and wait for the answer. Windows are Endpoints (endpoint.h).
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

#include <optional>

namespace platform::winmsg {

// A window handle: a number unique among this user's live windows on this machine. Handles
// fit in 31 bits, so a 32-bit signed parser on the receiving side reads them too.
using Hwnd = quint64;

inline constexpr quint32 kWmCopyData = 0x004A;
inline constexpr quint32 kWmUser = 0x0400;
// The largest WM_COPYDATA payload a receiver takes.
inline constexpr quint32 kMaxPayload = 16u * 1024 * 1024;

// Upper-case hex, at least 8 digits, no prefix ("0001A2F0"), as handles appear on command lines.
QString toHex(Hwnd h);
// Reads hex with or without "0x", either case; nullopt for anything else (empty, junk, overflow).
std::optional<Hwnd> parseHex(const QString& text);

// The newest live window whose class and caption match, ignoring case; an empty argument
// matches any. 0 when there is none. Entries of ended programs are removed on the way.
Hwnd findWindow(const QString& className, const QString& caption);
bool isWindow(Hwnd h);

// Queues a message for the window without waiting for it to be handled. False when the
// window does not exist (any more).
bool postMessage(Hwnd target, quint32 msg, quint64 wParam = 0, qint64 lParam = 0);

struct SendResult {
  enum class Status {
    Ok,        // handled; result holds the receiver's answer
    Gone,      // no such window, or it closed or died before answering
    TimedOut,  // no answer within the time limit
    Refused,   // the receiver does not accept this sender, or the payload is too large
  };
  Status status = Status::Gone;
  qint64 result = 0;
  bool ok() const { return status == Status::Ok; }
};
const char* statusText(SendResult::Status s);

// SendMessage(target, WM_COPYDATA, from, {code, payload}): returns once the receiver's handler
// has returned. The wait blocks on the connection only: the caller's event loop does not run,
// so no other message reaches the caller meanwhile. A window of this very thread is called
// directly, as Windows does. from is the sender's own window (0 for none).
SendResult sendCopyData(Hwnd target, Hwnd from, quint32 code, const QByteArray& payload,
                        int timeoutMs = 30000);

class BlockingClient;

// WM_COPYDATA to one window over one connection kept open, for a sender of many messages (a
// reader's progress for every element): each then costs one write and the read of its answer.
// Answers as sendCopyData; a window that closes the connection is reached over a new one.
class CopyDataChannel {
 public:
  explicit CopyDataChannel(Hwnd target, Hwnd from = 0);
  ~CopyDataChannel();
  CopyDataChannel(const CopyDataChannel&) = delete;
  CopyDataChannel& operator=(const CopyDataChannel&) = delete;
  SendResult send(quint32 code, const QByteArray& payload, int timeoutMs = 30000);
  Hwnd target() const { return target_; }

 private:
  Hwnd target_, from_;
  std::unique_ptr<BlockingClient> client_;
};

// The per-user folder holding the windows' sockets ($STEELSUITE_RUNTIME, else
// $XDG_RUNTIME_DIR/steelsuite, else /tmp/steelsuite-<uid>), created private to the user.
// Empty with *error set when it cannot be made or is not safely ours.
QString runtimeFolder(QString* error = nullptr);
inline constexpr const char* kRuntimeVariable = "STEELSUITE_RUNTIME";

}  // namespace platform::winmsg

// Finding windows and sending or posting messages to them.
#include "platform/winmsg/winmsg.h"

#include "platform/winmsg/blocking_client.h"
#include "platform/winmsg/endpoint.h"
#include "platform/winmsg/frame.h"
#include "platform/winmsg/window_table.h"

#include <QMetaObject>

#include <algorithm>
#include <cctype>
#include <unistd.h>

namespace platform::winmsg {

QString toHex(Hwnd h) { return QStringLiteral("%1").arg(h, 8, 16, QLatin1Char('0')).toUpper(); }

std::optional<Hwnd> parseHex(const QString& text) {
  QStringView digits(text);
  if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) digits = digits.mid(2);
  // toULongLong alone would also take blanks and signs; a handle is hex digits only.
  const auto isHexDigit = [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); };
  if (digits.isEmpty() || digits.size() > 16 || !std::all_of(digits.begin(), digits.end(), isHexDigit))
    return std::nullopt;
  return digits.toULongLong(nullptr, 16);
}

const char* statusText(SendResult::Status s) {
  switch (s) {
    case SendResult::Status::Ok: return "handled";
    case SendResult::Status::Gone: return "the window does not exist";
    case SendResult::Status::TimedOut: return "the window did not answer in time";
    case SendResult::Status::Refused: return "the window refused the message";
  }
  return "?";
}

Hwnd findWindow(const QString& className, const QString& caption) {
  const QString folder = runtimeFolder();
  if (folder.isEmpty()) return 0;
  const auto matches = [](const QString& wanted, const QString& actual) {
    return wanted.isEmpty() || wanted.compare(actual, Qt::CaseInsensitive) == 0;
  };
  Hwnd best = 0;
  qint64 newest = 0;
  for (const table::WindowInfo& w : table::liveWindows(folder)) {
    if (matches(className, w.className) && matches(caption, w.caption) && (!best || w.created > newest)) {
      best = w.handle;
      newest = w.created;
    }
  }
  return best;
}

bool isWindow(Hwnd h) {
  const QString folder = runtimeFolder();
  return !folder.isEmpty() && table::liveWindow(folder, h).has_value();
}

namespace {

// Connects to a live window's socket; a socket nobody listens on any more is cleaned away.
bool connectTo(BlockingClient& client, Hwnd target) {
  const QString folder = runtimeFolder();
  if (folder.isEmpty() || !table::liveWindow(folder, target)) return false;
  switch (client.connect(table::socketPath(folder, target))) {
    case BlockingClient::Connect::Ok: return true;
    case BlockingClient::Connect::NoListener: table::remove(folder, target); return false;
    case BlockingClient::Connect::Failed: return false;
  }
  return false;
}

constexpr int kPostTimeoutMs = 5000;
// After a refused write the receiver may still have left its refusal to read.
constexpr int kLateReplyMs = 200;

}  // namespace

bool postMessage(Hwnd target, quint32 msg, quint64 wParam, qint64 lParam) {
  if (Endpoint* local = Endpoint::inThisThread(target)) {
    if (!local->acceptsPeer(::getpid(), 0, true, nullptr)) return true;  // dropped, as over the wire
    QMetaObject::invokeMethod(local, [local, msg, wParam, lParam] { local->callMessage(msg, wParam, lParam); },
                              Qt::QueuedConnection);
    return true;
  }
  BlockingClient client;
  return connectTo(client, target) &&
         client.write(wire::encodePost(0, msg, wParam, lParam), QDeadlineTimer(kPostTimeoutMs)) ==
             BlockingClient::Io::Ok;
}

SendResult sendCopyData(Hwnd target, Hwnd from, quint32 code, const QByteArray& payload, int timeoutMs) {
  using Status = SendResult::Status;
  if (quint64(payload.size()) > kMaxPayload) return {Status::Refused, 0};
  if (Endpoint* local = Endpoint::inThisThread(target)) {
    if (!local->acceptsPeer(::getpid(), from, false, nullptr)) return {Status::Refused, 0};
    return {Status::Ok, local->callCopyData(from, code, payload)};
  }
  BlockingClient client;
  if (!connectTo(client, target)) return {Status::Gone, 0};
  const QDeadlineTimer deadline(timeoutMs < 0 ? qint64(-1) : qint64(timeoutMs));
  const BlockingClient::Io sent = client.write(wire::encodeCopyData(from, code, payload), deadline);
  if (sent == BlockingClient::Io::TimedOut) return {Status::TimedOut, 0};
  char reply[wire::kReplySize];
  const BlockingClient::Io got =
      client.read(reply, sizeof reply, sent == BlockingClient::Io::Ok ? deadline : QDeadlineTimer(kLateReplyMs));
  if (got == BlockingClient::Io::TimedOut && sent == BlockingClient::Io::Ok) return {Status::TimedOut, 0};
  wire::ReplyStatus status;
  qint64 result = 0;
  if (got != BlockingClient::Io::Ok || !wire::decodeReply(reply, status, result)) return {Status::Gone, 0};
  if (status == wire::ReplyStatus::Refused) return {Status::Refused, 0};
  return {Status::Ok, result};
}

}  // namespace platform::winmsg

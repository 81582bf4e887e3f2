// Finding windows and sending or posting messages to them.
#include "platform/winmsg/winmsg.h"

#include "platform/winmsg/blocking_client.h"
#include "platform/winmsg/endpoint.h"
#include "platform/winmsg/frame.h"
#include "platform/winmsg/window_table.h"

#include <QMetaObject>

#include <optional>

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

namespace {

// One WM_COPYDATA frame over an open connection and its answer. *closed tells that the
// connection ended before any answer came.
SendResult exchange(BlockingClient& client, Hwnd from, quint32 code, const QByteArray& payload, int timeoutMs,
                    bool* closed) {
  using Status = SendResult::Status;
  *closed = false;
  const QDeadlineTimer deadline(timeoutMs < 0 ? qint64(-1) : qint64(timeoutMs));
  const BlockingClient::Io sent = client.write(wire::encodeCopyData(from, code, payload), deadline);
  if (sent == BlockingClient::Io::TimedOut) return {Status::TimedOut, 0};
  char reply[wire::kReplySize];
  const BlockingClient::Io got =
      client.read(reply, sizeof reply, sent == BlockingClient::Io::Ok ? deadline : QDeadlineTimer(kLateReplyMs));
  if (got == BlockingClient::Io::TimedOut && sent == BlockingClient::Io::Ok) return {Status::TimedOut, 0};
  wire::ReplyStatus status;
  qint64 result = 0;
  if (got != BlockingClient::Io::Ok || !wire::decodeReply(reply, status, result)) {
    *closed = got == BlockingClient::Io::Closed;
    return {Status::Gone, 0};
  }
  if (status == wire::ReplyStatus::Refused) return {Status::Refused, 0};
  return {Status::Ok, result};
}

}  // namespace

SendResult sendCopyData(Hwnd target, Hwnd from, quint32 code, const QByteArray& payload, int timeoutMs) {
  if (quint64(payload.size()) > kMaxPayload) return {SendResult::Status::Refused, 0};
  if (const auto local = Endpoint::serveInThisThread(target, from, code, payload)) return *local;
  BlockingClient client;
  if (!connectTo(client, target)) return {SendResult::Status::Gone, 0};
  bool closed = false;
  return exchange(client, from, code, payload, timeoutMs, &closed);
}

std::optional<SendResult> Endpoint::serveInThisThread(Hwnd target, Hwnd from, quint32 code, const QByteArray& payload) {
  Endpoint* local = inThisThread(target);
  if (!local) return std::nullopt;
  if (!local->acceptsPeer(::getpid(), from, false, nullptr)) return SendResult{SendResult::Status::Refused, 0};
  return SendResult{SendResult::Status::Ok, local->callCopyData(from, code, payload)};
}

CopyDataChannel::CopyDataChannel(Hwnd target, Hwnd from) : target_(target), from_(from) {}
CopyDataChannel::~CopyDataChannel() = default;

SendResult CopyDataChannel::send(quint32 code, const QByteArray& payload, int timeoutMs) {
  if (quint64(payload.size()) > kMaxPayload) return {SendResult::Status::Refused, 0};
  if (const auto local = Endpoint::serveInThisThread(target_, from_, code, payload)) return *local;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool fresh = !client_;
    if (fresh) {
      client_ = std::make_unique<BlockingClient>();
      if (!connectTo(*client_, target_)) {
        client_.reset();
        return {SendResult::Status::Gone, 0};
      }
    }
    bool closed = false;
    const SendResult result = exchange(*client_, from_, code, payload, timeoutMs, &closed);
    if (result.status != SendResult::Status::Gone) return result;
    client_.reset();
    // A kept connection that the receiver closed (one that serves a frame per connection):
    // the frame was not read, so it goes again over a new one.
    if (fresh || !closed) return result;
  }
  return {SendResult::Status::Gone, 0};
}

}  // namespace platform::winmsg

// Encoding and bounds-checked decoding of window-message frames.
#include "platform/winmsg/frame.h"

#include <QtEndian>

namespace platform::winmsg::wire {

namespace {

template <class T>
void put(QByteArray& out, T value) {
  char bytes[sizeof(T)];
  qToLittleEndian(value, bytes);
  out.append(bytes, sizeof(T));
}

template <class T>
T get(const char* at) {
  return qFromLittleEndian<T>(at);
}

QByteArray header(Kind kind, Hwnd from, qsizetype bodySize) {
  QByteArray out;
  out.reserve(kHeaderSize + bodySize);
  put<quint32>(out, kMagic);
  put<quint32>(out, static_cast<quint32>(kind));
  put<quint64>(out, from);
  return out;
}

constexpr qsizetype kPostBody = 4 + 8 + 8;
constexpr qsizetype kCopyDataHead = 4 + 4;

}  // namespace

QByteArray encodePost(Hwnd from, quint32 msg, quint64 wParam, qint64 lParam) {
  QByteArray out = header(Kind::Post, from, kPostBody);
  put<quint32>(out, msg);
  put<quint64>(out, wParam);
  put<qint64>(out, lParam);
  return out;
}

QByteArray encodeCopyData(Hwnd from, quint32 code, const QByteArray& payload) {
  QByteArray out = header(Kind::CopyData, from, kCopyDataHead + payload.size());
  put<quint32>(out, code);
  put<quint32>(out, static_cast<quint32>(payload.size()));
  out.append(payload);
  return out;
}

qsizetype encodedSize(const Frame& frame) {
  return kHeaderSize + (frame.kind == Kind::Post ? kPostBody : kCopyDataHead + frame.payload.size());
}

Decoded decode(const QByteArray& buffer, Frame& out) {
  const char* p = buffer.constData();
  const qsizetype n = buffer.size();
  if (n >= 4 && get<quint32>(p) != kMagic) return Decoded::Malformed;
  if (n < kHeaderSize) return Decoded::Incomplete;
  const quint32 kind = get<quint32>(p + 4);
  out.from = get<quint64>(p + 8);
  p += kHeaderSize;
  if (kind == static_cast<quint32>(Kind::Post)) {
    if (n < kHeaderSize + kPostBody) return Decoded::Incomplete;
    out.kind = Kind::Post;
    out.msg = get<quint32>(p);
    out.wParam = get<quint64>(p + 4);
    out.lParam = get<qint64>(p + 12);
    out.payload.clear();
    return Decoded::Complete;
  }
  if (kind != static_cast<quint32>(Kind::CopyData)) return Decoded::Malformed;
  if (n < kHeaderSize + kCopyDataHead) return Decoded::Incomplete;
  const quint32 size = get<quint32>(p + 4);
  if (size > kMaxPayload) return Decoded::Malformed;
  if (n < kHeaderSize + kCopyDataHead + qsizetype(size)) return Decoded::Incomplete;
  out.kind = Kind::CopyData;
  out.msg = get<quint32>(p);
  out.wParam = 0;
  out.lParam = 0;
  out.payload = QByteArray(p + kCopyDataHead, size);
  return Decoded::Complete;
}

QByteArray encodeReply(ReplyStatus status, qint64 result) {
  QByteArray out;
  put<quint32>(out, static_cast<quint32>(status));
  put<qint64>(out, result);
  return out;
}

bool decodeReply(const char* bytes, ReplyStatus& status, qint64& result) {
  const quint32 s = get<quint32>(bytes);
  if (s != static_cast<quint32>(ReplyStatus::Handled) && s != static_cast<quint32>(ReplyStatus::Refused))
    return false;
  status = static_cast<ReplyStatus>(s);
  result = get<qint64>(bytes + 4);
  return true;
}

}  // namespace platform::winmsg::wire

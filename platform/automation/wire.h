// The bytes of one automation request or reply: a little-endian u32 length and a CBOR map.
// Request {"o": object path, "m": member, "a": [arguments]}; reply {"v": value} or
// {"e": message, "c": code}. Object references travel as CBOR tag kObjectTag over the path.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace platform::automation::wire {

inline constexpr quint64 kObjectTag = 0x5353;  // private tag
inline constexpr quint32 kMaxFrame = 256u * 1024 * 1024;

struct Request {
  QString object, member;
  QVariantList args;
};
struct Reply {
  bool ok = true;
  QVariant value;
  qint64 code = 0;
  QString message;
};

QByteArray encodeRequest(const Request& request);
QByteArray encodeReply(const Reply& reply);

// Takes one complete frame off the front of buffer; nullopt while incomplete. Throws Error for a
// frame that cannot be a frame of this protocol.
std::optional<QByteArray> takeFrame(QByteArray& buffer);
Request decodeRequest(const QByteArray& frame);
Reply decodeReply(const QByteArray& frame);

}  // namespace platform::automation::wire

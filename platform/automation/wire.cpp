// CBOR encoding of requests and replies, with object references as tagged paths.
#include "platform/automation/wire.h"

#include "platform/automation/automation.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QtEndian>

namespace platform::automation::wire {
namespace {

QCborValue toCbor(const QVariant& v) {
  if (isObjectRef(v)) return QCborValue(QCborTag(kObjectTag), v.value<ObjectRef>().path);
  switch (v.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: return QCborValue(QCborValue::Null);
    case QMetaType::Bool: return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort: return v.toLongLong();
    case QMetaType::ULongLong: return qint64(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: return v.toDouble();
    case QMetaType::QByteArray: return v.toByteArray();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      QCborArray a;
      for (const auto& item : v.toList()) a.append(toCbor(item));
      return a;
    }
    default: return v.toString();
  }
}

QVariant fromCbor(const QCborValue& c) {
  if (c.isTag() && c.tag() == QCborTag(kObjectTag)) return toVariant(ObjectRef{c.taggedValue().toString()});
  if (c.isArray()) {
    QVariantList list;
    for (const auto& item : c.toArray()) list.append(fromCbor(item));
    return list;
  }
  if (c.isNull() || c.isUndefined()) return {};
  if (c.isInteger()) {
    const qint64 n = c.toInteger();
    return n >= INT_MIN && n <= INT_MAX ? QVariant(int(n)) : QVariant(n);
  }
  return c.toVariant();
}

QByteArray frame(const QCborMap& map) {
  const QByteArray body = map.toCborValue().toCbor();
  QByteArray out(4, '\0');
  qToLittleEndian<quint32>(quint32(body.size()), out.data());
  return out + body;
}

QCborMap parse(const QByteArray& frame) {
  QCborParserError error;
  const QCborValue v = QCborValue::fromCbor(frame, &error);
  if (error.error != QCborError::NoError || !v.isMap()) throw Error(kFailed, "malformed automation frame");
  return v.toMap();
}

}  // namespace

QByteArray encodeRequest(const Request& r) {
  QCborMap m;
  m[QLatin1String("o")] = r.object;
  m[QLatin1String("m")] = r.member;
  m[QLatin1String("a")] = toCbor(r.args);
  return frame(m);
}

QByteArray encodeReply(const Reply& r) {
  QCborMap m;
  if (r.ok) {
    m[QLatin1String("v")] = toCbor(r.value);
  } else {
    m[QLatin1String("e")] = r.message;
    m[QLatin1String("c")] = r.code;
  }
  return frame(m);
}

std::optional<QByteArray> takeFrame(QByteArray& buffer) {
  if (buffer.size() < 4) return std::nullopt;
  const quint32 size = qFromLittleEndian<quint32>(buffer.constData());
  if (size > kMaxFrame) throw Error(kFailed, "automation frame too large");
  if (buffer.size() < qsizetype(4 + size)) return std::nullopt;
  QByteArray body = buffer.mid(4, size);
  buffer.remove(0, 4 + size);
  return body;
}

Request decodeRequest(const QByteArray& f) {
  const QCborMap m = parse(f);
  return {m.value(QLatin1String("o")).toString(), m.value(QLatin1String("m")).toString(),
          fromCbor(m.value(QLatin1String("a"))).toList()};
}

Reply decodeReply(const QByteArray& f) {
  const QCborMap m = parse(f);
  Reply r;
  if (m.contains(QLatin1String("e"))) {
    r.ok = false;
    r.message = m.value(QLatin1String("e")).toString();
    r.code = m.value(QLatin1String("c")).toInteger();
  } else {
    r.value = fromCbor(m.value(QLatin1String("v")));
  }
  return r;
}

}  // namespace platform::automation::wire

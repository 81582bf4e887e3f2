// Payload layouts of the transfer messages.
#include "transfer/core/messages.h"

#include "common/cp1251.h"

#include <QtEndian>

namespace transfer {

QByteArray encodeCount(qint32 value) {
  QByteArray bytes(kCountPayloadSize, Qt::Uninitialized);
  qToLittleEndian(value, bytes.data());
  return bytes;
}

std::optional<qint32> decodeCount(const QByteArray& payload) {
  if (payload.size() != kCountPayloadSize) return std::nullopt;
  return qFromLittleEndian<qint32>(payload.constData());
}

std::optional<QByteArray> encodeDone(const QByteArray& path8bit) {
  if (path8bit.size() > kMaxDonePathBytes || path8bit.contains('\0')) return std::nullopt;
  QByteArray buffer(kDonePayloadSize, '\0');
  std::copy(path8bit.begin(), path8bit.end(), buffer.begin());
  return buffer;
}

QByteArray decodeDone(const QByteArray& payload) {
  const qsizetype end = payload.indexOf('\0');
  return end < 0 ? payload : payload.left(end);
}

QByteArray encodeFailure(const QString& reason) {
  QByteArray text = common::cp1251::encode(reason);
  text.replace('\0', ' ');
  text.truncate(kMaxFailurePayloadSize - 1);
  text.append('\0');
  return text;
}

QString decodeFailure(const QByteArray& payload) { return common::cp1251::decode(decodeDone(payload)); }

QByteArray encodeCadCommand() {
  QByteArray buffer(kCadCommandSize, '\0');
  const QString text = QString::fromUtf16(kCadCommandText);
  for (qsizetype i = 0; i < text.size(); ++i) qToLittleEndian<quint16>(text[i].unicode(), buffer.data() + 2 * i);
  return buffer;
}

std::optional<QString> decodeCadCommand(const QByteArray& payload) {
  if (payload.size() % 2 != 0) return std::nullopt;
  QString text;
  for (qsizetype i = 0; i + 1 < payload.size(); i += 2) {
    const char16_t unit = qFromLittleEndian<quint16>(payload.constData() + i);
    if (unit == 0) break;
    text.append(QChar(unit));
  }
  return text;
}

}  // namespace transfer

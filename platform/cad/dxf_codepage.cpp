// Code page conversion for DXF files through Qt's codecs.
#include "platform/cad/dxf_codepage.h"

#include "common/cp1251.h"

#include <QStringDecoder>

namespace platform::cad::dxfcodepage {

QByteArray codecName(const QString& dwgCodePage) {
  const QString cp = dwgCodePage.trimmed().toUpper();
  if (cp.startsWith("ANSI_")) return "windows-" + cp.mid(5).toLatin1();
  if (cp == "UTF8" || cp == "UTF-8") return "UTF-8";
  return "windows-1251";
}

QString decode(const QByteArray& bytes, const QByteArray& codec) {
  if (codec == "windows-1251") return common::cp1251::decode(bytes);
  QStringDecoder decoder(codec.constData());
  if (!decoder.isValid()) decoder = QStringDecoder("windows-1251");
  return decoder.decode(bytes);
}

QByteArray encodeCp1251(const QString& text) { return common::cp1251::encode(text); }

QString caretEncode(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (const QChar c : value) {
    if (c == QLatin1Char('^')) out += QLatin1String("^ ");
    else if (c.unicode() < 0x20) out += QLatin1Char('^'), out += QChar(c.unicode() + 0x40);
    else out += c;
  }
  return out;
}

QString caretDecode(const QString& value) {
  if (!value.contains(QLatin1Char('^'))) return value;
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (c != QLatin1Char('^') || i + 1 == value.size()) {
      out += c;
      continue;
    }
    const QChar next = value[++i];
    if (next == QLatin1Char(' ')) out += QLatin1Char('^');
    else if (next.unicode() >= 0x40 && next.unicode() < 0x60) out += QChar(next.unicode() - 0x40);
    else out += c, out += next;
  }
  return out;
}

}  // namespace platform::cad::dxfcodepage

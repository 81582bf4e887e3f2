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

namespace {

bool inCodePage(QChar c) {
  if (c.unicode() < 0x80) return true;
  const QByteArray encoded = common::cp1251::encode(QString(c));
  return encoded.size() == 1 && (encoded[0] != '?' || c == QLatin1Char('?'));
}

bool isHex(QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')); }

// Whether value holds "\U+XXXX" at i.
bool unicodeFormAt(const QString& value, qsizetype i) {
  if (i + 7 > value.size() || value[i] != QLatin1Char('\\') || value[i + 1] != QLatin1Char('U') || value[i + 2] != QLatin1Char('+'))
    return false;
  for (qsizetype k = 3; k < 7; ++k)
    if (!isHex(value[i + k].toUpper())) return false;
  return true;
}

bool caretFormAt(const QString& value, qsizetype i) {
  if (value[i] != QLatin1Char('^') || i + 1 >= value.size()) return false;
  const char16_t next = value[i + 1].unicode();
  return next == u' ' || (next >= 0x40 && next < 0x60);
}

}  // namespace

QString escapeText(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    const bool ambiguous = (c == QLatin1Char('^') && caretFormAt(value, i)) ||
                           (c == QLatin1Char('\\') && i + 2 < value.size() && value[i + 1].toUpper() == QLatin1Char('U') &&
                            value[i + 2] == QLatin1Char('+'));
    if (c.unicode() < 0x20 || ambiguous || !inCodePage(c))
      out += QStringLiteral("\\U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    else
      out += c;
  }
  return out;
}

QString unescapeText(const QString& value) {
  if (!value.contains(QLatin1Char('^')) && !value.contains(QLatin1Char('\\'))) return value;
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (unicodeFormAt(value, i)) {
      out += QChar(char16_t(value.mid(i + 3, 4).toUShort(nullptr, 16)));
      i += 6;
    } else if (caretFormAt(value, i)) {
      const QChar next = value[++i];
      out += next == QLatin1Char(' ') ? QLatin1Char('^') : QChar(next.unicode() - 0x40);
    } else {
      out += value[i];
    }
  }
  return out;
}

}  // namespace platform::cad::dxfcodepage

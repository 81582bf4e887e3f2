// Field, tag and number-text helpers of the record strings.
#include "tarsel/model/record_strings.h"

#include <QStringList>

#include <algorithm>

#include "common/vb.h"

namespace tarsel {

QString GetField(const QString& text, const QString& separator, int n) {
  const QStringList fields = text.split(separator);
  if (n < 1) return {};
  return n <= fields.size() ? fields[n - 1] : fields.last();
}

QString GetFieldOr(const QString& text, const QString& separator, const QString& defaultValue, int n) {
  const QStringList fields = text.split(separator);
  return n >= 1 && n <= fields.size() ? fields[n - 1] : defaultValue;
}

int GetNthField(int n, const QString& text, const QString& separator, QString* field) {
  const QStringList fields = text.split(separator);
  if (n < 0 || n >= fields.size()) {
    if (field) field->clear();
    return 1;
  }
  if (field) *field = fields[n];
  return 0;
}

int FindNthPos(const QString& text, const QString& separator, int n) {
  if (n < 1 || separator.isEmpty()) return 0;
  qsizetype at = -separator.size();
  for (int i = 0; i < n; ++i) {
    at = text.indexOf(separator, at + separator.size());
    if (at < 0) return 0;
  }
  return static_cast<int>(at) + 1;
}

QString GetTagValue(const QString& text, const QString& name, const QString& defaultValue) {
  const QString open = name + QLatin1Char('[');
  const qsizetype at = text.indexOf(open);
  if (at < 0) return defaultValue;
  const qsizetype start = at + open.size();
  const qsizetype end = text.indexOf(QLatin1Char(']'), start);
  return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

QString SetTagValue(const QString& text, const QString& name, const QString& value) {
  const QString open = name + QLatin1Char('[');
  const qsizetype at = text.indexOf(open);
  if (at < 0) return text + open + value + QLatin1Char(']');
  const qsizetype start = at + open.size();
  const qsizetype end = text.indexOf(QLatin1Char(']'), start);
  QString result = text;
  if (end < 0) return result.left(start) + value + QLatin1Char(']');
  return result.replace(start, end - start, value);
}

QString AddToTagValue(const QString& text, const QString& name, int number) {
  const QString none = QStringLiteral("\x01");
  const QString current = GetTagValue(text, name, none);
  if (current == none) return SetTagValue(text, name, QString::number(number));
  return SetTagValue(text, name, QString::number(current.trimmed().toInt() + number));
}

int FindFormatMark(const QString& text, int start) {
  const qsizetype at = text.indexOf(QLatin1Char('@'), std::max(start, 1) - 1);
  return at < 0 ? 0 : static_cast<int>(at) + 1;
}

int StripLeading(QString& text, QChar ch) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == ch) ++i;
  text.remove(0, i);
  return static_cast<int>(i) + 1;
}

int PadLeft(QString& text, QChar filler, int length) {
  const int added = length - static_cast<int>(text.size());
  if (added > 0) text.prepend(QString(added, filler));
  return added;
}

QString PadNumberSuffix(const QString& text, int width) {
  qsizetype digitsStart = text.size();
  while (digitsStart > 0 && text[digitsStart - 1].isDigit() && text[digitsStart - 1].unicode() < 128)
    --digitsStart;
  QString digits = text.mid(digitsStart);
  PadLeft(digits, QLatin1Char('0'), width);
  return text.left(digitsStart) + digits;
}

QString FormatMass(double x) {
  if (x > -0.0001 && x < 0.0001) return {};
  // "%.*f" keeps the sign of a negative value that rounds to zero ("-0.00").
  const QString text = common::vb::formatFixed(x, 2);
  return x < 0 && !text.startsWith(QLatin1Char('-')) ? QLatin1Char('-') + text : text;
}

QString SteelStandardOfGrade(const QString& grade) {
  if (grade.startsWith(QChar(0x0421))) return QStringLiteral("ГОСТ 27772-88*");  // Cyrillic С
  if (grade == QStringLiteral("14Г2АФ-15")) return QStringLiteral("ТУ14-105-465-82");
  return {};
}

}  // namespace tarsel

// Number reading of the debugger's stack texts.
#include "zelmo/debugger/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zelmo::debugger {

namespace {

// The longest prefix of text (from `from`) that reads as sign, digits and one point.
qsizetype numberEnd(QStringView text, qsizetype from, bool& anyDigit) {
  qsizetype i = from;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
  bool point = false;
  anyDigit = false;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    // QChar::isDigit also accepts digits of other scripts, which std::from_chars cannot read,
    // hence the ASCII limit.
    if (c.isDigit() && c.unicode() < 128) {
      anyDigit = true;
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  return i;
}

}  // namespace

double numericValue(QStringView text) {
  qsizetype from = 0;
  while (from < text.size() && text[from] == u' ') ++from;
  bool anyDigit = false;
  const qsizetype end = numberEnd(text, from, anyDigit);
  if (!anyDigit) return 0;
  const QByteArray digits = text.mid(from, end - from).toLatin1();
  const char* first = digits.constData();
  // std::from_chars takes a minus sign but no plus sign.
  if (*first == '+') ++first;
  double value = 0;
  // When the number is out of range for a double, from_chars leaves value untouched and the result
  // is 0.
  std::from_chars(first, digits.constData() + digits.size(), value);
  return value;
}

bool isPlainNumber(QStringView text) {
  if (text.isEmpty()) return false;
  bool anyDigit = false;
  if (numberEnd(text, 0, anyDigit) != text.size() || !anyDigit) return false;
  double value = numericValue(text);
  // Negative zero equals 0, so this turns it into positive zero; the text "-0" is then compared
  // with "0" and refused.
  if (value == 0) value = 0;  // no "-0"
  char buffer[400];
  // Without a precision to_chars writes the shortest digits that read back as the same value:
  // "5.0" becomes "5" and so differs from the text.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return text == QLatin1StringView(buffer, result.ptr - buffer);
}

int roundToInt(double value) {
  if (std::isnan(value)) return 0;
  const double r = std::nearbyint(value);  // the default rounding mode is half to even
  // The clamp comes before the cast, because converting a double outside the int range is
  // undefined.
  if (r >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (r <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return int(r);
}

std::optional<int> readEnteredNumber(const QString& text, double minimum) {
  const QString t = text.trimmed();
  if (!isPlainNumber(t)) return std::nullopt;
  const double value = numericValue(t);
  if (value < -32768.5 || value > 32767.5) return std::nullopt;
  const int number = roundToInt(value);
  // Rounding can leave the range: 32767.5 passes the test above, becomes 32768 and is refused
  // here, while -32768.5 becomes -32768 and is accepted.
  if (number < -32768 || number > 32767) return std::nullopt;
  // 0.5 rounds to 0 and is refused, 0.6 gives 1.
  if (minimum == 0.5 && number < 1) return std::nullopt;
  return number;
}

}  // namespace zelmo::debugger

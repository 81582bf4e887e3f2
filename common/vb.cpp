// VB number rules: Val, Str$, CStr, CInt, CLng, Round and Format.
#include "common/vb.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "common/decimal_digits.h"

namespace common::vb {

using detail::DecimalDigits;

namespace {

// VB shows doubles with 15 significant digits.
constexpr int kVbDigits = 15;

[[noreturn]] void overflow() { throw std::overflow_error("Overflow"); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Val drops blanks, tabs and line feeds wherever they stand.
std::string withoutBlanks(const QString& text) {
  std::string s;
  s.reserve(text.size());
  for (QChar c : text) {
    if (c == u' ' || c == u'\t' || c == u'\n') continue;
    s.push_back(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '\x7f');
  }
  return s;
}

double radixValue(const std::string& s, std::size_t from, int radix) {
  std::uint64_t v = 0;
  std::size_t i = from;
  for (; i < s.size(); ++i) {
    int digit;
    const char c = s[i];
    if (isDigit(c)) digit = c - '0';
    else if (radix == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (radix == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    if (digit >= radix) break;
    v = v * radix + digit;
    if (v > 0xFFFFFFFFu) overflow();
  }
  if (v <= 0xFFFF) return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// The longest prefix of s that forms a decimal number, in the form from_chars reads.
double decimalValue(const std::string& s) {
  std::string number;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') number.push_back('-');
    ++i;
  }
  int integerDigits = 0;  // significant digits before the point
  bool anyDigit = false;
  for (; i < s.size() && isDigit(s[i]); ++i) {
    number.push_back(s[i]);
    anyDigit = true;
    if (integerDigits > 0 || s[i] != '0') ++integerDigits;
  }
  if (i < s.size() && s[i] == '.') {
    number.push_back('.');
    for (++i; i < s.size() && isDigit(s[i]); ++i) {
      number.push_back(s[i]);
      anyDigit = true;
    }
  }
  if (!anyDigit) return 0;
  long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    std::size_t j = i + 1;
    bool negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) negative = s[j++] == '-';
    if (j < s.size() && isDigit(s[j])) {
      for (; j < s.size() && isDigit(s[j]); ++j) exponent = std::min(exponent * 10 + (s[j] - '0'), 100000L);
      if (negative) exponent = -exponent;
      number += "e" + std::to_string(exponent);
    }
  }
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    if (integerDigits + exponent > 0) overflow();
    return 0;
  }
  return value;
}

// Fixed or exponent text as VB writes a Double; `leadingZero` is CStr's "0.5" against Str$'s ".5".
std::string vbText(double value, bool leadingZero) {
  const DecimalDigits d = detail::toDecimalDigits(value, kVbDigits);
  if (d.isZero()) return "0";
  std::string text = d.negative ? "-" : "";
  const int power = d.exponent - 1;
  if (power >= kVbDigits || power < -4) {
    text += detail::mantissaText(d);
    const std::string digits = std::to_string(std::abs(power));
    text += std::string(power < 0 ? "E-" : "E+") + (digits.size() < 2 ? "0" : "") + digits;
    return text;
  }
  if (d.exponent > 0 || leadingZero) text += detail::integerText(d);
  const std::string fraction = detail::fractionText(d);
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

long roundedInRange(double value, double low, double high) {
  const double r = std::nearbyint(value);  // the default rounding mode: half to even
  if (!(r >= low && r <= high)) overflow();
  return static_cast<long>(r);
}

}  // namespace

double val(const QString& text) {
  const std::string s = withoutBlanks(text);
  if (s.size() >= 2 && s[0] == '&') {
    if (s[1] == 'h' || s[1] == 'H') return radixValue(s, 2, 16);
    if (s[1] == 'o' || s[1] == 'O') return radixValue(s, 2, 8);
  }
  return decimalValue(s);
}

QString str(double value) {
  const std::string text = vbText(value, false);
  return QString::fromLatin1(text[0] == '-' ? text : " " + text);
}

QString cstr(double value) { return QString::fromLatin1(vbText(value, true)); }

int cint(double value) { return static_cast<int>(roundedInRange(value, -32768.0, 32767.0)); }

long clng(double value) { return roundedInRange(value, -2147483648.0, 2147483647.0); }

double vbRound(double value, int decimals) {
  if (decimals <= 0) return std::nearbyint(value);
  const double scale = std::pow(10.0, decimals);
  return std::nearbyint(value * scale) / scale;
}

QString format(double value, const QString& pattern) {
  const qsizetype point = pattern.indexOf(u'.');
  const QString integerPattern = point < 0 ? pattern : pattern.left(point);
  const QString fractionPattern = point < 0 ? QString() : pattern.mid(point + 1);
  int minInteger = 0;
  bool grouping = false;
  for (QChar c : integerPattern) {
    if (c == u'0') ++minInteger;
    else if (c == u',') grouping = true;
    else if (c != u'#') throw std::invalid_argument("unsupported format pattern: " + pattern.toStdString());
  }
  int minDecimals = 0;
  int maxDecimals = 0;
  for (QChar c : fractionPattern) {
    if (c == u'0') minDecimals = ++maxDecimals;
    else if (c == u'#') ++maxDecimals;
    else throw std::invalid_argument("unsupported format pattern: " + pattern.toStdString());
  }

  DecimalDigits d = detail::toDecimalDigits(value, kVbDigits);
  detail::roundToDecimals(d, maxDecimals);
  std::string integer = d.exponent > 0 ? detail::integerText(d, grouping) : std::string();
  while (static_cast<int>(integer.size()) < minInteger) integer.insert(0, 1, '0');
  std::string fraction = detail::fractionText(d, maxDecimals);
  while (static_cast<int>(fraction.size()) > minDecimals && fraction.back() == '0') fraction.pop_back();

  std::string text = d.negative && !d.isZero() ? "-" : "";
  text += integer;
  if (point >= 0) text += "." + fraction;
  return QString::fromLatin1(text);
}

}  // namespace common::vb

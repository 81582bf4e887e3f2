// Delphi number rules: FloatToStrF, FloatToStr, Format("%.*f") and StrToFloat, with "." always.
#include <QByteArray>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "common/decimal_digits.h"
#include "common/vb.h"

namespace common::vb {

using detail::DecimalDigits;

namespace {

// Delphi converts through an 18-digit decimal value before it rounds to what is shown.
constexpr int kDelphiDigits = 18;

std::string specialText(double value) {
  if (std::isnan(value)) return "NAN";
  return value > 0 ? "INF" : "-INF";
}

std::string generalText(double value, int precision, int exponentDigits) {
  DecimalDigits d = detail::toDecimalDigits(value, kDelphiDigits);
  detail::roundToDigitCount(d, precision);
  if (d.isZero()) return "0";
  std::string text = d.negative ? "-" : "";
  if (d.exponent > precision || d.exponent < -3) {
    const int power = d.exponent - 1;
    text += detail::mantissaText(d);
    std::string digits = std::to_string(std::abs(power));
    if (static_cast<int>(digits.size()) < exponentDigits)
      digits.insert(0, exponentDigits - digits.size(), '0');
    return text + (power < 0 ? "E-" : "E") + digits;
  }
  text += detail::integerText(d);
  const std::string fraction = detail::fractionText(d);
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

}  // namespace

QString floatToStrF(double value, Format format, int precision, int digits) {
  if (!std::isfinite(value)) return QString::fromLatin1(specialText(value));
  precision = std::clamp(precision, 1, kDelphiDigits);
  if (format == Format::General)
    return QString::fromLatin1(generalText(value, precision, std::clamp(digits, 0, 4)));

  digits = std::clamp(digits, 0, 18);
  DecimalDigits d = detail::toDecimalDigits(value, kDelphiDigits);
  detail::roundToDigitCount(d, std::min(precision, d.exponent + digits));
  if (d.exponent > precision) return QString::fromLatin1(generalText(value, precision, 0));
  std::string text = d.negative && !d.isZero() ? "-" : "";
  text += detail::integerText(d, format == Format::Number);
  if (digits > 0) text += "." + detail::fractionText(d, digits);
  return QString::fromLatin1(text);
}

QString floatToStr(double value) { return floatToStrF(value, Format::General, 15, 0); }

QString formatFixed(double value, int decimals) {
  return floatToStrF(value, Format::Fixed, kDelphiDigits, decimals);
}

std::optional<double> parseNumber(const QString& text) {
  const QByteArray bytes = text.trimmed().toLatin1();
  const char* begin = bytes.constData();
  const char* end = begin + bytes.size();
  if (begin != end && *begin == '+') {  // from_chars takes "-" but not "+"
    ++begin;
    if (begin != end && (*begin == '+' || *begin == '-')) return std::nullopt;
  }
  // Only digits, one ".", and an exponent: no "inf", "nan", hex or blanks inside.
  for (const char* p = begin; p != end; ++p)
    if (!std::isdigit(static_cast<unsigned char>(*p)) && std::string_view("-.eE+").find(*p) == std::string_view::npos)
      return std::nullopt;
  double value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace common::vb

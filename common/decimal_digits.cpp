// Internal: a double as decimal digits, rounded the way VB and Delphi round for display.
#include "common/decimal_digits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace common::detail {

static void trimTrailingZeros(DecimalDigits& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.exponent = 0;
}

DecimalDigits toDecimalDigits(double value, int significant) {
  DecimalDigits d;
  d.negative = std::signbit(value);
  if (value == 0 || !std::isfinite(value)) return d;
  significant = std::clamp(significant, 1, 40);
  char buffer[64];
  // "%e" is correctly rounded by the C library and never depends on LC_NUMERIC for digits;
  // only the point may, so it is skipped by position, not by character.
  std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, std::fabs(value));
  const std::string text(buffer);
  const auto e = text.find_first_of("eE");
  d.digits.push_back(text[0]);
  for (std::size_t i = 2; i < e; ++i) d.digits.push_back(text[i]);
  d.exponent = std::atoi(text.c_str() + e + 1) + 1;
  trimTrailingZeros(d);
  return d;
}

void roundToDigitCount(DecimalDigits& d, int count) {
  if (count >= static_cast<int>(d.digits.size())) return;
  if (count < 0) {
    d.digits.clear();
    d.exponent = 0;
    return;
  }
  const bool up = d.digits[count] >= '5';
  d.digits.resize(count);
  if (up) {
    int i = count - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      d.digits = '1' + d.digits;
      ++d.exponent;
    }
  }
  trimTrailingZeros(d);
}

void roundToDecimals(DecimalDigits& d, int decimals) {
  if (d.isZero()) return;
  roundToDigitCount(d, d.exponent + decimals);
}

std::string integerText(const DecimalDigits& d, bool grouping) {
  std::string text;
  for (int i = 0; i < d.exponent; ++i)
    text.push_back(i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0');
  if (text.empty()) text.push_back('0');
  if (!grouping) return text;
  std::string grouped;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && (text.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(text[i]);
  }
  return grouped;
}

std::string fractionText(const DecimalDigits& d, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int at = d.exponent + i;
    text.push_back(at >= 0 && at < static_cast<int>(d.digits.size()) ? d.digits[at] : '0');
  }
  return text;
}

std::string fractionText(const DecimalDigits& d) {
  const int count = static_cast<int>(d.digits.size()) - d.exponent;
  return count > 0 ? fractionText(d, count) : std::string();
}

std::string mantissaText(const DecimalDigits& d) {
  if (d.digits.size() <= 1) return d.digits;
  return d.digits.substr(0, 1) + "." + d.digits.substr(1);
}

}  // namespace common::detail

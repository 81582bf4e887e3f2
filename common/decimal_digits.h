// Internal: a double as decimal digits, rounded the way VB and Delphi round for display.
#pragma once

#include <string>

namespace common::detail {

// value = (negative ? -1 : 1) * 0.d1d2d3... * 10^exponent; `digits` has no leading or trailing
// zeros and is empty for zero.
struct DecimalDigits {
  bool negative = false;
  std::string digits;
  int exponent = 0;

  bool isZero() const { return digits.empty(); }
};

// The value with at most `significant` significant digits (1 to 40), correctly rounded.
DecimalDigits toDecimalDigits(double value, int significant);

// Keeps the first `count` digits, rounding half away from zero on the digits themselves;
// count <= 0 leaves 1 (when the first dropped digit is 5 or more) or zero.
void roundToDigitCount(DecimalDigits& d, int count);

// Rounds half away from zero to `decimals` digits after the decimal point.
void roundToDecimals(DecimalDigits& d, int decimals);

// The integer part, "0" when it is zero; with `grouping` a "," between groups of three.
std::string integerText(const DecimalDigits& d, bool grouping = false);

// The first `count` digits after the decimal point, zero-padded.
std::string fractionText(const DecimalDigits& d, int count);

// The digits after the decimal point without trailing zeros.
std::string fractionText(const DecimalDigits& d);

// The mantissa of the exponent form: the first digit, then "." and the others when there are any.
std::string mantissaText(const DecimalDigits& d);

}  // namespace common::detail

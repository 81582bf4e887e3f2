// VB and Delphi rules for numbers and booleans, so ported code reads and writes numbers
// exactly as the original programs did, with "." as decimal separator whatever the locale.
#pragma once

#include <QString>
#include <optional>

namespace common::vb {

// VB's 16-bit booleans.
constexpr short True = -1;
constexpr short False = 0;
constexpr short toVbBool(bool value) { return value ? True : False; }

// VB Val: the number the text begins with. Blanks, tabs and line feeds are ignored wherever
// they stand; reading stops at the first character that cannot continue the number; "."
// is the only decimal separator; an exponent is written with E or D; "&H" and "&O" read hex
// and octal (a value that fits 16 bits is a signed 16-bit integer, else a signed 32-bit one).
// Text without a number gives 0. Throws std::overflow_error("Overflow") past the double range.
double val(const QString& text);

// VB Str$: 15 significant digits, no trailing zeros or ".0", a leading blank for numbers that
// are not negative, no zero before the decimal point (" .5"), exponent form from 1E+15 up and
// below 1E-04 (" 1E+16", " 1.5E-05").
QString str(double value);

// VB CStr of a Double with "." as decimal separator: as str() but with no sign blank and with
// the zero before the decimal point ("0.5", "-0.5", "1E+16").
QString cstr(double value);

// VB CInt and CLng: round half to even; throw std::overflow_error("Overflow") outside the
// 16-bit or 32-bit range.
int cint(double value);
long clng(double value);

// VB Round: half to even at the given number of decimals.
double vbRound(double value, int decimals = 0);

// VB Format for the number patterns the programs use: "0", "0.0", "0.00", "0.000", "#,##0.00",
// "0.###" and the like ("0" a digit always shown, "#" a digit shown when needed, "," grouping
// by thousands anywhere in the integer part, "." the decimal point). Rounds half away from
// zero on the 15-digit value, as VB does. Like VB, a pattern whose decimals are all optional
// keeps its point when no decimal is left: format(5, "0.###") is "5.". Grouping is always ","
// and the point always "."; other pattern characters throw std::invalid_argument.
QString format(double value, const QString& pattern);

// Delphi FloatToStrF formats (ffGeneral, ffFixed, ffNumber).
enum class Format { General, Fixed, Number };

// Delphi FloatToStrF with "." as decimal separator and "," as thousands separator.
// General: the shortest of fixed and exponent form with `precision` significant digits and no
// trailing zeros; exponent form when the value has more than `precision` integer digits or is
// below 0.0001 ("1.5E-5", "1E20"; `digits` is the least number of exponent digits, 0 to 4).
// Fixed and Number: exactly `digits` decimals (0 to 18), Number with thousands groups; a value
// with more than `precision` integer digits is written in the General form.
// Rounding is half away from zero on the 18-digit decimal value, as Delphi does.
QString floatToStrF(double value, Format format, int precision, int digits);

// Delphi FloatToStr: General with 15 digits ("0.3", "12.5", "1E20").
QString floatToStr(double value);

// Delphi Format("%.*f"): fixed notation with exactly `decimals` decimals.
QString formatFixed(double value, int decimals);

// Delphi StrToFloat with "." as decimal separator: blanks around the number are allowed,
// anything else that is not part of the number makes it fail (nullopt), as do overflow,
// thousands separators and ",".
std::optional<double> parseNumber(const QString& text);

}  // namespace common::vb

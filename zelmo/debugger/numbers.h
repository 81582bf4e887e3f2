// How the debugger reads numbers in stack texts.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace zelmo::debugger {

// The number a text begins with (leading blanks skipped; an optional sign, digits and at most
// one "." follow); 0 when the text does not begin with a number.
double numericValue(QStringView text);

// Whether a text is, character for character, the canonical text of its own value: shortest
// decimal form, "." as point, "-" for negatives, no "+", no leading zeros, no trailing zeros
// after the point and no point for whole numbers. "12", "-0.5" are; "012", "5.0", "+3", " 2",
// "3 bolts" are not.
bool isPlainNumber(QStringView text);

// To the nearest whole number, a half to the even neighbour; clamped to the int range.
int roundToInt(double value);

// The number typed into the number box (blanks trimmed): a plain number within the 16-bit
// range, rounded half to even. With minimum 0.5 it must come to at least 1. Nothing when the
// text is refused.
std::optional<int> readEnteredNumber(const QString& text, double minimum);

}  // namespace zelmo::debugger

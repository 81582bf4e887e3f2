// How the debugger reads numbers in stack texts.
#pragma once

#include <QString>
#include <QStringView>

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

}  // namespace zelmo::debugger

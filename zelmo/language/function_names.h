// The stored form of function names written with a doubled letter ("fAA...", "fCC...").
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace zelmo::language {

// A function token written with a doubled A or C after its f is stored with the single
// letter: one letter of every "fAA" and then of every "fCC" that opens a token is dropped, at
// the start of the text as well as after a blank (not after a tab or a line break).
QString storedFunctionNames(const QString& text);

// Whether "fAA" or "fCC" stands anywhere in the text, that is whether storedFunctionNames may
// change it; in UTF-8 as well.
bool holdsDoubledFunctionName(QStringView text);
bool holdsDoubledFunctionName(QByteArrayView utf8);

}  // namespace zelmo::language

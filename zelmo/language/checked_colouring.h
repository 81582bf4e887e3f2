// Colouring with the checks: the kind of every token as the plain colouring gives it, marked
// bad when its part does not accept it (unknown functions, prompts, classes, roles).
#pragma once

#include "zelmo/language/colouring.h"

#include <QString>

namespace zelmo::language {

class TokenChecker;

// The colour of one token by its text alone, bad when it is wrong on its face.
ColourSpan colourOf(QStringView token);

// The spans of colourSpans, with the tokens that fail their part's checks marked bad.
std::vector<ColourSpan> checkedColourSpans(QStringView text, const QString& partName, TokenChecker& checker);

}  // namespace zelmo::language

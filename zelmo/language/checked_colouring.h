// Colouring with the checks: the kind of every token as the plain colouring gives it, and Bad
// for every token its part does not accept (unknown functions, prompts, classes, roles).
#pragma once

#include "zelmo/language/colouring.h"

#include <QString>

namespace zelmo::language {

class TokenChecker;

// The colour kind of one token by its text alone.
TokenKind colourKind(QStringView token);

// The spans of colourSpans, with the tokens that fail their part's checks marked Bad.
std::vector<ColourSpan> checkedColourSpans(QStringView text, const QString& partName, TokenChecker& checker);

}  // namespace zelmo::language

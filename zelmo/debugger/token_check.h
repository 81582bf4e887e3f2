// The check that gives each token row of the debug listing its status: the token's kind
// letter as written, the form of number literals, and the names of functions and classes
// in the function library.
#pragma once

#include "zelmo/language/reference_lists.h"

#include <QString>

namespace zelmo::debugger {

bool isListedTokenValid(const QString& token, const language::ReferenceLists& references);

}  // namespace zelmo::debugger

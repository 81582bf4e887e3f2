// The check that gives each token row of the debug listing its status: the token's kind
// letter as written, the form of number literals, the names of functions and classes in the
// function library, and the numbers of prompts in the prompt table.
#pragma once

#include "zelmo/debugger/host_lookups.h"

#include <QString>

namespace zelmo::debugger {

bool isListedTokenValid(const QString& token, HostLookups& host);

}  // namespace zelmo::debugger

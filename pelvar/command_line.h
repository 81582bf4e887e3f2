// The launcher's command line as one text, as Windows hands it over: joined from the
// program's arguments and split again into the arguments AutoCAD receives.
#pragma once

#include <vector>

#include "pelvar/mrv_string.h"

namespace pelvar {

// The arguments joined by blanks; an argument that is empty or holds blanks, tabs or quotes
// is quoted by the Windows rules, so that splitting gives it back unchanged.
MrvString JoinCommandLine(const std::vector<MrvString>& arguments);

// The arguments of a command line by the Windows rules: blanks and tabs separate, quotes
// group, backslashes escape a quote.
std::vector<MrvString> SplitCommandLine(const MrvString& commandLine);

}  // namespace pelvar

// The CAD stand-in program's body, for the executable that composes it with its add-ons.
#pragma once

#include <functional>

namespace cadhost {

class CommandLine;

// Reads the command line, opens the drawings, registers as the running AutoCAD and runs the
// event loop; loadAddOns defines the add-ons' commands on the command line before any drawing
// opens. Returns the exit code.
int runProgram(int argc, char** argv, const std::function<void(CommandLine&)>& loadAddOns);

}  // namespace cadhost

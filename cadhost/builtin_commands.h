// The commands of AutoCAD and of the host product that programs send to a drawing:
// "_select", "_rectang", "_move", "_qsave", "_zoom", "_regen", and the host product's marking
// commands "_MrvM4CommUnmarkObjects" and "_MrvM4CommMarkSelAdd".
#pragma once

#include "cadhost/command_line.h"

namespace cadhost {

void installAutoCadCommands(CommandLine& line);
// Marking: "_MrvM4CommUnmarkObjects" removes every marking of the drawing;
// "_MrvM4CommMarkSelAdd _G <name>" marks the objects of the selection set (or group) <name>.
void installHostCommands(CommandLine& line);

}  // namespace cadhost

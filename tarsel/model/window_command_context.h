// The command context of Tarsel's main window: the narrow view of the window its commands get.
#pragma once

#include "tarsel/model/command_context.h"

namespace tarsel {

class TFall;

// Made by the window for itself (its child); reads the grid and choosers the window has.
CommandContext* makeWindowCommandContext(TFall& window);

}  // namespace tarsel

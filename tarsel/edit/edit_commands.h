// The main window's edit commands: the profile catalogue (tool button and the grid's profile
// column), auto-marking, construction categories and the general settings. Registered before
// the window exists; the window installs them when it is built.
#pragma once

namespace tarsel {

class TFall;

// Installs the handlers on the window (the catalogue mode's catalogue window comes from here too).
void installEditCommands(TFall& window);
// Registers installEditCommands and the catalogue window; call once before the window exists.
void registerEditCommands();

}  // namespace tarsel

// The main window's edit commands: the profile catalogue (tool button and the grid's profile
// column), auto-marking, construction categories and the general settings. Registered before
// the window exists; the window installs them when it is built.
#pragma once

#include "tarsel/edit/categories.h"

namespace tarsel {

class TFall;

// Rebuilds categs from the tree (the grid's role names follow) and tells the add-on with
// "_SaveCategs"; what was left out or not sent is told.
void saveCategories(TFall& window, const CategoryTree& tree);

// Installs the handlers on the window (the catalogue mode's catalogue window comes from here too).
void installEditCommands(TFall& window);
// Registers installEditCommands and the catalogue window; call once before the window exists.
void registerEditCommands();

}  // namespace tarsel

// The main window's edit commands: the profile catalogue (tool button and the grid's profile
// column), auto-marking, construction categories and the general settings. Registered before
// the window exists; the window installs them when it is built.
#pragma once

#include <vector>

#include "tarsel/edit/categories.h"
#include "tarsel/model/command_table.h"

namespace tarsel {

class TFall;

// Rebuilds categs from the tree (the grid's role names follow) and tells the add-on with
// "_SaveCategs"; what was left out or not sent is told.
void saveCategories(TFall& window, const CategoryTree& tree);

// The command-table rows of the edit commands: auto-marking, categories, general settings and
// the profile catalogue.
std::vector<CommandSpec> editCommandRows();
// Connects the grid's double click on a profile to the catalogue.
void installEditCommands(TFall& window);
// Adds the rows, the grid connection and the catalogue mode's window; call once before the
// window exists (more calls do nothing).
void registerEditCommands();

}  // namespace tarsel

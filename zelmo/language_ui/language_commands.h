// The rows of Zelmo's command table that the rule-language tools carry: the Setup dialog, the
// edit commands (clipboard, break marks, comments, undo), find and replace, formatting and the
// comparison with the stored rule.
#pragma once

#include "zelmo/commands/command_table.h"

namespace zelmo::language_ui {

// Binds the handlers of the language tools' rows of a main window's command table.
commands::CommandProvider languageCommands();

}  // namespace zelmo::language_ui

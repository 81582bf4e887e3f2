// The rows of Zelmo's command table that the rule-language tools carry: the Setup dialog, and
// (once the rule windows reach them) the edit, find, undo, format and compare commands.
#pragma once

#include "zelmo/commands/command_table.h"

#include <functional>

namespace zelmo::language_ui {

struct LanguageTexts {
  std::function<QString(int)> caption;  // CaptionTexts by number
  std::function<QString(int)> message;  // MessageTexts by number
};

// Binds the handlers of the language tools' rows. reformatOpenRules formats every open rule
// window again; the Setup command runs it under the command lock.
commands::CommandProvider languageCommands(LanguageTexts texts,
                                           std::function<void(commands::Workbench&)> reformatOpenRules = {});

}  // namespace zelmo::language_ui

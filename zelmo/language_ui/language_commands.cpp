// Handlers of the language tools' commands.
#include "zelmo/language_ui/language_commands.h"

#include "zelmo/commands/workbench.h"
#include "zelmo/language/setup_settings.h"
#include "zelmo/language_ui/setup_dialog.h"

namespace zelmo::language_ui {

commands::CommandProvider languageCommands(LanguageTexts texts, std::function<void(commands::Workbench&)> reformatOpenRules) {
  return [texts = std::move(texts), reformat = std::move(reformatOpenRules)](commands::CommandTable& table,
                                                                            commands::Workbench&) {
    const commands::Handler setup = [texts, reformat](commands::Workbench& bench) {
      SetupDialogServices services;
      services.caption = texts.caption;
      services.message = texts.message;
      services.reformatOpenRules = [&bench, reformat] {
        if (!reformat) return;
        // Formatting lets window events run: the commands stay locked meanwhile.
        commands::CommandLockGuard guard(bench.commandLock());
        reformat(bench);
      };
      SetupDialog dialog(language::setupSettings(), bench.settings(), services, bench.mainWidget());
      dialog.exec();
    };
    table.bind("mnuSetup", setup);
    table.bind("tlbSetup_Setup", setup);
  };
}

}  // namespace zelmo::language_ui

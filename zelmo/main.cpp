// Zelmo's entry point: everything happens in the start-up procedure of the shell; the
// subsystems' libraries add their commands to the command table.
#include "zelmo/language_ui/language_commands.h"
#include "zelmo/shell/startup.h"
#include "zelmo/shell/text_tables.h"

int main(int argc, char** argv) {
  const zelmo::language_ui::LanguageTexts texts{&zelmo::shell::capText, &zelmo::shell::msgText};
  return zelmo::shell::runZelmo(argc, argv, {zelmo::language_ui::languageCommands(texts)});
}

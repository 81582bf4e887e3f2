// Zelmo's entry point: everything happens in the start-up procedure of the shell; the
// subsystems' libraries add their commands to the command table.
#include "zelmo/language_ui/language_commands.h"
#include "zelmo/shell/startup.h"

int main(int argc, char** argv) { return zelmo::shell::runZelmo(argc, argv, {zelmo::language_ui::languageCommands()}); }

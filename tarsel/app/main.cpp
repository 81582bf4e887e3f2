// Tarsel, the model-information and specification program.
#include "tarsel/edit/edit_commands.h"
#include "tarsel/model/acad_commands.h"
#include "tarsel/model/program_body.h"
#include "tarsel/reports/main_window_commands.h"

int main(int argc, char** argv) {
  tarsel::registerAcadCommands();
  tarsel::reports::registerReportCommands();
  tarsel::registerEditCommands();
  return tarsel::ProgramBody(argc, argv);
}

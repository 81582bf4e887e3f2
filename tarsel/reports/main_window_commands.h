// The report and highlighting commands of Tarsel's main window: the technical specification of
// metal, the fasteners statement (both roads), the form-7 specifications, the weld statement,
// the coating areas, the sample of metal, the model table to Excel, and the highlighting toggle
// (TBmark, MImark) following the grid.
#pragma once

#include "tarsel/model/command_table.h"
#include "tarsel/reports/report_frame.h"

namespace tarsel::reports {

// The reports' rows of the command table.
std::vector<CommandSpec> reportCommandRows();

// Adds the rows and the highlighting's per-window setup; call once before the main window is
// created (the program's main does); registering again changes nothing.
void registerReportCommands();

// The running AutoCAD, attached afresh; none when it does not run.
std::optional<AcadApplication> runningAutoCad();

}  // namespace tarsel::reports

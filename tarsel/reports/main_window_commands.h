// The report and highlighting commands of Tarsel's main window: the technical specification of
// metal, the fasteners statement (both roads), the form-7 specifications, the weld statement,
// the coating areas, the sample of metal, the model table to Excel, and the highlighting toggle
// (TBmark, MImark) following the grid.
#pragma once

#include "tarsel/reports/report_frame.h"

namespace tarsel {
class TFall;
}

namespace tarsel::reports {

// Registers installReportCommands as a main-window extension; call once before the main window
// is created (the program's main does).
void registerReportCommands();

// Installs the handlers on a window whose grid is a GridView.
void installReportCommands(TFall& window);

// The running AutoCAD, attached afresh; none when it does not run.
std::optional<AcadApplication> runningAutoCad();

}  // namespace tarsel::reports

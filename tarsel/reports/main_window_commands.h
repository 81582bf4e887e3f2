// The report and highlighting commands of Tarsel's main window: the technical specification of
// metal (TBmake_tsm, MItsm) and the highlighting toggle (TBmark, MImark) following the grid.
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

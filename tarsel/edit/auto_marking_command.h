// The auto-marking command ("Автомаркировка..."): the dialog, the settings it keeps, the naming
// of every mark of the grid, and the names written back through the grid into the model.
#pragma once

#include "tarsel/edit/auto_marking.h"

namespace tarsel {

class GridModel;
class ProgramState;
class TFall;

struct MarkingRun {
  int marks = 0;        // mark rows of the grid
  int written = 0;      // rows whose new names reached the model
  bool stopped = false; // a write-back failed; the rows after it were not changed
  bool unstored = false; // the database refused the names (the box said why): none was written
};

// The choice of a dialog's "OK" into the running settings and spec.ini.
void saveMarkingSettings(ProgramState& state, const MarkingOptions& options);

// The prefixes of the enabled funcpref rows (first row of a role wins) into the records.
// Walks the grid's mark rows in their order; returns the records and their rows.
std::vector<MarkingRecord> markingRecords(const GridModel& grid, ProgramState& state, const MarkingOptions& options,
                                          std::vector<int>* rows);

// Names the marks and writes them back: КМД names as "MNAME" edits, КМ names as "KMNAME" edits
// with "*" in the forces of the assembly's rows that carry none. The names are stored all or
// none before any goes to the model. Stops at the first write-back that fails (the names after
// it are taken back) and says how far it got. The hourglass shows while the marks are named
// only: no box of the run appears under it.
MarkingRun runAutoMarking(GridModel& grid, ProgramState& state, const MarkingOptions& options, bool useMainPartNumbers);

// The command of TBautomark / MIamark.
void MIamarkClick(TFall& window);

}  // namespace tarsel

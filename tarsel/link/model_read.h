// Reading the model: the add-on writes the model drawing into the own tables ("aimdb") and
// completes the rows from the host profile catalogue in the same transaction: bent plates,
// profile names, part weights (× the profile count on a group's first row), assembly weights,
// sketch kinds of main parts, and the alternating band of each assembly.
#pragma once

#include "tarsel/link/autocad_link.h"
#include "tarsel/link/profile_catalogue.h"

#include <functional>

namespace tarsel {

struct ModelReadOutcome {
  enum class Status {
    Read,               // allm holds a complete read
    Busy,               // AutoCAD was not idle; nothing changed
    DrawingNotFound,    // the model drawing is no longer open; nothing changed
    SendFailed,         // AutoCAD did not take the command (or went away); nothing changed
    NotWritten,         // the file refused the read, or the add-on wrote nothing: the last read stays
    RenumberingNeeded,  // info.spnbad >= 1: the model must be renumbered first
    Empty,              // the read gave no rows
  };
  Status status = Status::Read;
  QString message;  // what to show the user; empty for Read and Empty
  int markTypes = 0, marks = 0;  // info.mtypqty, info.mqty
  int rows = 0;
  bool ok() const { return status == Status::Read; }
};

// The whole read of one drawing into the own database file. AutoCAD and the drawing are looked
// for, and the file is checked to take a write, before anything is written; the add-on then
// replaces the last read with the new one, completed, in one transaction, and this program
// writes nothing: a refusal at any step leaves the last read in the file. `replaced` runs once
// the new read is in the file: the caller lets go of what it shows of the last read there.
ModelReadOutcome ReadModel(const AcadApplication& app, const QString& modelDrawingName, platform::db::Connection& own,
                           const std::function<void()>& replaced = {});
// The same on a connection of its own to the file.
ModelReadOutcome ReadModel(const AcadApplication& app, const QString& modelDrawingName, const QString& ownDatabase);

// The completion passes over allm (in sortt order), inside the transaction open on `own` (the
// add-on's, which writes the rows), else in one of its own; returns the rows.
int CompleteModel(platform::db::Connection& own, ProfileCatalogue& catalogue);

// sortt2 of every row, in sortt order: the value starts at -1 and changes sign at each main
// part (ismp "1"), so the grid can shade alternate assemblies. Part of CompleteModel; callers
// that re-sort allm run it again. In a transaction as CompleteModel.
void NumberAssemblyBands(platform::db::Connection& own);

}  // namespace tarsel

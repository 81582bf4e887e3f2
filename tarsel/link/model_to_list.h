// Model->List: from the object selected in the model drawing to its row of allm. A part of any
// assembly maps to the row of the same part (same part key and reference axes) in the assembly
// that stands for its mark.
#pragma once

#include "platform/db/db.h"
#include "tarsel/link/autocad_link.h"

namespace tarsel {

struct SelectedRow {
  int sortt = 0;    // the allm row to go to; 0 when none
  QString message;  // "Нет выделенных объектов", "Нет выделенных объектов Kelvian Steel", ...
  bool found() const { return sortt > 0; }
};

// Reads the active drawing's pick-first selection and finds the row. When the object is a
// host object but no row stands for it, the message says so (the grid stays where it was).
SelectedRow LocateSelectedObject(const AcadApplication& app, platform::db::Connection& own);
// The same from a handle.
SelectedRow LocateObjectRow(const QString& handle, platform::db::Connection& own);

}  // namespace tarsel

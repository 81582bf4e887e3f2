// "aimdb": the host model of a drawing into Tarsel's own tables.
//
// How the model becomes rows (the add-on's choices):
// - An assembly is the set of parts sharing a main-part handle (mhandle); its mark is the mark
//   prefix + the main-part number. Assemblies of one mark are identical; the first one in the
//   drawing stands for the mark.
// - allm: per mark, in mark order, the main part of the representative assembly (ismp "1", qty =
//   number of assemblies of the mark) and then its other parts, one row per part, in part-number
//   order; qtyparts = parts of the assembly on every row; sortt runs 1..n.
// - Weights: plates and bent plates get their mass (steel 7850 kg/m³; with config.plt "1" from
//   the outline area, else from the bounding width × length); stairs, gratings and special parts
//   the mass the host keeps; profiles 0, which Tarsel completes from its catalogue (the host
//   keeps no more exact profile mass, so config.prt changes nothing). LENGTH is the overall
//   length, or the axis length when config.calclen_tmp is 1.
// - all_1: every part and weld, each assembly in one run that starts with its main part; key is
//   the run's position ("0000001", ...); welds get the weld object type (20015 for releases
//   2009 and 2010, 10015 before), parts 1.
// - info: spnbad = parts without a main-part or part number (they are left out), mtypqty =
//   marks, mqty = assemblies.
// - bolts: one row per bolt group.
// allm, all_1, info and bolts are replaced in one transaction; `complete` runs in it after the
// rows are written, so that a read completed there replaces the last one whole or not at all.
#pragma once

#include "platform/cad/drawing.h"
#include "platform/db/db.h"

#include <functional>

namespace tarsel::addon {

struct ExportCounts {
  int allm = 0, all1 = 0, bolts = 0, marks = 0, assemblies = 0, badParts = 0;
};

ExportCounts exportModel(const platform::cad::Drawing& drawing, platform::db::Connection& own, int target,
                         const std::function<void()>& complete = {});

// The weld object type of all_1 for a host release.
inline int weldObjectType(int target) { return target > 8 ? 20015 : 10015; }

}  // namespace tarsel::addon

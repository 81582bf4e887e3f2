// Tarsel's add-on inside the CAD stand-in: the commands Tarsel sends to a drawing, which read
// the host product's model and write Tarsel's own tables and exchange files before the send
// returns.
//
//   aimdb               model → own tables allm, all_1, info, bolts (model_export.h), the rows
//                       completed from the host profile catalogue (model_read.h) in the same
//                       transaction
//   setprop             one property into the named objects (set_property.h)
//   GetLabels 1|2       mark labels of the drawing → dwgmarks (labels.h)
//   _SaveCategs         reads categs
//   _SpecPlace          a picked point → rect
//   (AllBoltsProps nil) bolt groups → "_bolts.txt" (fasteners.h)
//   (ReadIni2 (list h1 h2 "font" "flat"))  text settings for the drawings below
//   (VedMontMetiz)      draws the fasteners statement from "_bolts1.txt"
//   _vws h1 h2 "style"  draws the weld statement from all_1
#pragma once

#include "cadhost/command_line.h"

#include <QString>

#include <memory>

namespace tarsel::addon {

// Where the add-on finds Tarsel's files: the host installation's folders ("/"-terminated).
struct AddonPaths {
  int target = 10;
  QString ownDatabase;      // <data>/Tavrina/Data/vorek.mdb
  QString exeFolder;        // <bin>/Tavrina/Bin/: "_bolts.txt", "_bolts1.txt"
  QString supportFolder;    // <data>/Tavrina/Support/: "spec.ini"
  QString profileDatabase;  // the host profile catalogue (empty when unknown)
};

// The newest host installation the registry stand-in names (2010, then 2009, then 8.1); empty
// paths when there is none.
AddonPaths findAddonPaths();

// What ReadIni2 hands over, used by the statements the add-on draws.
struct DrawingSettings {
  double headerHeight = 3.5;
  double contentHeight = 2.5;
  QString font;
  QString flat;
};

struct AddonState {
  AddonPaths paths;
  DrawingSettings settings;
};

// Registers the commands and Lisp functions; paths from findAddonPaths().
void install(cadhost::CommandLine& line);
void install(cadhost::CommandLine& line, const AddonPaths& paths);

}  // namespace tarsel::addon

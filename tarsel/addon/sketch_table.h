// The add-on's own tables in a drawing's paper space (the fasteners and weld statements it
// draws): a title, a header row and text rows in a ruled grid, on one layer.
#pragma once

#include "platform/cad/drawing.h"

#include <QStringList>

#include <vector>

namespace tarsel::addon {

struct SketchTable {
  QString layer;  // replaced: earlier paper-space entities of this layer are erased first
  QString style;
  QString title;
  std::vector<double> widths;
  QStringList header;
  std::vector<QStringList> rows;
  double titleHeight = 3.5, textHeight = 2.5, rowStep = 8;
};

// Draws the table with its top-left corner at `topLeft`; returns the number of entities added.
int drawSketchTable(platform::cad::Drawing& d, const SketchTable& t, const platform::cad::Point& topLeft);

}  // namespace tarsel::addon

// Drawings as ASCII DXF files: release 12 (AC1009) with the code page ANSI_1251, handles and
// extended data. Light-weight polylines are written as POLYLINE entities with a constant width;
// the layout's paper is the paper-space limits. Release 12 has no groups: groups and selection
// sets live only while a drawing is open.
#pragma once

#include "platform/cad/drawing.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>

namespace platform::cad {

class DxfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads TEXT, LINE, POLYLINE (and LWPOLYLINE), CIRCLE and INSERT entities of model and paper
// space, the layer and style tables, block definitions, the paper limits and extended data.
// Other entities are skipped. Throws DxfError for a file that is not DXF.
std::unique_ptr<Drawing> readDxf(const QByteArray& bytes);
std::unique_ptr<Drawing> readDxfFile(const QString& path);

QByteArray writeDxf(const Drawing& drawing);
// Writes through a temporary file and a rename, so a failed save leaves the old file.
void writeDxfFile(const Drawing& drawing, const QString& path);

// The registered application under which the host product keeps its object properties.
inline constexpr const char* kHostXDataApp = "MRVSTEEL";

}  // namespace platform::cad

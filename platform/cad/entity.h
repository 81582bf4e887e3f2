// One drawing entity (text, line, polyline, circle, block insert) with its extended data, and
// the fixed text-width model that makes bounding boxes reproducible.
#pragma once

#include "platform/cad/geometry.h"

#include <QString>

#include <vector>

namespace platform::cad {

enum class EntityKind { Text, Line, Polyline, Circle, Insert };

// The AutoCAD object name of a kind ("AcDbText", "AcDbLine", ...).
QString objectName(EntityKind kind);

// One item of extended data: a DXF group code (1000 string, 1040 real, 1070 integer, ...) and
// its value as written.
struct XDataItem {
  int code = 1000;
  QString value;
};

// The extended data one registered application keeps on an entity.
struct XDataGroup {
  QString app;
  std::vector<XDataItem> items;
};

// Text width model: every character advances kCharWidthFactor times the text height, and a
// text's box is as high as the text height. Real fonts differ; drawings laid out with this
// model look the same on every machine.
inline constexpr double kCharWidthFactor = 0.7;
double textWidth(const QString& text, double height);

struct Entity {
  QString handle;  // upper-case hex, unique in the drawing
  EntityKind kind = EntityKind::Line;
  bool paperSpace = false;
  QString layer = "0";
  int color = 256;  // by layer

  // Text: insertion point, string, height, rotation (radians), style.
  // Line: two points. Polyline: its vertices. Circle: centre. Insert: insertion point.
  std::vector<Point> points;
  QString text;
  double height = 0;
  double rotation = 0;
  QString style;
  bool closed = false;   // polyline
  double width = 0;      // polyline constant width
  double radius = 0;     // circle
  QString block;         // insert
  double scale = 1;      // insert

  std::vector<XDataGroup> xdata;

  // "key=value" strings under an application: the form the host product keeps its properties in.
  bool hasXData(const QString& app) const;
  QString xdataValue(const QString& app, const QString& key) const;
  void setXDataValue(const QString& app, const QString& key, const QString& value);

  void moveBy(const Point& delta);
};

}  // namespace platform::cad

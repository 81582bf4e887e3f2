// MyAcadDraw: texts, table items and lines. Every entity goes into the move group at once.
#include "tarsel/reports/acad_draw.h"

#include "common/hostpath.h"

#include <numbers>
#include <stdexcept>

namespace tarsel::reports {

using platform::cad::Point;

namespace {

// The angle factor of the tables (degrees to radians with π as 3.14159).
constexpr double kRadiansPerDegree = 3.14159 / 180;

// The fixed row height "txt2" centres its text in, whatever the row step.
constexpr double kCellRowHeight = 8;

}  // namespace

// Draws the contents of report tables into an AutoCAD container: texts, lines, polylines and block
// files. addText and addPolyline check that drawing has started, create the entity and hand it to
// keep, and most other methods build on them. Positions come from the current point x_, y_ and
// from columnLeft, or straight from the caller. DrawCellItem turns a table item, a kind with a
// list of integers, into such calls.
cadapi::Entity MyAcadDraw::addText(const QString& text, double x, double y) {
  requireStarted();
  return keep(container_.addText(text, Point{x, y, 0}, height_));
}

cadapi::Entity MyAcadDraw::addPolyline(const std::vector<Point>& points, double width) {
  requireStarted();
  cadapi::Entity e = container_.addLightWeightPolyline(points);
  if (width != 0) e.setConstantWidth(width);  // 0 is a new polyline's width
  return keep(e);
}

double MyAcadDraw::TextAt(const QString& text, double dy) { return addText(text, x_, y_ - dy).boundingBox().width(); }

// The width is read before the turn, because the bounding box of a rotated text is axis-aligned
// and would mix width and height. Unlike in TextAt, a positive dy goes up from y_.
double MyAcadDraw::RotatedTextAt(const QString& text, double dy, double angleDegrees) {
  cadapi::Entity e = addText(text, x_, y_ + dy);
  const double width = e.boundingBox().width();
  e.setRotation(angleDegrees * kRadiansPerDegree);
  return width;
}

void MyAcadDraw::TextInColumn(int column, const QString& text, double dx, double dy) {
  addText(text, columnLeft(column) + dx, y_ - dy);
}

void MyAcadDraw::TextInCell(const QString& text, double left, double top, double right, double bottom) {
  cadapi::Entity e = addText(text, left, top);
  // The width is known only once the text is drawn, so it is placed at the corner and then moved.
  // In a cell from 0 to 40 with top 0 and bottom -8, a text 20 wide and 3 high lands at 10, -5.5.
  const double w = e.boundingBox().width(), h = height_;
  e.move(Point{left, top, 0}, Point{left + (right - left - w) / 2, top - (top - bottom - h) / 2 - h, 0});
}

void MyAcadDraw::RotatedTextInCell(const QString& text, double x1, double y1, double x2, double y2,
                                   double angleDegrees) {
  cadapi::Entity e = addText(text, x1, y1);
  const double w = e.boundingBox().width(), h = height_;
  e.setRotation(angleDegrees * kRadiansPerDegree);
  // Fits a text turned by 90 degrees, whose height runs left from its base point: x1 0, x2 8 and
  // height 3 give x 5.5, so it covers 2.5 to 5.5.
  e.move(Point{x1, y1, 0}, Point{x1 + (x2 - x1 + h) / 2, (y1 + y2) / 2 - w / 2, 0});
}

void MyAcadDraw::DrawCellItem(const QString& kind, const std::vector<int>& item, const QString& text) {
  if (item.empty()) throw std::invalid_argument("MyAcadDraw: a table item needs a column");
  if (kind == QLatin1String("pline") || kind == QLatin1String("line")) {
    const double from = columnLeft(item[0]);
    // Without a second column the line runs to the right edge of the frame.
    const double to = item.size() > 1 ? columnLeft(item[1]) : frameRight_;
    if (kind == QLatin1String("pline")) addPolyline({{from, y_, 0}, {to, y_, 0}}, thickWidth_);
    else keep(container_.addLine(Point{from, y_, 0}, Point{to, y_, 0}));
    return;
  }
  if (kind != QLatin1String("txt2")) throw std::invalid_argument("MyAcadDraw: unknown table item " + kind.toStdString());
  if (text.isEmpty()) return;
  const double x = columnLeft(item[0]);
  const double dx = item.size() > 1 ? item[1] : 0, dy = item.size() > 2 ? item[2] : 0;
  if (const int at = text.indexOf(QLatin1Char('@')); at >= 0) {
    addText(text.left(at), x + dx, y_ - dy + 2);
    addText(text.mid(at + 1, 500), x + dx, y_ - dy - 2);
  } else if (dx >= 0) {
    addText(text, x + dx, y_ - dy);
  } else {
    // Centred in a cell -dx wide: a probe text gives the size, then goes again.
    cadapi::Entity probe = container_.addText(text, Point{x, y_ - dy, 0}, height_);
    const platform::cad::Box box = probe.boundingBox();
    probe.erase();
    // With dx -30 and a box 10 wide and 3 high, the text lands 10 right of the column and 5.5
    // below y_; dy plays no part here.
    addText(text, x + (-dx - box.width()) / 2, y_ - kCellRowHeight + (kCellRowHeight - box.height()) / 2);
  }
}

void MyAcadDraw::DrawTextColumn(const QStringList& texts) {
  // An empty text is skipped but still uses up its column, so text i stays in column i.
  for (int i = 0; i < texts.size(); ++i) DrawCellItem(QStringLiteral("txt2"), {i, 2, 5}, texts[i]);
}

void MyAcadDraw::DrawRowTexts(int count, const QStringList& texts, const std::vector<int>& columns,
                              const std::vector<double>& dx, double dy) {
  // A short texts list yields empty texts, while a short columns or dx throws std::out_of_range
  // after the earlier texts are drawn.
  for (int i = 0; i < count; ++i) TextInColumn(columns.at(i), texts.value(i), dx.at(i), dy);
}

void MyAcadDraw::Line(double x1, double y1, double x2, double y2) {
  requireStarted();
  keep(container_.addLine(Point{x1, y1, 0}, Point{x2, y2, 0}));
}

void MyAcadDraw::LineFromCurrent(double x1, double y1, double x2, double y2) {
  // A negative coordinate stands for the current one: with x_ 10 and y_ 100, (-1, -1, 50, -1)
  // draws from 10, 100 to 50, 100.
  Line(x1 < 0 ? x_ : x1, y1 < 0 ? y_ : y1, x2 < 0 ? x_ : x2, y2 < 0 ? y_ : y2);
}

void MyAcadDraw::PolylineFromCurrent(double x1, double y1, double x2, double y2, double width) {
  addPolyline({{x1 < 0 ? x_ : x1, y1 < 0 ? y_ : y1, 0}, {x2 < 0 ? x_ : x2, y2 < 0 ? y_ : y2, 0}}, width);
}

void MyAcadDraw::WidePolyline(double x1, double y1, double x2, double y2, double width) {
  addPolyline({{x1, y1, 0}, {x2, y2, 0}}, width < 0 ? thickWidth_ : width);
}

void MyAcadDraw::InsertBlockFile(const QString& blockName, double x, double y) {
  requireStarted();
  const QString file = common::hostpath::resolveCaseInsensitive(
      common::hostpath::join(blocksFolder_, blockName + QStringLiteral(".dwg")));
  keep(container_.insertBlock(Point{x, y, 0}, file, 1, 0));
}

}  // namespace tarsel::reports

// Ruled text tables drawn as lines and texts.
#include "tarsel/addon/sketch_table.h"

#include <numeric>

namespace tarsel::addon {

using platform::cad::Entity;
using platform::cad::EntityKind;
using platform::cad::Point;

int drawSketchTable(platform::cad::Drawing& d, const SketchTable& t, const Point& topLeft) {
  QStringList old;
  for (const auto& e : d.entities())
    if (e->paperSpace && e->layer.compare(t.layer, Qt::CaseInsensitive) == 0) old << e->handle;
  d.erase(old);
  d.requireLayer(t.layer);
  int added = 0;
  auto add = [&](Entity e) {
    e.paperSpace = true;
    e.layer = t.layer;
    d.add(std::move(e));
    ++added;
  };
  auto text = [&](const QString& s, double x, double y, double h) {
    Entity e;
    e.kind = EntityKind::Text;
    e.text = s;
    e.points = {{x, y, 0}};
    e.height = h;
    e.style = t.style;
    add(std::move(e));
  };
  auto line = [&](double x1, double y1, double x2, double y2) {
    Entity e;
    e.kind = EntityKind::Line;
    e.points = {{x1, y1, 0}, {x2, y2, 0}};
    add(std::move(e));
  };
  const double width = std::accumulate(t.widths.begin(), t.widths.end(), 0.0);
  double y = topLeft.y;
  text(t.title, topLeft.x + 2, y - t.rowStep + (t.rowStep - t.titleHeight) / 2, t.titleHeight);
  y -= t.rowStep;
  const double gridTop = y;
  auto row = [&](const QStringList& cells) {
    line(topLeft.x, y, topLeft.x + width, y);
    double x = topLeft.x;
    for (size_t c = 0; c < t.widths.size(); ++c) {
      if (c < size_t(cells.size()) && !cells[c].isEmpty()) text(cells[c], x + 1, y - t.rowStep + (t.rowStep - t.textHeight) / 2, t.textHeight);
      x += t.widths[c];
    }
    y -= t.rowStep;
  };
  row(t.header);
  for (const auto& r : t.rows) row(r);
  line(topLeft.x, y, topLeft.x + width, y);
  double x = topLeft.x;
  for (double w : t.widths) {
    line(x, gridTop, x, y);
    x += w;
  }
  line(x, gridTop, x, y);
  return added;
}

}  // namespace tarsel::addon

// Entities to QPainter strokes and texts, with the host product's marking drawn over them.
#include "cadhost/drawing_render.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QSvgGenerator>

#include <numbers>

namespace cadhost {

using platform::cad::Box;
using platform::cad::Drawing;
using platform::cad::Entity;
using platform::cad::EntityKind;

QTransform fitTransform(const Box& box, const QSize& size) {
  if (box.empty() || size.isEmpty()) return {};
  const double margin = 0.05;
  const double w = std::max(box.width(), 1e-6), h = std::max(box.height(), 1e-6);
  const double scale = std::min(size.width() / w, size.height() / h) * (1 - 2 * margin);
  const double cx = (box.min.x + box.max.x) / 2, cy = (box.min.y + box.max.y) / 2;
  QTransform t;
  t.translate(size.width() / 2.0, size.height() / 2.0);
  t.scale(scale, -scale);
  t.translate(-cx, -cy);
  return t;
}

ViewKind defaultView(const Drawing& d) {
  for (const auto& e : d.entities())
    if (!e->paperSpace)
      for (const auto& p : e->points)
        if (p.z != 0) return ViewKind::Oblique;
  return ViewKind::Plan;
}

QPointF project(const platform::cad::Point& p, ViewKind view) {
  if (view == ViewKind::Plan) return {p.x, p.y};
  constexpr double kRecede = 0.5 * 0.8660254, kRise = 0.5 * 0.5;  // cos 30°, sin 30°, halved
  return {p.x + p.y * kRecede, p.z + p.y * kRise};
}

Box viewBox(const Drawing& d, const Entity& e, ViewKind view) {
  if (view == ViewKind::Plan || e.paperSpace) return d.boundingBox(e);
  Box b;
  const double extra = e.kind == EntityKind::Circle ? e.radius : e.kind == EntityKind::Text ? e.height : 0;
  for (const auto& p : e.points) {
    const QPointF q = project(p, view);
    b.add(platform::cad::Point{q.x() - extra, q.y() - extra, 0});
    b.add(platform::cad::Point{q.x() + extra, q.y() + extra, 0});
  }
  return b;
}

Box spaceBox(const Drawing& d, bool paperSpace, ViewKind view) {
  Box b;
  if (view == ViewKind::Plan || paperSpace) {
    b = d.extents(paperSpace);
  } else {
    for (const auto& e : d.entities())
      if (!e->paperSpace) b.add(viewBox(d, *e, view));
  }
  if (paperSpace) {
    b.add(platform::cad::Point{0, 0, 0});
    b.add(platform::cad::Point{d.paper.width, d.paper.height, 0});
  }
  if (b.empty()) {
    b.add(platform::cad::Point{0, 0, 0});
    b.add(platform::cad::Point{100, 100, 0});
  }
  return b;
}

namespace {

QString fontFileName(const QString& fontFile) {
  const qsizetype slash = std::max(fontFile.lastIndexOf('/'), fontFile.lastIndexOf('\\'));
  return fontFile.mid(slash + 1).toLower();
}

}  // namespace

// AutoCAD's control codes of a text: "%%p" plus-minus, "%%c" diameter, "%%d" degree, "%%%" a
// percent sign.
QString withControlCodes(const QString& text) {
  if (!text.contains(QLatin1String("%%"))) return text;
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && text[i + 1] == '%') {
      static const QHash<QChar, QChar> codes = {{'p', u'±'}, {'c', u'⌀'}, {'d', u'°'}, {'%', '%'}};
      if (const auto code = codes.constFind(text[i + 2].toLower()); code != codes.constEnd()) {
        out += *code;
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

QString shownText(const QString& raw, const QString& fontFile) {
  const QString text = withControlCodes(raw);
  const QString name = fontFileName(fontFile);
  if (name != "greeks.shx" && name != "greekc.shx") return text;
  // The Latin key of each Greek letter, as the Greek shape fonts place them.
  static const QString latin = QStringLiteral("abcdefghiklmnopqrstuwxyz");
  static const QString greek = QStringLiteral("αβχδεφγηικλμνοπθρστυωξψζ");
  QString out = text;
  for (QChar& c : out) {
    const qsizetype at = latin.indexOf(c.toLower());
    if (at < 0) continue;
    c = c.isUpper() ? greek[at].toUpper() : greek[at];
  }
  return out;
}

QString standInFontFamily(const QString& fontFile) {
  return fontFileName(fontFile).endsWith(".shx") ? QStringLiteral("DejaVu Sans") : QString();
}

namespace {

void paintEntity(QPainter& p, const Drawing& d, const Entity& e, const QTransform& t, int depth, ViewKind view) {
  auto map = [&](const platform::cad::Point& pt) { return t.map(project(pt, view)); };
  switch (e.kind) {
    case EntityKind::Line:
      if (e.points.size() == 2) p.drawLine(map(e.points[0]), map(e.points[1]));
      break;
    case EntityKind::Polyline: {
      QPolygonF poly;
      for (const auto& pt : e.points) poly << map(pt);
      if (e.closed && !poly.isEmpty()) poly << poly.front();
      QPen pen = p.pen();
      const double scale = std::sqrt(std::abs(t.determinant()));
      if (e.width > 0) {
        QPen wide = pen;
        wide.setWidthF(std::max(1.0, e.width * scale));
        p.setPen(wide);
      }
      p.drawPolyline(poly);
      p.setPen(pen);
      break;
    }
    case EntityKind::Circle: {
      if (e.points.empty()) break;
      const QPointF c = map(e.points[0]);
      const double r = e.radius * std::sqrt(std::abs(t.determinant()));
      p.drawEllipse(c, r, r);
      break;
    }
    case EntityKind::Text: {
      if (e.points.empty()) break;
      const double scale = std::sqrt(std::abs(t.determinant()));
      const double px = e.height * scale;
      if (px < 2) break;  // too small to read
      p.save();
      p.translate(map(e.points[0]));
      p.rotate(-e.rotation * 180 / std::numbers::pi);
      const auto* style = platform::cad::findByName(d.textStyles, e.style);
      const QString fontFile = style ? style->fontFile : QString();
      QFont f = p.font();
      if (const QString family = standInFontFamily(fontFile); !family.isEmpty()) f.setFamily(family);
      f.setPixelSize(std::max(1, int(px * 1.3)));
      p.setFont(f);
      p.drawText(QPointF(0, 0), shownText(e.text, fontFile));
      p.restore();
      break;
    }
    case EntityKind::Insert: {
      const auto* def = platform::cad::findByName(d.blocks, e.block);
      if (!def || e.points.empty() || depth > 8) break;
      QTransform local;
      local.translate(e.points[0].x, e.points[0].y);
      local.rotateRadians(e.rotation);
      local.scale(e.scale, e.scale);
      for (const auto& child : def->entities) paintEntity(p, d, child, local * t, depth + 1, ViewKind::Plan);
      break;
    }
  }
}

}  // namespace

void paintDrawing(QPainter& p, const Drawing& d, bool paperSpace, const QTransform& t, ViewKind view) {
  if (paperSpace) view = ViewKind::Plan;
  p.setRenderHint(QPainter::Antialiasing);
  if (paperSpace) {
    p.setPen(QPen(Qt::gray, 0));
    p.drawRect(t.mapRect(QRectF(0, 0, d.paper.width, d.paper.height)));
  }
  const QSet<QString> marked(d.highlighted.begin(), d.highlighted.end());
  const QSet<QString> picked(d.pickfirst.begin(), d.pickfirst.end());
  for (const auto& e : d.entities()) {
    if (e->paperSpace != paperSpace) continue;
    QColor colour = paperSpace ? Qt::black : QColor(30, 30, 30);
    if (marked.contains(e->handle)) colour = QColor(220, 40, 40);
    else if (picked.contains(e->handle)) colour = QColor(40, 90, 220);
    p.setPen(QPen(colour, marked.contains(e->handle) ? 2 : 0));
    p.setBrush(Qt::NoBrush);
    paintEntity(p, d, *e, t, 0, view);
  }
}

bool exportPng(const Drawing& d, const QString& file, const QSize& size, QString* error) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    const ViewKind view = defaultView(d);
    paintDrawing(p, d, d.paperSpaceActive, fitTransform(spaceBox(d, d.paperSpaceActive, view), size), view);
  }
  if (image.save(file, "PNG")) return true;
  if (error) *error = "cannot write " + file;
  return false;
}

bool exportSvg(const Drawing& d, const QString& file, const QSize& size, QString* error) {
  QSvgGenerator svg;
  svg.setFileName(file);
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  QPainter p;
  if (!p.begin(&svg)) {
    if (error) *error = "cannot write " + file;
    return false;
  }
  p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
  const ViewKind view = defaultView(d);
  paintDrawing(p, d, d.paperSpaceActive, fitTransform(spaceBox(d, d.paperSpaceActive, view), size), view);
  return p.end();
}

}  // namespace cadhost

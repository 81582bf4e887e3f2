// The document model: entity store with handles, named collections and bounding boxes.
#include "platform/cad/drawing.h"

#include <QSet>

#include <stdexcept>

namespace platform::cad {

QString Paper::canonicalMediaName() const {
  struct Size { const char* name; double w, h; };
  static const Size iso[] = {{"A4", 210, 297}, {"A3", 297, 420}, {"A2", 420, 594},
                             {"A1", 594, 841}, {"A0", 841, 1189}};
  const double lo = std::min(width, height), hi = std::max(width, height);
  const QString size = QString::asprintf("(%.2f_x_%.2f_MM)", width, height);
  for (const auto& s : iso)
    if (std::abs(lo - s.w) < 0.5 && std::abs(hi - s.h) < 0.5) return QString("ISO_%1_%2").arg(s.name, size);
  return "USER_" + size;
}

Drawing::Drawing() {
  layers.push_back({"0", 7});
  textStyles.push_back({"Standard", "txt", 0});
}

QString Drawing::nextHandle() {
  while (byHandle_.contains(QString::number(handleSeed_, 16).toUpper())) ++handleSeed_;
  return QString::number(handleSeed_++, 16).toUpper();
}

Entity& Drawing::add(Entity entity) {
  if (entity.handle.isEmpty()) {
    entity.handle = nextHandle();
  } else {
    entity.handle = entity.handle.toUpper();
    if (byHandle_.contains(entity.handle)) throw std::invalid_argument("duplicate handle " + entity.handle.toStdString());
    bool ok = false;
    const quint64 value = entity.handle.toULongLong(&ok, 16);
    if (ok && value >= handleSeed_) handleSeed_ = value + 1;
  }
  if (!findByName(layers, entity.layer)) layers.push_back({entity.layer, 7});
  entities_.push_back(std::make_unique<Entity>(std::move(entity)));
  Entity* e = entities_.back().get();
  byHandle_.insert(e->handle, e);
  modified = true;
  return *e;
}

Entity* Drawing::find(const QString& handle) { return byHandle_.value(handle.toUpper(), nullptr); }
const Entity* Drawing::find(const QString& handle) const { return byHandle_.value(handle.toUpper(), nullptr); }

void Drawing::erase(const QStringList& handles) {
  QSet<QString> gone;
  for (const auto& h : handles)
    if (byHandle_.remove(h.toUpper())) gone.insert(h.toUpper());
  if (gone.isEmpty()) return;
  std::erase_if(entities_, [&](const auto& e) { return gone.contains(e->handle); });
  auto prune = [&](QStringList& list) {
    list.removeIf([&](const QString& h) { return gone.contains(h.toUpper()); });
  };
  for (auto& g : groups) prune(g.handles);
  for (auto& s : selectionSets) prune(s.handles);
  prune(pickfirst);
  prune(previous);
  prune(highlighted);
  modified = true;
}

static Box boxOf(const Entity& e, const std::vector<BlockDef>& blocks, int depth);

static Box insertBox(const Entity& e, const std::vector<BlockDef>& blocks, int depth) {
  Box box;
  const BlockDef* def = findByName(blocks, e.block);
  if (!def || depth > 8 || e.points.empty()) return box;
  const Point origin = e.points.front();
  for (const auto& child : def->entities) {
    const Box b = boxOf(child, blocks, depth + 1);
    if (b.empty()) continue;
    const Point corners[] = {b.min, {b.max.x, b.min.y, 0}, b.max, {b.min.x, b.max.y, 0}};
    for (const auto& c : corners) {
      const Point scaled{origin.x + c.x * e.scale, origin.y + c.y * e.scale, 0};
      box.add(rotated(scaled, origin, e.rotation));
    }
  }
  return box;
}

static Box boxOf(const Entity& e, const std::vector<BlockDef>& blocks, int depth) {
  Box box;
  switch (e.kind) {
    case EntityKind::Text: {
      if (e.points.empty()) break;
      const Point p = e.points.front();
      const double w = textWidth(e.text, e.height);
      const Point corners[] = {p, {p.x + w, p.y, 0}, {p.x + w, p.y + e.height, 0}, {p.x, p.y + e.height, 0}};
      for (const auto& c : corners) box.add(rotated(c, p, e.rotation));
      break;
    }
    case EntityKind::Line:
    case EntityKind::Polyline: {
      const double half = e.width / 2;
      for (const auto& p : e.points) {
        box.add(Point{p.x - half, p.y - half, 0});
        box.add(Point{p.x + half, p.y + half, 0});
      }
      break;
    }
    case EntityKind::Circle:
      if (e.points.empty()) break;
      box.add(Point{e.points[0].x - e.radius, e.points[0].y - e.radius, 0});
      box.add(Point{e.points[0].x + e.radius, e.points[0].y + e.radius, 0});
      break;
    case EntityKind::Insert:
      box = insertBox(e, blocks, depth);
      if (box.empty() && !e.points.empty()) box.add(e.points.front());
      break;
  }
  return box;
}

Box Drawing::boundingBox(const Entity& entity) const { return boxOf(entity, blocks, 0); }

Box Drawing::extents(bool paperSpace) const {
  Box box;
  for (const auto& e : entities_)
    if (e->paperSpace == paperSpace) box.add(boundingBox(*e));
  return box;
}

Layer& Drawing::requireLayer(const QString& name) {
  if (Layer* l = findByName(layers, name)) return *l;
  layers.push_back({name, 7});
  modified = true;
  return layers.back();
}

static NamedSet& replaceSet(std::vector<NamedSet>& sets, const QString& name) {
  if (NamedSet* s = findByName(sets, name)) {
    s->handles.clear();
    return *s;
  }
  sets.push_back({name, {}});
  return sets.back();
}

static bool removeSet(std::vector<NamedSet>& sets, const QString& name) {
  return std::erase_if(sets, [&](const NamedSet& s) { return s.name.compare(name, Qt::CaseInsensitive) == 0; }) > 0;
}

NamedSet& Drawing::addGroup(const QString& name) { return replaceSet(groups, name); }
NamedSet& Drawing::addSelectionSet(const QString& name) { return replaceSet(selectionSets, name); }
bool Drawing::removeGroup(const QString& name) { return removeSet(groups, name); }
bool Drawing::removeSelectionSet(const QString& name) { return removeSet(selectionSets, name); }

}  // namespace platform::cad

// Entity helpers: object names, the text-width model and "key=value" extended data.
#include "platform/cad/entity.h"

namespace platform::cad {

QString objectName(EntityKind kind) {
  switch (kind) {
    case EntityKind::Text: return "AcDbText";
    case EntityKind::Line: return "AcDbLine";
    case EntityKind::Polyline: return "AcDbPolyline";
    case EntityKind::Circle: return "AcDbCircle";
    case EntityKind::Insert: return "AcDbBlockReference";
  }
  return {};
}

double textWidth(const QString& text, double height) {
  return text.size() * kCharWidthFactor * height;
}

static const XDataGroup* findGroup(const std::vector<XDataGroup>& groups, const QString& app) {
  for (const auto& g : groups)
    if (g.app.compare(app, Qt::CaseInsensitive) == 0) return &g;
  return nullptr;
}

bool Entity::hasXData(const QString& app) const { return findGroup(xdata, app) != nullptr; }

QString Entity::xdataValue(const QString& app, const QString& key) const {
  const XDataGroup* g = findGroup(xdata, app);
  if (!g) return {};
  for (const auto& item : g->items) {
    if (item.code != 1000) continue;
    const qsizetype eq = item.value.indexOf('=');
    if (eq == key.size() && item.value.startsWith(key, Qt::CaseInsensitive)) return item.value.mid(eq + 1);
  }
  return {};
}

void Entity::setXDataValue(const QString& app, const QString& key, const QString& value) {
  auto* g = const_cast<XDataGroup*>(findGroup(xdata, app));
  if (!g) {
    xdata.push_back({app, {}});
    g = &xdata.back();
  }
  const QString line = key + '=' + value;
  for (auto& item : g->items) {
    const qsizetype eq = item.value.indexOf('=');
    if (item.code == 1000 && eq == key.size() && item.value.startsWith(key, Qt::CaseInsensitive)) {
      item.value = line;
      return;
    }
  }
  g->items.push_back({1000, line});
}

void Entity::moveBy(const Point& delta) {
  for (auto& p : points) p = p + delta;
}

}  // namespace platform::cad

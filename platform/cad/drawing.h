// The document model of one drawing: model and paper space entities, layers, text styles,
// block definitions, groups, selection sets and the paper of its layout.
#pragma once

#include "platform/cad/entity.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform::cad {

struct Layer {
  QString name;
  int color = 7;
};

struct TextStyle {
  QString name;
  QString fontFile;
  double height = 0;  // 0: the height is given per text
};

struct BlockDef {
  QString name;
  std::vector<Entity> entities;
};

// A group or a selection set: a name and the handles of its entities, in the order added.
struct NamedSet {
  QString name;
  QStringList handles;
};

// The paper of the drawing's layout in millimetres.
struct Paper {
  double width = 420;
  double height = 297;
  // AutoCAD's canonical media name, e.g. "ISO_A3_(420.00_x_297.00_MM)".
  QString canonicalMediaName() const;
};

// Names of collections (layers, styles, blocks, groups, sets) compare ignoring case, as in AutoCAD.
template <class T>
T* findByName(std::vector<T>& items, const QString& name) {
  for (auto& item : items)
    if (item.name.compare(name, Qt::CaseInsensitive) == 0) return &item;
  return nullptr;
}
template <class T>
const T* findByName(const std::vector<T>& items, const QString& name) {
  return findByName(const_cast<std::vector<T>&>(items), name);
}

class Drawing {
 public:
  Drawing();
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  QString path;  // file the drawing was read from or saved to; empty for a new drawing
  Paper paper;
  bool paperSpaceActive = false;
  QString activeLayer = "0";
  QString activeTextStyle = "Standard";
  std::vector<Layer> layers;
  std::vector<TextStyle> textStyles;
  std::vector<BlockDef> blocks;
  std::vector<NamedSet> groups;
  std::vector<NamedSet> selectionSets;
  QStringList pickfirst;    // the objects selected before a command
  QStringList previous;     // the last selection a command took
  QStringList highlighted;  // objects the host product marks

  // Adds an entity; an empty handle gets the next free one, a given one must be unused.
  Entity& add(Entity entity);
  Entity* find(const QString& handle);
  const Entity* find(const QString& handle) const;
  const std::vector<std::unique_ptr<Entity>>& entities() const { return entities_; }
  // Removes the entities (unknown handles are ignored) from the drawing, its groups and sets.
  void erase(const QStringList& handles);
  QString nextHandle();

  Box boundingBox(const Entity& entity) const;
  Box extents(bool paperSpace) const;

  Layer& requireLayer(const QString& name);  // finds or adds
  NamedSet& addGroup(const QString& name);   // replaces an existing one of that name
  NamedSet& addSelectionSet(const QString& name);
  bool removeGroup(const QString& name);
  bool removeSelectionSet(const QString& name);

  bool modified = false;

 private:
  std::vector<std::unique_ptr<Entity>> entities_;
  QHash<QString, Entity*> byHandle_;
  quint64 handleSeed_ = 0x100;
};

}  // namespace platform::cad

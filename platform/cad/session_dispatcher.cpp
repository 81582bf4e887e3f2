// The member table of the CAD application's automation objects, and the dispatch through it.
#include "platform/cad/session_dispatcher.h"

#include "common/hostpath.h"
#include "platform/cad/dxf.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace platform::cad {

using automation::Error;
using automation::ObjectRef;

QVariant pointToVariant(const Point& p) { return QVariantList{p.x, p.y, p.z}; }

Point pointFromVariant(const QVariant& v) {
  const QVariantList l = v.toList();
  if (l.size() < 2) throw Error(automation::kBadArguments, "a point needs two or three coordinates");
  return {l[0].toDouble(), l[1].toDouble(), l.size() > 2 ? l[2].toDouble() : 0};
}

namespace {

QString enc(const QString& name) { return QString::fromLatin1(QUrl::toPercentEncoding(name)); }
QString dec(const QString& part) { return QUrl::fromPercentEncoding(part.toLatin1()); }
QVariant ref(const QString& path) { return automation::toVariant(ObjectRef{path}); }
QVariant docRef(const OpenDocument& doc) { return ref(QString("doc/%1").arg(doc.id)); }

[[noreturn]] void fail(const QString& message) { throw Error(automation::kFailed, message); }

bool isIndex(const QVariant& v) {
  const int id = v.metaType().id();
  return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Double;
}

// Item(index or name) over a list of names.
template <class T>
QString itemName(const std::vector<T>& items, const QVariant& key) {
  if (isIndex(key)) {
    const int i = key.toInt();
    if (i < 0 || i >= int(items.size())) fail("index out of range");
    return items[i].name;
  }
  const T* found = findByName(items, key.toString());
  if (!found) fail("key not found: " + key.toString());
  return found->name;
}

}  // namespace

struct MemberCall {
  MemberCall(Session& session, const QString& path, const QVariantList& arguments)
      : s(session), parts(path.split('/')), args(arguments) {}

  Session& s;
  QStringList parts;
  const QVariantList& args;

  // Filled by resolving the path.
  QString object;     // the member table's object name
  QString shownName;  // the object as errors name it
  OpenDocument* doc = nullptr;
  Drawing* d = nullptr;
  QString base;  // "doc/<id>"
  QString name;  // the item's name in the path
  bool paper = false;
  QStringList* handles = nullptr;  // of the selection set or group
  Entity* entity = nullptr;
  Layer* layer = nullptr;
  TextStyle* style = nullptr;

  const QVariant& a(int i) const {
    if (i >= args.size()) throw Error(automation::kBadArguments, "missing argument");
    return args[i];
  }
  QVariant below(const QString& rest) const { return ref(base + "/" + rest); }

  void resolve() {
    const QString& root = parts[0];
    if (root == "app") return named("Application");
    if (root == "state") return named("AcadState");
    if (root == "docs") return named("Documents");
    if (root != "doc" || parts.size() < 2) return named(parts.join('/'));
    doc = s.byId(parts[1].toInt());
    if (!doc) fail("the document is closed");
    d = doc->drawing.get();
    base = "doc/" + parts[1];
    if (parts.size() == 2) return named("Document");
    const QString& kind = parts[2];
    name = parts.size() > 3 ? dec(parts[3]) : QString();
    if (kind == "db") return named("Database");
    if (kind == "sets") return named("SelectionSets");
    if (kind == "ss") {
      handles = name == "*pickfirst" ? &d->pickfirst : setHandles(findByName(d->selectionSets, name), "the selection set was deleted");
      return named("SelectionSet");
    }
    if (kind == "ent") {
      entity = d->find(name);
      if (!entity) fail("the object was erased");
      object = "Entity";
      shownName = objectName(entity->kind);
      return;
    }
    if (kind == "paper" || kind == "model") {
      paper = kind == "paper";
      object = "Space";
      shownName = paper ? "PaperSpace" : "ModelSpace";
      return;
    }
    if (kind == "layers") return named("Layers");
    if (kind == "styles") return named("TextStyles");
    if (kind == "groups") return named("Groups");
    if (kind == "layer") {
      layer = findByName(d->layers, name);
      if (!layer) fail("the layer was deleted");
      return named("Layer");
    }
    if (kind == "style") {
      style = findByName(d->textStyles, name);
      if (!style) fail("the text style was deleted");
      return named("TextStyle");
    }
    if (kind == "group") {
      handles = setHandles(findByName(d->groups, name), "the group was deleted");
      return named("Group");
    }
    if (kind == "layout") return named("Layout");
    if (kind == "pviewport") return named("PViewport");
    named(parts.join('/'));
  }

 private:
  void named(const QString& objectName) { object = shownName = objectName; }
  static QStringList* setHandles(NamedSet* set, const char* whenMissing) {
    if (!set) fail(whenMissing);
    return &set->handles;
  }
};

namespace {

OpenDocument& docOf(MemberCall& c, const QVariant& v) {
  const QString p = v.value<ObjectRef>().path;
  const QStringList parts = p.split('/');
  OpenDocument* d = parts.size() == 2 && parts[0] == "doc" ? c.s.byId(parts[1].toInt()) : nullptr;
  if (!d) fail("not a document: " + p);
  return *d;
}

QVariant setActive(MemberCall& c, QString& target, const QString& kind) {
  const QStringList p = c.a(0).value<ObjectRef>().path.split('/');
  if (p.size() != 4 || p[2] != kind) fail("not a " + kind);
  target = dec(p[3]);
  return {};
}

QVariant save(MemberCall& c, const QString& file) {
  if (file.isEmpty()) fail("the drawing has no file name");
  try {
    writeDxfFile(*c.d, file);
  } catch (const DxfError& e) {
    fail(QString::fromUtf8(e.what()));
  }
  c.d->path = file;
  c.d->modified = false;
  return {};
}

QStringList handlesOf(MemberCall& c, const QVariant& list) {
  QStringList handles;
  for (const auto& item : list.toList()) {
    const QStringList p = item.value<ObjectRef>().path.split('/');
    if (p.size() != 4 || p[2] != "ent" || p[1] != c.parts[1]) fail("not an object of this drawing");
    if (!c.d->find(p[3])) fail("the object was erased");
    handles << p[3];
  }
  return handles;
}

QVariant appendHandles(MemberCall& c) {
  for (const auto& h : handlesOf(c, c.a(0)))
    if (!c.handles->contains(h)) *c.handles << h;
  return {};
}

QVariant handleItem(MemberCall& c) {
  const int i = c.a(0).toInt();
  if (i < 0 || i >= c.handles->size()) fail("index out of range");
  return c.below("ent/" + (*c.handles)[i]);
}

// Select(mode, point1, point2, filter codes, filter values): mode 5 (all) with the filter
// codes 0 (object name), 8 (layer) and 67 (1 paper space, 0 model space).
QVariant select(MemberCall& c) {
  if (c.a(0).toInt() != 5) fail("only selection mode 5 (all) is served");
  const QVariantList codes = c.args.value(3).toList(), values = c.args.value(4).toList();
  for (const auto& e : c.d->entities()) {
    bool keep = true;
    for (int i = 0; i < codes.size() && keep; ++i) {
      const QVariant v = values.value(i);
      switch (codes[i].toInt()) {
        case 0: keep = objectName(e->kind).compare("AcDb" + v.toString(), Qt::CaseInsensitive) == 0 || v.toString() == "*"; break;
        case 8: keep = e->layer.compare(v.toString(), Qt::CaseInsensitive) == 0; break;
        case 67: keep = e->paperSpace == (v.toInt() == 1); break;
        default: break;
      }
    }
    if (keep && !c.handles->contains(e->handle)) *c.handles << e->handle;
  }
  return {};
}

QVariant added(MemberCall& c, Entity e) {
  e.paperSpace = c.paper;
  e.layer = c.d->activeLayer;
  if (e.kind == EntityKind::Text) e.style = c.d->activeTextStyle;
  return c.below("ent/" + c.d->add(std::move(e)).handle);
}

// A block name, or a drawing file (DXF content, whatever its extension) whose entities become
// a block named after the file.
QString defineBlock(MemberCall& c, const QString& nameOrFile) {
  Drawing& d = *c.d;
  const QFileInfo file(common::hostpath::resolveCaseInsensitive(common::hostpath::toNative(nameOrFile)));
  const bool isFile = nameOrFile.contains('/') || nameOrFile.contains('\\') || file.suffix().size() == 3;
  if (!isFile) {
    if (!findByName(d.blocks, nameOrFile)) fail("unknown block " + nameOrFile);
    return nameOrFile;
  }
  const QString name = file.completeBaseName();
  if (findByName(d.blocks, name)) return name;
  try {
    auto source = readDxfFile(file.filePath());
    BlockDef def{name, {}};
    for (const auto& child : source->entities()) def.entities.push_back(*child);
    d.blocks.push_back(std::move(def));
  } catch (const DxfError& e) {
    fail(QString::fromUtf8(e.what()));
  }
  return name;
}

QVariant insertBlock(MemberCall& c) {
  Entity e;
  e.kind = EntityKind::Insert;
  e.points = {pointFromVariant(c.a(0))};
  e.block = defineBlock(c, c.a(1).toString());
  e.scale = c.args.value(2, 1.0).toDouble();
  e.rotation = c.args.value(5, 0.0).toDouble();
  return added(c, std::move(e));
}

QVariant addPolyline(MemberCall& c) {
  Entity e;
  e.kind = EntityKind::Polyline;
  const QVariantList xy = c.a(0).toList();
  for (int i = 0; i + 1 < xy.size(); i += 2) e.points.push_back({xy[i].toDouble(), xy[i + 1].toDouble(), 0});
  if (e.points.size() < 2) fail("a polyline needs two vertices");
  return added(c, std::move(e));
}

QVariant countInSpace(MemberCall& c) {
  const auto& all = c.d->entities();
  return int(std::count_if(all.begin(), all.end(), [&](const auto& x) { return x->paperSpace == c.paper; }));
}

// Item and Add of the layers, text styles and groups; a name already there is not added again.
template <class T>
QVariant namedItem(MemberCall& c, const std::vector<T>& items, const QString& kind) {
  return c.below(kind + "/" + enc(itemName(items, c.a(0))));
}
template <class T, class Add>
QVariant addNamed(MemberCall& c, std::vector<T>& items, const QString& kind, Add add) {
  const QString name = c.a(0).toString();
  if (name.isEmpty()) fail("a name is needed");
  if (!findByName(items, name)) add(name);
  return c.below(kind + "/" + enc(findByName(items, name)->name));
}

QVariant setFontFile(MemberCall& c) {
  const QString font = c.a(0).toString();
  // AutoCAD refuses a font file it cannot find (names compare ignoring case, as on Windows);
  // bare names are looked up by AutoCAD itself.
  if ((font.contains('/') || font.contains('\\')) &&
      !QFileInfo::exists(common::hostpath::resolveCaseInsensitive(common::hostpath::toNative(font))))
    fail("font file not found: " + font);
  c.style->fontFile = font;
  return {};
}

QVariant nothing(MemberCall&) { return {}; }

using enum MemberKind;
using C = MemberCall;

const Member kMembers[] = {
    {"Application", "ActiveDocument", Get, 0, false, [](C& c) -> QVariant {
       if (!c.s.active()) fail("no active document");
       return docRef(*c.s.active());
     }},
    {"Application", "ActiveDocument", Put, 1, true, [](C& c) -> QVariant { c.s.activate(docOf(c, c.a(0)).id); return {}; }},
    {"Application", "Documents", Get, 0, false, [](C&) { return ref("docs"); }},
    {"Application", "GetAcadState", Call, 0, false, [](C&) { return ref("state"); }},
    {"Application", "Version", Get, 0, false, [](C& c) -> QVariant { return c.s.version; }},
    {"Application", "Path", Get, 0, false, [](C& c) -> QVariant { return c.s.programFolder; }},
    {"Application", "ZoomAll", Call, 0, true, [](C& c) -> QVariant { if (c.s.zoomExtents) c.s.zoomExtents(); return {}; }},
    {"Application", "ZoomExtents", Call, 0, true, [](C& c) -> QVariant { if (c.s.zoomExtents) c.s.zoomExtents(); return {}; }},
    {"Application", "Update", Call, 0, true, nothing},

    {"AcadState", "IsQuiescent", Get, 0, false, [](C& c) -> QVariant { return !c.s.quiescent || c.s.quiescent(); }},

    {"Documents", "Count", Get, 0, false, [](C& c) -> QVariant { return int(c.s.documents().size()); }},
    {"Documents", "Item", Call, 1, false, [](C& c) -> QVariant {
       const QVariant& key = c.a(0);
       if (isIndex(key)) {
         const int i = key.toInt();
         if (i < 0 || i >= int(c.s.documents().size())) fail("index out of range");
         return docRef(*c.s.documents()[i]);
       }
       OpenDocument* d = c.s.byName(key.toString());
       if (!d) fail("no open document " + key.toString());
       return docRef(*d);
     }},
    {"Documents", "Open", Call, 1, true, [](C& c) -> QVariant {
       try {
         return docRef(c.s.open(readDxfFile(c.a(0).toString())));
       } catch (const DxfError& e) {
         fail(QString::fromUtf8(e.what()));
       }
     }},

    {"Document", "Name", Get, 0, false, [](C& c) -> QVariant { return c.doc->name; }},
    {"Document", "FullName", Get, 0, false, [](C& c) -> QVariant { return c.d->path; }},
    {"Document", "Path", Get, 0, false, [](C& c) -> QVariant { return QFileInfo(c.d->path).absolutePath(); }},
    {"Document", "HWND", Get, 0, false, [](C& c) -> QVariant { return c.doc->hwnd; }},
    {"Document", "Saved", Get, 0, false, [](C& c) -> QVariant { return !c.d->modified; }},
    {"Document", "SendCommand", Call, 1, true, [](C& c) -> QVariant {
       if (!c.s.runCommand) fail("no command line");
       c.s.runCommand(*c.doc, c.a(0).toString());
       return {};
     }},
    {"Document", "PickfirstSelectionSet", Get, 0, false, [](C& c) { return c.below("ss/*pickfirst"); }},
    {"Document", "Database", Get, 0, false, [](C& c) { return c.below("db"); }},
    {"Document", "SelectionSets", Get, 0, false, [](C& c) { return c.below("sets"); }},
    {"Document", "PaperSpace", Get, 0, false, [](C& c) { return c.below("paper"); }},
    {"Document", "ModelSpace", Get, 0, false, [](C& c) { return c.below("model"); }},
    {"Document", "Layers", Get, 0, false, [](C& c) { return c.below("layers"); }},
    {"Document", "TextStyles", Get, 0, false, [](C& c) { return c.below("styles"); }},
    {"Document", "Groups", Get, 0, false, [](C& c) { return c.below("groups"); }},
    {"Document", "ActiveLayout", Get, 0, false, [](C& c) { return c.below("layout"); }},
    {"Document", "ActivePViewport", Get, 0, false, [](C& c) { return c.below("pviewport"); }},
    {"Document", "ActiveLayer", Get, 0, false, [](C& c) { return c.below("layer/" + enc(c.d->activeLayer)); }},
    {"Document", "ActiveLayer", Put, 1, true, [](C& c) { return setActive(c, c.d->activeLayer, "layer"); }},
    {"Document", "ActiveTextStyle", Get, 0, false, [](C& c) { return c.below("style/" + enc(c.d->activeTextStyle)); }},
    {"Document", "ActiveTextStyle", Put, 1, true, [](C& c) { return setActive(c, c.d->activeTextStyle, "style"); }},
    {"Document", "ActiveSpace", Get, 0, false, [](C& c) -> QVariant { return c.d->paperSpaceActive ? 0 : 1; }},
    {"Document", "ActiveSpace", Put, 1, true, [](C& c) -> QVariant { c.d->paperSpaceActive = c.a(0).toInt() == 0; return {}; }},
    {"Document", "Regen", Call, 0, true, nothing},
    {"Document", "Save", Call, 0, false, [](C& c) { return save(c, c.d->path); }},
    {"Document", "SaveAs", Call, 1, false, [](C& c) { return save(c, c.a(0).toString()); }},
    {"Document", "Close", Call, 0, true, [](C& c) -> QVariant { c.s.close(c.doc->id); return {}; }},

    {"Database", "HandleToObject", Call, 1, false, [](C& c) -> QVariant {
       const QString h = c.a(0).toString();
       if (!c.d->find(h)) fail("invalid handle " + h);
       return c.below("ent/" + h.toUpper());
     }},
    {"Database", "ModelSpace", Get, 0, false, [](C& c) { return c.below("model"); }},
    {"Database", "PaperSpace", Get, 0, false, [](C& c) { return c.below("paper"); }},

    {"SelectionSets", "Count", Get, 0, false, [](C& c) -> QVariant { return int(c.d->selectionSets.size()); }},
    {"SelectionSets", "Item", Call, 1, false, [](C& c) { return namedItem(c, c.d->selectionSets, "ss"); }},
    {"SelectionSets", "Add", Call, 1, true, [](C& c) -> QVariant {
       const QString name = c.a(0).toString();
       if (findByName(c.d->selectionSets, name)) fail("duplicate selection set " + name);
       c.d->addSelectionSet(name);
       return c.below("ss/" + enc(name));
     }},

    {"SelectionSet", "Name", Get, 0, false, [](C& c) -> QVariant { return c.name; }},
    {"SelectionSet", "Count", Get, 0, false, [](C& c) -> QVariant { return int(c.handles->size()); }},
    {"SelectionSet", "Item", Call, 1, false, handleItem},
    {"SelectionSet", "AddItems", Call, 1, true, appendHandles},
    {"SelectionSet", "Clear", Call, 0, true, [](C& c) -> QVariant { c.handles->clear(); return {}; }},
    {"SelectionSet", "Erase", Call, 0, true, [](C& c) -> QVariant { c.d->erase(QStringList(*c.handles)); return {}; }},
    {"SelectionSet", "Delete", Call, 0, true, [](C& c) -> QVariant {
       if (c.name == "*pickfirst") fail("the pick-first set cannot be deleted");
       c.d->removeSelectionSet(c.name);
       return {};
     }},
    {"SelectionSet", "Select", Call, 1, true, select},

    {"Entity", "Handle", Get, 0, false, [](C& c) -> QVariant { return c.entity->handle; }},
    {"Entity", "ObjectName", Get, 0, false, [](C& c) -> QVariant { return objectName(c.entity->kind); }},
    {"Entity", "Layer", Get, 0, false, [](C& c) -> QVariant { return c.entity->layer; }},
    {"Entity", "Layer", Put, 1, true, [](C& c) -> QVariant { c.entity->layer = c.d->requireLayer(c.a(0).toString()).name; return {}; }},
    {"Entity", "GetBoundingBox", Call, 0, false, [](C& c) -> QVariant {
       const Box b = c.d->boundingBox(*c.entity);
       if (b.empty()) fail("the object has no extent");
       return QVariantList{pointToVariant(b.min), pointToVariant(b.max)};
     }},
    {"Entity", "Move", Call, 2, true, [](C& c) -> QVariant {
       c.entity->moveBy(pointFromVariant(c.a(1)) - pointFromVariant(c.a(0)));
       c.d->modified = true;
       return {};
     }},
    {"Entity", "Rotation", Get, 0, false, [](C& c) -> QVariant { return c.entity->rotation; }},
    {"Entity", "Rotation", Put, 1, true, [](C& c) -> QVariant { c.entity->rotation = c.a(0).toDouble(); return {}; }},
    {"Entity", "TextString", Get, 0, false, [](C& c) -> QVariant { return c.entity->text; }},
    {"Entity", "TextString", Put, 1, true, [](C& c) -> QVariant { c.entity->text = c.a(0).toString(); return {}; }},
    {"Entity", "Height", Get, 0, false, [](C& c) -> QVariant { return c.entity->height; }},
    {"Entity", "Height", Put, 1, true, [](C& c) -> QVariant { c.entity->height = c.a(0).toDouble(); return {}; }},
    {"Entity", "InsertionPoint", Get, 0, false, [](C& c) -> QVariant {
       return c.entity->points.empty() ? QVariant() : pointToVariant(c.entity->points.front());
     }},
    {"Entity", "InsertionPoint", Put, 1, true, [](C& c) -> QVariant {
       if (c.entity->points.empty()) fail("the object has no insertion point");
       c.entity->moveBy(pointFromVariant(c.a(0)) - c.entity->points.front());
       return {};
     }},
    {"Entity", "ConstantWidth", Get, 0, false, [](C& c) -> QVariant { return c.entity->width; }},
    {"Entity", "ConstantWidth", Put, 1, true, [](C& c) -> QVariant { c.entity->width = c.a(0).toDouble(); return {}; }},
    {"Entity", "StyleName", Get, 0, false, [](C& c) -> QVariant { return c.entity->style; }},
    {"Entity", "StyleName", Put, 1, true, [](C& c) -> QVariant { c.entity->style = c.a(0).toString(); return {}; }},
    {"Entity", "Delete", Call, 0, true, [](C& c) -> QVariant { c.d->erase({c.entity->handle}); return {}; }},
    {"Entity", "Update", Call, 0, true, nothing},

    {"Space", "AddText", Call, 3, true, [](C& c) {
       Entity e;
       e.kind = EntityKind::Text;
       e.text = c.a(0).toString();
       e.points = {pointFromVariant(c.a(1))};
       e.height = c.a(2).toDouble();
       return added(c, std::move(e));
     }},
    {"Space", "AddLine", Call, 2, true, [](C& c) {
       Entity e;
       e.kind = EntityKind::Line;
       e.points = {pointFromVariant(c.a(0)), pointFromVariant(c.a(1))};
       return added(c, std::move(e));
     }},
    {"Space", "AddLightWeightPolyline", Call, 1, true, addPolyline},
    {"Space", "AddCircle", Call, 2, true, [](C& c) {
       Entity e;
       e.kind = EntityKind::Circle;
       e.points = {pointFromVariant(c.a(0))};
       e.radius = c.a(1).toDouble();
       return added(c, std::move(e));
     }},
    {"Space", "InsertBlock", Call, 2, true, insertBlock},
    {"Space", "Count", Get, 0, false, countInSpace},

    {"Layers", "Count", Get, 0, false, [](C& c) -> QVariant { return int(c.d->layers.size()); }},
    {"Layers", "Item", Call, 1, false, [](C& c) { return namedItem(c, c.d->layers, "layer"); }},
    {"Layers", "Add", Call, 1, true, [](C& c) {
       return addNamed(c, c.d->layers, "layer", [&](const QString& n) { c.d->requireLayer(n); });
     }},
    {"TextStyles", "Count", Get, 0, false, [](C& c) -> QVariant { return int(c.d->textStyles.size()); }},
    {"TextStyles", "Item", Call, 1, false, [](C& c) { return namedItem(c, c.d->textStyles, "style"); }},
    {"TextStyles", "Add", Call, 1, true, [](C& c) {
       return addNamed(c, c.d->textStyles, "style", [&](const QString& n) { c.d->textStyles.push_back({n, {}, 0}); });
     }},
    {"Groups", "Count", Get, 0, false, [](C& c) -> QVariant { return int(c.d->groups.size()); }},
    {"Groups", "Item", Call, 1, false, [](C& c) { return namedItem(c, c.d->groups, "group"); }},
    {"Groups", "Add", Call, 1, true, [](C& c) {
       return addNamed(c, c.d->groups, "group", [&](const QString& n) { c.d->addGroup(n); });
     }},

    {"Layer", "Name", Get, 0, false, [](C& c) -> QVariant { return c.layer->name; }},
    {"Layer", "Color", Get, 0, false, [](C& c) -> QVariant { return c.layer->color; }},
    {"Layer", "Color", Put, 1, true, [](C& c) -> QVariant { c.layer->color = c.a(0).toInt(); return {}; }},

    {"TextStyle", "Name", Get, 0, false, [](C& c) -> QVariant { return c.style->name; }},
    {"TextStyle", "fontFile", Get, 0, false, [](C& c) -> QVariant { return c.style->fontFile; }},
    {"TextStyle", "fontFile", Put, 1, true, setFontFile},
    {"TextStyle", "Height", Get, 0, false, [](C& c) -> QVariant { return c.style->height; }},
    {"TextStyle", "Height", Put, 1, true, [](C& c) -> QVariant { c.style->height = c.a(0).toDouble(); return {}; }},

    {"Group", "Name", Get, 0, false, [](C& c) -> QVariant { return c.name; }},
    {"Group", "Count", Get, 0, false, [](C& c) -> QVariant { return int(c.handles->size()); }},
    {"Group", "Item", Call, 1, false, handleItem},
    {"Group", "AppendItems", Call, 1, true, appendHandles},
    {"Group", "Delete", Call, 0, true, [](C& c) -> QVariant { c.d->removeGroup(c.name); return {}; }},

    {"Layout", "Name", Get, 0, false, [](C&) -> QVariant { return QString("Layout1"); }},
    {"Layout", "CanonicalMediaName", Get, 0, false, [](C& c) -> QVariant { return c.d->paper.canonicalMediaName(); }},
    {"Layout", "GetPaperSize", Call, 0, false, [](C& c) -> QVariant { return QVariantList{c.d->paper.width, c.d->paper.height}; }},

    {"PViewport", "Update", Call, 0, true, nothing},
};

const Member& findMember(const MemberCall& c, const QString& member) {
  const bool put = member.startsWith('=');
  const QStringView name = put ? QStringView(member).mid(1) : QStringView(member);
  for (const Member& m : kMembers)
    if (c.object == QLatin1String(m.object) && (m.kind == MemberKind::Put) == put &&
        name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
      return m;
  throw Error(automation::kMemberNotFound, "unknown member " + member + " of " + c.shownName);
}

}  // namespace

std::span<const Member> sessionMembers() { return kMembers; }

QVariant SessionDispatcher::invoke(const QString& object, const QString& member, const QVariantList& args) {
  MemberCall call(session_, object, args);
  call.resolve();
  const Member& m = findMember(call, member);
  if (args.size() < m.arguments) throw Error(automation::kBadArguments, "missing argument");
  if (!m.changesDrawing) return m.run(call);
  // Opening, closing or activating a document raises its own notice: it joins this one.
  const Session::NoticeGroup notices(session_);
  QVariant result = m.run(call);
  session_.notifyChanged();
  return result;
}

}  // namespace platform::cad

// Member tables of the CAD application's automation objects.
#include "platform/cad/session_dispatcher.h"

#include "common/hostpath.h"
#include "platform/cad/dxf.h"

#include <QFileInfo>
#include <QUrl>

#include <numbers>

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

[[noreturn]] void noMember(const QString& object, const QString& member) {
  throw Error(automation::kMemberNotFound, "unknown member " + member + " of " + object);
}
[[noreturn]] void fail(const QString& message) { throw Error(automation::kFailed, message); }

const QVariant& arg(const QVariantList& args, int i) {
  if (i >= args.size()) throw Error(automation::kBadArguments, "missing argument");
  return args[i];
}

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

class Call {
 public:
  Call(Session& s, const QStringList& parts, const QString& member, const QVariantList& args)
      : s_(s), parts_(parts), member_(member), args_(args) {}

  QVariant run() {
    const QString& root = parts_[0];
    if (root == "app") return application();
    if (root == "state") return state();
    if (root == "docs") return documents();
    if (root == "doc" && parts_.size() >= 2) return document();
    noMember(path(), member_);
  }

 private:
  QString path() const { return parts_.join('/'); }
  bool is(const char* name) const { return member_.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }
  bool puts(const char* name) const { return member_.startsWith('=') && member_.mid(1).compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }
  const QVariant& a(int i) const { return arg(args_, i); }

  QVariant application() {
    if (is("ActiveDocument")) {
      if (!s_.active()) fail("no active document");
      return ref(QString("doc/%1").arg(s_.active()->id));
    }
    if (puts("ActiveDocument")) {
      s_.activate(docOf(a(0)).id);
      return {};
    }
    if (is("Documents")) return ref("docs");
    if (is("GetAcadState")) return ref("state");
    if (is("Version")) return s_.version;
    if (is("Path")) return s_.programFolder;
    if (is("ZoomAll") || is("ZoomExtents")) {
      if (s_.zoomExtents) s_.zoomExtents();
      return {};
    }
    if (is("Update")) return {};
    noMember("Application", member_);
  }

  QVariant state() {
    if (is("IsQuiescent")) return !s_.quiescent || s_.quiescent();
    noMember("AcadState", member_);
  }

  QVariant documents() {
    if (is("Count")) return int(s_.documents().size());
    if (is("Item")) {
      const QVariant& key = a(0);
      if (isIndex(key)) {
        const int i = key.toInt();
        if (i < 0 || i >= int(s_.documents().size())) fail("index out of range");
        return ref(QString("doc/%1").arg(s_.documents()[i]->id));
      }
      OpenDocument* d = s_.byName(key.toString());
      if (!d) fail("no open document " + key.toString());
      return ref(QString("doc/%1").arg(d->id));
    }
    if (is("Open")) {
      const QString file = a(0).toString();
      try {
        return ref(QString("doc/%1").arg(s_.open(readDxfFile(file)).id));
      } catch (const DxfError& e) {
        fail(QString::fromUtf8(e.what()));
      }
    }
    noMember("Documents", member_);
  }

  OpenDocument& docOf(const QVariant& v) {
    const QString p = v.value<ObjectRef>().path;
    const QStringList parts = p.split('/');
    OpenDocument* d = parts.size() == 2 && parts[0] == "doc" ? s_.byId(parts[1].toInt()) : nullptr;
    if (!d) fail("not a document: " + p);
    return *d;
  }

  QVariant document() {
    doc_ = s_.byId(parts_[1].toInt());
    if (!doc_) fail("the document is closed");
    d_ = doc_->drawing.get();
    base_ = "doc/" + parts_[1];
    if (parts_.size() == 2) return documentMembers();
    const QString& kind = parts_[2];
    const QString name = parts_.size() > 3 ? dec(parts_[3]) : QString();
    if (kind == "db") return database();
    if (kind == "sets") return selectionSets();
    if (kind == "ss") return selectionSet(name);
    if (kind == "ent") return entity(name);
    if (kind == "paper" || kind == "model") return space(kind == "paper");
    if (kind == "layers") return collection(d_->layers, "layer", [&](const QString& n) { d_->requireLayer(n); });
    if (kind == "styles") return collection(d_->textStyles, "style", [&](const QString& n) { d_->textStyles.push_back({n, {}, 0}); });
    if (kind == "groups") return collection(d_->groups, "group", [&](const QString& n) { d_->addGroup(n); });
    if (kind == "layer") return layer(name);
    if (kind == "style") return textStyle(name);
    if (kind == "group") return group(name);
    if (kind == "layout") return layout();
    if (kind == "pviewport") return {};
    noMember(path(), member_);
  }

  QVariant documentMembers() {
    if (is("Name")) return doc_->name;
    if (is("FullName")) return d_->path;
    if (is("Path")) return QFileInfo(d_->path).absolutePath();
    if (is("HWND")) return doc_->hwnd;
    if (is("Saved")) return !d_->modified;
    if (is("SendCommand")) {
      if (!s_.runCommand) fail("no command line");
      s_.runCommand(*doc_, a(0).toString());
      return {};
    }
    if (is("PickfirstSelectionSet")) return ref(base_ + "/ss/*pickfirst");
    if (is("Database")) return ref(base_ + "/db");
    if (is("SelectionSets")) return ref(base_ + "/sets");
    if (is("PaperSpace")) return ref(base_ + "/paper");
    if (is("ModelSpace")) return ref(base_ + "/model");
    if (is("Layers")) return ref(base_ + "/layers");
    if (is("TextStyles")) return ref(base_ + "/styles");
    if (is("Groups")) return ref(base_ + "/groups");
    if (is("ActiveLayout")) return ref(base_ + "/layout");
    if (is("ActivePViewport")) return ref(base_ + "/pviewport");
    if (is("ActiveLayer")) return ref(base_ + "/layer/" + enc(d_->activeLayer));
    if (puts("ActiveLayer")) return setActive(d_->activeLayer, "layer");
    if (is("ActiveTextStyle")) return ref(base_ + "/style/" + enc(d_->activeTextStyle));
    if (puts("ActiveTextStyle")) return setActive(d_->activeTextStyle, "style");
    if (is("ActiveSpace")) return d_->paperSpaceActive ? 0 : 1;
    if (puts("ActiveSpace")) {
      d_->paperSpaceActive = a(0).toInt() == 0;
      return {};
    }
    if (is("Regen")) return {};
    if (is("Save")) return save(d_->path);
    if (is("SaveAs")) return save(a(0).toString());
    if (is("Close")) {
      s_.close(doc_->id);
      return {};
    }
    noMember("Document", member_);
  }

  QVariant setActive(QString& target, const QString& kind) {
    const QStringList p = a(0).value<ObjectRef>().path.split('/');
    if (p.size() != 4 || p[2] != kind) fail("not a " + kind);
    target = dec(p[3]);
    return {};
  }

  QVariant save(const QString& file) {
    if (file.isEmpty()) fail("the drawing has no file name");
    try {
      writeDxfFile(*d_, file);
    } catch (const DxfError& e) {
      fail(QString::fromUtf8(e.what()));
    }
    d_->path = file;
    d_->modified = false;
    return {};
  }

  QVariant database() {
    if (is("HandleToObject")) {
      const QString h = a(0).toString();
      if (!d_->find(h)) fail("invalid handle " + h);
      return ref(base_ + "/ent/" + h.toUpper());
    }
    if (is("ModelSpace")) return ref(base_ + "/model");
    if (is("PaperSpace")) return ref(base_ + "/paper");
    noMember("Database", member_);
  }

  QVariant selectionSets() {
    if (is("Count")) return int(d_->selectionSets.size());
    if (is("Item")) return ref(base_ + "/ss/" + enc(itemName(d_->selectionSets, a(0))));
    if (is("Add")) {
      const QString name = a(0).toString();
      if (findByName(d_->selectionSets, name)) fail("duplicate selection set " + name);
      d_->addSelectionSet(name);
      return ref(base_ + "/ss/" + enc(name));
    }
    noMember("SelectionSets", member_);
  }

  QStringList& setHandles(const QString& name) {
    if (name == "*pickfirst") return d_->pickfirst;
    NamedSet* set = findByName(d_->selectionSets, name);
    if (!set) fail("the selection set was deleted");
    return set->handles;
  }

  QStringList handlesOf(const QVariant& list) {
    QStringList handles;
    for (const auto& item : list.toList()) {
      const QStringList p = item.value<ObjectRef>().path.split('/');
      if (p.size() != 4 || p[2] != "ent" || p[1] != parts_[1]) fail("not an object of this drawing");
      if (!d_->find(p[3])) fail("the object was erased");
      handles << p[3];
    }
    return handles;
  }

  QVariant selectionSet(const QString& name) {
    QStringList& handles = setHandles(name);
    if (is("Name")) return name;
    if (is("Count")) return int(handles.size());
    if (is("Item")) {
      const int i = a(0).toInt();
      if (i < 0 || i >= handles.size()) fail("index out of range");
      return ref(base_ + "/ent/" + handles[i]);
    }
    if (is("AddItems")) {
      for (const auto& h : handlesOf(a(0)))
        if (!handles.contains(h)) handles << h;
      return {};
    }
    if (is("Clear")) {
      handles.clear();
      return {};
    }
    if (is("Erase")) {
      const QStringList gone = handles;
      d_->erase(gone);
      return {};
    }
    if (is("Delete")) {
      if (name == "*pickfirst") fail("the pick-first set cannot be deleted");
      d_->removeSelectionSet(name);
      return {};
    }
    if (is("Select")) return select(handles);
    noMember("SelectionSet", member_);
  }

  // Select(mode, point1, point2, filter codes, filter values): mode 5 (all) with the filter
  // codes 0 (object name), 8 (layer) and 67 (1 paper space, 0 model space).
  QVariant select(QStringList& handles) {
    if (a(0).toInt() != 5) fail("only selection mode 5 (all) is served");
    const QVariantList codes = args_.value(3).toList(), values = args_.value(4).toList();
    for (const auto& e : d_->entities()) {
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
      if (keep && !handles.contains(e->handle)) handles << e->handle;
    }
    return {};
  }

  Entity& entityOf(const QString& handle) {
    Entity* e = d_->find(handle);
    if (!e) fail("the object was erased");
    return *e;
  }

  QVariant entity(const QString& handle) {
    Entity& e = entityOf(handle);
    if (is("Handle")) return e.handle;
    if (is("ObjectName")) return objectName(e.kind);
    if (is("Layer")) return e.layer;
    if (puts("Layer")) {
      e.layer = d_->requireLayer(a(0).toString()).name;
      return {};
    }
    if (is("GetBoundingBox")) {
      const Box b = d_->boundingBox(e);
      if (b.empty()) fail("the object has no extent");
      return QVariantList{pointToVariant(b.min), pointToVariant(b.max)};
    }
    if (is("Move")) {
      e.moveBy(pointFromVariant(a(1)) - pointFromVariant(a(0)));
      d_->modified = true;
      return {};
    }
    if (is("Rotation")) return e.rotation;
    if (puts("Rotation")) {
      e.rotation = a(0).toDouble();
      return {};
    }
    if (is("TextString")) return e.text;
    if (puts("TextString")) {
      e.text = a(0).toString();
      return {};
    }
    if (is("Height")) return e.height;
    if (puts("Height")) {
      e.height = a(0).toDouble();
      return {};
    }
    if (is("InsertionPoint")) return e.points.empty() ? QVariant() : pointToVariant(e.points.front());
    if (puts("InsertionPoint")) {
      if (e.points.empty()) fail("the object has no insertion point");
      e.moveBy(pointFromVariant(a(0)) - e.points.front());
      return {};
    }
    if (is("ConstantWidth")) return e.width;
    if (puts("ConstantWidth")) {
      e.width = a(0).toDouble();
      return {};
    }
    if (is("StyleName")) return e.style;
    if (puts("StyleName")) {
      e.style = a(0).toString();
      return {};
    }
    if (is("Delete")) {
      d_->erase({handle});
      return {};
    }
    if (is("Update")) return {};
    noMember(objectName(e.kind), member_);
  }

  QVariant added(Entity e, bool paper) {
    e.paperSpace = paper;
    e.layer = d_->activeLayer;
    if (e.kind == EntityKind::Text) e.style = d_->activeTextStyle;
    return ref(base_ + "/ent/" + d_->add(std::move(e)).handle);
  }

  QVariant space(bool paper) {
    Entity e;
    if (is("AddText")) {
      e.kind = EntityKind::Text;
      e.text = a(0).toString();
      e.points = {pointFromVariant(a(1))};
      e.height = a(2).toDouble();
      return added(std::move(e), paper);
    }
    if (is("AddLine")) {
      e.kind = EntityKind::Line;
      e.points = {pointFromVariant(a(0)), pointFromVariant(a(1))};
      return added(std::move(e), paper);
    }
    if (is("AddLightWeightPolyline")) {
      e.kind = EntityKind::Polyline;
      const QVariantList xy = a(0).toList();
      for (int i = 0; i + 1 < xy.size(); i += 2) e.points.push_back({xy[i].toDouble(), xy[i + 1].toDouble(), 0});
      if (e.points.size() < 2) fail("a polyline needs two vertices");
      return added(std::move(e), paper);
    }
    if (is("AddCircle")) {
      e.kind = EntityKind::Circle;
      e.points = {pointFromVariant(a(0))};
      e.radius = a(1).toDouble();
      return added(std::move(e), paper);
    }
    if (is("InsertBlock")) {
      e.kind = EntityKind::Insert;
      e.points = {pointFromVariant(a(0))};
      e.block = defineBlock(a(1).toString());
      e.scale = args_.value(2, 1.0).toDouble();
      e.rotation = args_.value(5, 0.0).toDouble();
      return added(std::move(e), paper);
    }
    if (is("Count")) return int(std::count_if(d_->entities().begin(), d_->entities().end(), [&](const auto& x) { return x->paperSpace == paper; }));
    noMember(paper ? "PaperSpace" : "ModelSpace", member_);
  }

  // A block name, or a drawing file (DXF content, whatever its extension) whose entities become
  // a block named after the file.
  QString defineBlock(const QString& nameOrFile) {
    const QFileInfo file(common::hostpath::resolveCaseInsensitive(common::hostpath::toNative(nameOrFile)));
    const bool isFile = nameOrFile.contains('/') || nameOrFile.contains('\\') || file.suffix().size() == 3;
    if (!isFile) {
      if (!findByName(d_->blocks, nameOrFile)) fail("unknown block " + nameOrFile);
      return nameOrFile;
    }
    const QString name = file.completeBaseName();
    if (findByName(d_->blocks, name)) return name;
    try {
      auto source = readDxfFile(file.filePath());
      BlockDef def{name, {}};
      for (const auto& child : source->entities()) def.entities.push_back(*child);
      d_->blocks.push_back(std::move(def));
    } catch (const DxfError& e) {
      fail(QString::fromUtf8(e.what()));
    }
    return name;
  }

  template <class T, class Add>
  QVariant collection(std::vector<T>& items, const QString& kind, Add add) {
    if (is("Count")) return int(items.size());
    if (is("Item")) return ref(base_ + "/" + kind + "/" + enc(itemName(items, a(0))));
    if (is("Add")) {
      const QString name = a(0).toString();
      if (name.isEmpty()) fail("a name is needed");
      if (!findByName(items, name)) add(name);
      return ref(base_ + "/" + kind + "/" + enc(findByName(items, name)->name));
    }
    noMember(path(), member_);
  }

  QVariant layer(const QString& name) {
    Layer* l = findByName(d_->layers, name);
    if (!l) fail("the layer was deleted");
    if (is("Name")) return l->name;
    if (is("Color")) return l->color;
    if (puts("Color")) {
      l->color = a(0).toInt();
      return {};
    }
    noMember("Layer", member_);
  }

  QVariant textStyle(const QString& name) {
    TextStyle* st = findByName(d_->textStyles, name);
    if (!st) fail("the text style was deleted");
    if (is("Name")) return st->name;
    if (is("fontFile")) return st->fontFile;
    if (puts("fontFile")) {
      const QString font = a(0).toString();
      // AutoCAD refuses a font file it cannot find (names compare ignoring case, as on Windows);
      // bare names are looked up by AutoCAD itself.
      if ((font.contains('/') || font.contains('\\')) &&
          !QFileInfo::exists(common::hostpath::resolveCaseInsensitive(common::hostpath::toNative(font))))
        fail("font file not found: " + font);
      st->fontFile = font;
      return {};
    }
    if (is("Height")) return st->height;
    if (puts("Height")) {
      st->height = a(0).toDouble();
      return {};
    }
    noMember("TextStyle", member_);
  }

  QVariant group(const QString& name) {
    NamedSet* g = findByName(d_->groups, name);
    if (!g) fail("the group was deleted");
    if (is("Name")) return g->name;
    if (is("Count")) return int(g->handles.size());
    if (is("Item")) {
      const int i = a(0).toInt();
      if (i < 0 || i >= g->handles.size()) fail("index out of range");
      return ref(base_ + "/ent/" + g->handles[i]);
    }
    if (is("AppendItems")) {
      for (const auto& h : handlesOf(a(0)))
        if (!g->handles.contains(h)) g->handles << h;
      return {};
    }
    if (is("Delete")) {
      d_->removeGroup(name);
      return {};
    }
    noMember("Group", member_);
  }

  QVariant layout() {
    if (is("Name")) return QString("Layout1");
    if (is("CanonicalMediaName")) return d_->paper.canonicalMediaName();
    if (is("GetPaperSize")) return QVariantList{d_->paper.width, d_->paper.height};
    noMember("Layout", member_);
  }

  Session& s_;
  QStringList parts_;
  QString member_;
  QVariantList args_;
  OpenDocument* doc_ = nullptr;
  Drawing* d_ = nullptr;
  QString base_;
};

}  // namespace

// Members after which the drawings may look different (puts are all of them too).
static bool changesDrawings(const QString& member) {
  static const char* const kVerbs[] = {"SendCommand", "Add", "Insert", "Delete", "Erase", "Move", "AppendItems", "AddItems",
                                       "Clear", "Select", "Close", "Open", "Update", "Regen", "ZoomAll", "ZoomExtents"};
  if (member.startsWith('=')) return true;
  for (const char* verb : kVerbs)
    if (member.startsWith(QLatin1String(verb), Qt::CaseInsensitive)) return true;
  return false;
}

QVariant SessionDispatcher::invoke(const QString& object, const QString& member, const QVariantList& args) {
  const QStringList parts = object.split('/');
  QVariant result = Call(session_, parts, member, args).run();
  if (changesDrawings(member)) session_.notifyChanged();
  return result;
}

}  // namespace platform::cad

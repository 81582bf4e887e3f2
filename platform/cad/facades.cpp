// The typed CAD automation objects: each member is one generic call.
#include "platform/cad/facades.h"

#include "platform/cad/session_dispatcher.h"

namespace platform::cad::api {
namespace {

QVariantList refs(const std::vector<Entity>& entities) {
  QVariantList list;
  for (const auto& e : entities) list << automation::toVariant({e.object().path()});
  return list;
}

}  // namespace

QString Entity::handle() const { return o_.get("Handle").toString(); }
QString Entity::objectName() const { return o_.get("ObjectName").toString(); }
QString Entity::layer() const { return o_.get("Layer").toString(); }
void Entity::setLayer(const QString& name) const { o_.put("Layer", name); }
Box Entity::boundingBox() const {
  const QVariantList corners = o_.call("GetBoundingBox").toList();
  Box b;
  if (corners.size() == 2) {
    b.add(pointFromVariant(corners[0]));
    b.add(pointFromVariant(corners[1]));
  }
  return b;
}
void Entity::move(const Point& from, const Point& to) const { o_.call("Move", {pointToVariant(from), pointToVariant(to)}); }
void Entity::setRotation(double radians) const { o_.put("Rotation", radians); }
void Entity::setConstantWidth(double width) const { o_.put("ConstantWidth", width); }
void Entity::erase() const { o_.call("Delete"); }

QString SelectionSet::name() const { return o_.get("Name").toString(); }
int SelectionSet::count() const { return o_.get("Count").toInt(); }
Entity SelectionSet::item(int index) const { return Entity(o_.object("Item", {index})); }
void SelectionSet::addItems(const std::vector<Entity>& entities) const { o_.call("AddItems", QVariantList{QVariant(refs(entities))}); }
void SelectionSet::clear() const { o_.call("Clear"); }
void SelectionSet::erase() const { o_.call("Erase"); }
void SelectionSet::remove() const { o_.call("Delete"); }
void SelectionSet::selectAll(const QVariantList& codes, const QVariantList& values) const {
  o_.call("Select", {5, QVariant(), QVariant(), codes, values});
}

Entity Space::addText(const QString& text, const Point& at, double height) const {
  return Entity(o_.object("AddText", {text, pointToVariant(at), height}));
}
Entity Space::addLine(const Point& from, const Point& to) const {
  return Entity(o_.object("AddLine", {pointToVariant(from), pointToVariant(to)}));
}
Entity Space::addLightWeightPolyline(const std::vector<Point>& vertices) const {
  QVariantList xy;
  for (const auto& p : vertices) xy << p.x << p.y;
  return Entity(o_.object("AddLightWeightPolyline", QVariantList{QVariant(xy)}));
}
Entity Space::addCircle(const Point& centre, double radius) const {
  return Entity(o_.object("AddCircle", {pointToVariant(centre), radius}));
}
Entity Space::insertBlock(const Point& at, const QString& nameOrFile, double scale, double rotation) const {
  return Entity(o_.object("InsertBlock", {pointToVariant(at), nameOrFile, scale, scale, scale, rotation}));
}

QString Named::name() const { return o_.get("Name").toString(); }
QString TextStyle::fontFile() const { return o_.get("fontFile").toString(); }
void TextStyle::setFontFile(const QString& file) const { o_.put("fontFile", file); }
void TextStyle::setHeight(double height) const { o_.put("Height", height); }
void Group::appendItems(const std::vector<Entity>& entities) const { o_.call("AppendItems", QVariantList{QVariant(refs(entities))}); }
void Group::remove() const { o_.call("Delete"); }

QString Document::name() const { return o_.get("Name").toString(); }
QString Document::fullName() const { return o_.get("FullName").toString(); }
qint64 Document::hwnd() const { return o_.get("HWND").toLongLong(); }
void Document::sendCommand(const QString& text) const { o_.call("SendCommand", {text}); }
SelectionSet Document::pickfirstSelectionSet() const { return SelectionSet(o_.object("PickfirstSelectionSet")); }
Entity Document::handleToObject(const QString& handle) const {
  return Entity(o_.object("Database").object("HandleToObject", {handle}));
}
Collection<SelectionSet> Document::selectionSets() const { return Collection<SelectionSet>(o_.object("SelectionSets")); }
Collection<Named> Document::layers() const { return Collection<Named>(o_.object("Layers")); }
Collection<TextStyle> Document::textStyles() const { return Collection<TextStyle>(o_.object("TextStyles")); }
Collection<Group> Document::groups() const { return Collection<Group>(o_.object("Groups")); }
Space Document::paperSpace() const { return Space(o_.object("PaperSpace")); }
Space Document::modelSpace() const { return Space(o_.object("ModelSpace")); }
Named Document::activeLayer() const { return Named(o_.object("ActiveLayer")); }
void Document::setActiveLayer(const Named& layer) const { o_.put("ActiveLayer", automation::toVariant({layer.object().path()})); }
TextStyle Document::activeTextStyle() const { return TextStyle(o_.object("ActiveTextStyle")); }
void Document::setActiveTextStyle(const TextStyle& style) const {
  o_.put("ActiveTextStyle", automation::toVariant({style.object().path()}));
}
void Document::setActiveSpace(int space) const { o_.put("ActiveSpace", space); }
QString Document::canonicalMediaName() const { return o_.object("ActiveLayout").get("CanonicalMediaName").toString(); }
void Document::updateActiveViewport() const { o_.object("ActivePViewport").call("Update"); }
void Document::save() const { o_.call("Save"); }
void Document::saveAs(const QString& file) const { o_.call("SaveAs", {file}); }

int Documents::count() const { return o_.get("Count").toInt(); }
Document Documents::item(int index) const { return Document(o_.object("Item", {index})); }
Document Documents::item(const QString& name) const { return Document(o_.object("Item", {name})); }

Document Application::activeDocument() const { return Document(o_.object("ActiveDocument")); }
void Application::setActiveDocument(const Document& d) const {
  o_.put("ActiveDocument", automation::toVariant({d.object().path()}));
}
Documents Application::documents() const { return Documents(o_.object("Documents")); }
bool Application::isQuiescent() const { return o_.object("GetAcadState").get("IsQuiescent").toBool(); }
QString Application::version() const { return o_.get("Version").toString(); }
QString Application::path() const { return o_.get("Path").toString(); }
void Application::zoomAll() const { o_.call("ZoomAll"); }

Application Application::attach(const QString& progId) { return Application(automation::getActiveObject(progId)); }
Application Application::inProcess(Session& session) {
  return Application(automation::Object(std::make_shared<SessionDispatcher>(session), "app"));
}

}  // namespace platform::cad::api

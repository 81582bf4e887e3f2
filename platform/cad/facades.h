// Typed CAD automation objects as callers use them (api::Application, api::Document, ...):
// thin wrappers over automation::Object, so the same code drives a remote cadhost or the
// in-process session model. Every call may throw automation::Error.
#pragma once

#include "platform/automation/automation.h"
#include "platform/cad/geometry.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform::cad {
class Session;
}

// The automation objects live in their own namespace: the model has types of the same names.
namespace platform::cad::api {

class Wrapper {
 public:
  Wrapper() = default;
  explicit Wrapper(automation::Object object) : o_(std::move(object)) {}
  bool isNull() const { return o_.isNull(); }
  const automation::Object& object() const { return o_; }

 protected:
  automation::Object o_;
};

class Entity : public Wrapper {
 public:
  using Wrapper::Wrapper;
  QString handle() const;
  QString objectName() const;
  QString layer() const;
  void setLayer(const QString& name) const;
  Box boundingBox() const;
  void move(const Point& from, const Point& to) const;
  void setRotation(double radians) const;
  void setConstantWidth(double width) const;
  void erase() const;
};

class SelectionSet : public Wrapper {
 public:
  using Wrapper::Wrapper;
  QString name() const;
  int count() const;
  Entity item(int index) const;
  void addItems(const std::vector<Entity>& entities) const;
  void clear() const;
  void erase() const;
  void remove() const;  // Delete
  // Select(all) with filter group codes and values.
  void selectAll(const QVariantList& codes, const QVariantList& values) const;
};

class Space : public Wrapper {  // paper or model space
 public:
  using Wrapper::Wrapper;
  Entity addText(const QString& text, const Point& at, double height) const;
  Entity addLine(const Point& from, const Point& to) const;
  Entity addLightWeightPolyline(const std::vector<Point>& vertices) const;
  Entity addCircle(const Point& centre, double radius) const;
  Entity insertBlock(const Point& at, const QString& nameOrFile, double scale = 1, double rotation = 0) const;
};

class Named : public Wrapper {  // layer, text style, group
 public:
  using Wrapper::Wrapper;
  QString name() const;
};

class TextStyle : public Named {
 public:
  using Named::Named;
  QString fontFile() const;
  void setFontFile(const QString& file) const;
  void setHeight(double height) const;
};

class Group : public Named {
 public:
  using Named::Named;
  void appendItems(const std::vector<Entity>& entities) const;
  void remove() const;  // Delete
};

// Layers, TextStyles, Groups, SelectionSets: Count, Item(index or name), Add(name).
template <class T>
class Collection : public Wrapper {
 public:
  using Wrapper::Wrapper;
  int count() const { return o_.get("Count").toInt(); }
  T item(const QVariant& indexOrName) const { return T(o_.object("Item", {indexOrName})); }
  T add(const QString& name) const { return T(o_.object("Add", {name})); }
  // The item of that name, or a null object (no error) when there is none.
  T find(const QString& name) const {
    const int n = count();
    for (int i = 0; i < n; ++i) {
      T t = item(i);
      if (t.name().compare(name, Qt::CaseInsensitive) == 0) return t;
    }
    return T();
  }
};

class Document : public Wrapper {
 public:
  using Wrapper::Wrapper;
  QString name() const;
  QString fullName() const;
  qint64 hwnd() const;
  void sendCommand(const QString& text) const;
  SelectionSet pickfirstSelectionSet() const;
  Entity handleToObject(const QString& handle) const;  // through Database
  Collection<SelectionSet> selectionSets() const;
  Collection<Named> layers() const;
  Collection<TextStyle> textStyles() const;
  Collection<Group> groups() const;
  Space paperSpace() const;
  Space modelSpace() const;
  Named activeLayer() const;
  void setActiveLayer(const Named& layer) const;
  TextStyle activeTextStyle() const;
  void setActiveTextStyle(const TextStyle& style) const;
  void setActiveSpace(int space) const;  // 0 paper, 1 model
  QString canonicalMediaName() const;    // of the active layout
  void updateActiveViewport() const;
  void save() const;
  void saveAs(const QString& file) const;
};

class Documents : public Wrapper {
 public:
  using Wrapper::Wrapper;
  int count() const;
  Document item(int index) const;
  Document item(const QString& name) const;
};

class Application : public Wrapper {
 public:
  using Wrapper::Wrapper;
  Document activeDocument() const;
  void setActiveDocument(const Document& document) const;
  Documents documents() const;
  bool isQuiescent() const;  // GetAcadState().IsQuiescent
  QString version() const;
  QString path() const;
  void zoomAll() const;

  // The running AutoCAD of that programmatic id (automation::Error kNotRunning when none).
  static Application attach(const QString& progId);
  // The in-process application over a session model (tests, and the host program itself).
  static Application inProcess(Session& session);
};

}  // namespace platform::cad::api

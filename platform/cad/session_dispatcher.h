// The automation members of the CAD application, served straight from the session model: the
// one implementation behind both the in-process objects (unit tests) and the cadhost server.
//
// Object paths: "app", "state", "docs", "doc/<id>" and below it "db", "sets", "ss/<name>"
// ("ss/*pickfirst" for the pick-first set), "ent/<handle>", "paper", "model", "layers",
// "layer/<name>", "styles", "style/<name>", "groups", "group/<name>", "layout", "pviewport".
// Names in paths are percent-encoded.
#pragma once

#include "platform/automation/automation.h"
#include "platform/cad/session.h"

namespace platform::cad {

class SessionDispatcher : public automation::Dispatcher {
 public:
  explicit SessionDispatcher(Session& session) : session_(session) {}
  QVariant invoke(const QString& object, const QString& member, const QVariantList& args) override;

 private:
  Session& session_;
};

// Points travel as lists of two or three numbers; boxes as a list of two points.
QVariant pointToVariant(const Point& p);
Point pointFromVariant(const QVariant& v);

}  // namespace platform::cad

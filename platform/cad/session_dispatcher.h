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

#include <span>

namespace platform::cad {

class SessionDispatcher : public automation::Dispatcher {
 public:
  explicit SessionDispatcher(Session& session) : session_(session) {}
  // Runs the member of the object the path names; after a member that changes the drawings the
  // session raises one change notice (also when it failed half-way through).
  QVariant invoke(const QString& object, const QString& member, const QVariantList& args) override;

 private:
  Session& session_;
};

enum class MemberKind { Get, Put, Call };

struct MemberCall;  // the object a path names, resolved, and the call's arguments

// One automation member of one object: the table every call is served from.
struct Member {
  const char* object;   // the object's automation name: "Application", "Document", "Entity", ...
  const char* name;     // compared ignoring case
  MemberKind kind;      // a put is asked for as "=Name"
  int arguments;        // the fewest arguments the member takes
  bool changesDrawing;  // whether the drawings may look different after it
  QVariant (*run)(MemberCall&);
};
std::span<const Member> sessionMembers();

// Points travel as lists of two or three numbers; boxes as a list of two points.
QVariant pointToVariant(const Point& p);
Point pointFromVariant(const QVariant& v);

}  // namespace platform::cad

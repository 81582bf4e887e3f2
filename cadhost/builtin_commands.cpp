// AutoCAD's and the host product's commands used by the suite's programs.
#include "cadhost/builtin_commands.h"

#include "platform/cad/dxf.h"

namespace cadhost {
namespace {

using platform::cad::Entity;
using platform::cad::EntityKind;
using platform::cad::findByName;

// Object selection as typed: "_G <group>", "_P" (previous), "_ALL", or handles; an empty input
// ends it.
QStringList selectObjects(CommandRun& run) {
  QStringList handles;
  Drawing& d = run.drawing();
  while (auto in = run.next()) {
    if (in->empty()) break;
    const QString word = commandName(in->text);
    if (word == "G" || word == "GROUP") {
      const QString name = run.text("group name");
      const auto* g = findByName(d.groups, name);
      if (!g) throw CommandError("\"" + name + "\" is not a group name.");
      handles << g->handles;
    } else if (word == "P" || word == "PREVIOUS") {
      handles << d.previous;
    } else if (word == "ALL") {
      for (const auto& e : d.entities())
        if (e->paperSpace == d.paperSpaceActive) handles << e->handle;
    } else if (d.find(in->text)) {
      handles << in->text.toUpper();
    } else {
      throw CommandError("*Invalid selection*");
    }
  }
  handles.removeDuplicates();
  d.previous = handles;
  return handles;
}

}  // namespace

void installAutoCadCommands(CommandLine& line) {
  line.define("SELECT", [](CommandRun& run) {
    Drawing& d = run.drawing();
    if (!d.pickfirst.isEmpty()) {
      d.previous = d.pickfirst;
      d.pickfirst.clear();
      return;
    }
    selectObjects(run);
  });

  line.define("RECTANG", [](CommandRun& run) {
    run.point("Specify first corner point:", [](CommandRun& run, const Point& a) {
      run.point("Specify other corner point:", [a](CommandRun& run, const Point& b) {
        Drawing& d = run.drawing();
        Entity e;
        e.kind = EntityKind::Polyline;
        e.closed = true;
        e.paperSpace = d.paperSpaceActive;
        e.layer = d.activeLayer;
        e.points = {{a.x, a.y, 0}, {b.x, a.y, 0}, {b.x, b.y, 0}, {a.x, b.y, 0}};
        d.add(std::move(e));
      });
    });
  });

  line.define("MOVE", [](CommandRun& run) {
    const QStringList handles = selectObjects(run);
    run.point("Specify base point:", [handles](CommandRun& run, const Point& base) {
      run.point("Specify second point:", [handles, base](CommandRun& run, const Point& to) {
        Drawing& d = run.drawing();
        for (const auto& h : handles)
          if (Entity* e = d.find(h)) e->moveBy(to - base);
        d.modified = true;
      });
    });
  });

  line.define("QSAVE", [](CommandRun& run) {
    Drawing& d = run.drawing();
    if (d.path.isEmpty()) throw CommandError("The drawing has no file name.");
    try {
      platform::cad::writeDxfFile(d, d.path);
      d.modified = false;
    } catch (const platform::cad::DxfError& e) {
      throw CommandError(QString::fromUtf8(e.what()));
    }
  });

  // The view is the host window's business; these only take their inputs.
  line.define("ZOOM", [](CommandRun& run) { run.next(); });
  line.define("REGEN", [](CommandRun&) {});
}

void installHostCommands(CommandLine& line) {
  line.define("MrvM4CommUnmarkObjects", [](CommandRun& run) { run.drawing().highlighted.clear(); });
  line.define("MrvM4CommMarkSelAdd", [](CommandRun& run) {
    Drawing& d = run.drawing();
    const QString option = commandName(run.text("selection"));
    if (option != "G") throw CommandError("Expected _G and a selection set name.");
    const QString name = run.text("selection set name");
    const auto* set = findByName(d.selectionSets, name);
    if (!set) set = findByName(d.groups, name);
    if (!set) throw CommandError("No selection set " + name);
    for (const auto& h : set->handles)
      if (!d.highlighted.contains(h)) d.highlighted << h;
  });
}

}  // namespace cadhost

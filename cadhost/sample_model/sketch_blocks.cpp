// The sketch blocks drawn as outlines of their sections.
#include "cadhost/sample_model/sketch_blocks.h"

#include <QHash>

#include <vector>

namespace cadhost::samples {
namespace {

using platform::cad::Entity;
using platform::cad::EntityKind;
using platform::cad::Point;

using Path = std::vector<Point>;

struct Sketch {
  std::vector<Path> paths;
  std::vector<std::pair<Point, double>> circles;
};

Path rect(double x, double y, double w, double h) { return {{x, y, 0}, {x + w, y, 0}, {x + w, y + h, 0}, {x, y + h, 0}, {x, y, 0}}; }
Path moved(Path p, double dx) {
  for (Point& q : p) q.x += dx;
  return p;
}

const Path kI{{0, 3, 0}, {6, 3, 0}, {3, 3, 0}, {3, -3, 0}, {0, -3, 0}, {6, -3, 0}};
const Path kChannel{{6, 3, 0}, {0, 3, 0}, {0, -3, 0}, {6, -3, 0}};
const Path kAngle{{0, 3, 0}, {0, -3, 0}, {6, -3, 0}};
const Path kUnequalAngle{{0, 3, 0}, {0, -3, 0}, {4, -3, 0}};
const Path kTee{{0, 3, 0}, {6, 3, 0}, {3, 3, 0}, {3, -3, 0}};
const Path kLippedChannel{{6, 2, 0}, {6, 3, 0}, {0, 3, 0}, {0, -3, 0}, {6, -3, 0}, {6, -2, 0}};

const QHash<QString, Sketch>& sketches() {
  static const QHash<QString, Sketch> all = {
      {"Dvutavr", {{kI}, {}}},
      {"SvDvutavr", {{kI, rect(0, 2.4, 6, 0.6), rect(0, -3, 6, 0.6)}, {}}},
      {"Shveller", {{kChannel}, {}}},
      {"Shvellerz", {{kChannel, {{7, 3, 0}, {13, 3, 0}, {13, -3, 0}, {7, -3, 0}}}, {}}},
      {"RPugolok", {{kAngle}, {}}},
      {"RPugolok1", {{kAngle, {{1, 3, 0}, {1, -2, 0}, {6, -2, 0}}}, {}}},
      {"NRPugolok", {{kUnequalAngle}, {}}},
      {"NRPugolok1", {{kUnequalAngle, {{1, 3, 0}, {1, -2, 0}, {4, -2, 0}}}, {}}},
      {"Dvugolok2", {{{{3, 3, 0}, {3, -3, 0}, {0, -3, 0}}, {{4, 3, 0}, {4, -3, 0}, {7, -3, 0}}}, {}}},
      {"Pipe", {{}, {{{3, 0, 0}, 3}, {{3, 0, 0}, 2.4}}}},
      {"Flat", {{rect(0, -0.75, 6, 1.5)}, {}}},
      {"Square", {{rect(0, -3, 6, 6), rect(0.6, -2.4, 4.8, 4.8)}, {}}},
      {"Rect", {{rect(0, -2.5, 8, 5), rect(0.6, -1.9, 6.8, 3.8)}, {}}},
      {"Tavr", {{kTee}, {}}},
      {"Zzz", {{{{0, -2, 0}, {2, -2, 0}, {3, 2, 0}, {5, 2, 0}, {6, -2, 0}, {8, -2, 0}}}, {}}},
      {"Cc", {{kLippedChannel}, {}}},
      {"C_c", {{kLippedChannel, moved(kLippedChannel, 7)}, {}}},
      {"Slogn", {{kI, rect(-1, 3, 8, 0.8)}, {}}},
  };
  return all;
}

}  // namespace

const QStringList& sketchKinds() {
  static const QStringList kinds{"Shveller", "SvDvutavr", "Dvutavr", "NRPugolok1", "RPugolok1", "Pipe",
                                 "Flat",     "Square",    "Rect",    "Zzz",        "Cc",        "C_c",
                                 "Tavr",     "Shvellerz", "Slogn",   "Dvugolok2",  "NRPugolok", "RPugolok"};
  return kinds;
}

std::unique_ptr<platform::cad::Drawing> buildSketchBlock(const QString& kind) {
  const auto found = sketches().constFind(kind);
  if (found == sketches().constEnd()) return nullptr;
  auto d = std::make_unique<platform::cad::Drawing>();
  const auto add = [&](Entity e) { d->add(std::move(e)); };
  for (const Path& p : found->paths) {
    Entity e;
    e.kind = EntityKind::Polyline;
    e.points = p;
    add(std::move(e));
  }
  for (const auto& [centre, radius] : found->circles) {
    Entity e;
    e.kind = EntityKind::Circle;
    e.points = {centre};
    e.radius = radius;
    add(std::move(e));
  }
  Entity axis;  // the member beside its section
  axis.kind = EntityKind::Line;
  axis.points = {{15, 0, 0}, {24, 0, 0}};
  add(std::move(axis));
  d->modified = false;
  return d;
}

}  // namespace cadhost::samples

// Points and boxes in drawing units, as the drawing model and its callers exchange them.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::cad {

struct Point {
  double x = 0, y = 0, z = 0;
  friend bool operator==(const Point&, const Point&) = default;
  Point operator+(const Point& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Point operator-(const Point& o) const { return {x - o.x, y - o.y, z - o.z}; }
};

// An axis-aligned box; empty until the first point is added.
struct Box {
  Point min{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 0};
  Point max{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest(), 0};

  bool empty() const { return min.x > max.x; }
  void add(const Point& p) {
    min.x = std::min(min.x, p.x); min.y = std::min(min.y, p.y);
    max.x = std::max(max.x, p.x); max.y = std::max(max.y, p.y);
  }
  void add(const Box& b) {
    if (!b.empty()) { add(b.min); add(b.max); }
  }
  double width() const { return empty() ? 0 : max.x - min.x; }
  double height() const { return empty() ? 0 : max.y - min.y; }
};

// p rotated by angle (radians) around centre.
inline Point rotated(const Point& p, const Point& centre, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double dx = p.x - centre.x, dy = p.y - centre.y;
  return {centre.x + dx * c - dy * s, centre.y + dx * s + dy * c, p.z};
}

}  // namespace platform::cad

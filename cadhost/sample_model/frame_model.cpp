// Building the sample frame model as host steel objects.
#include "cadhost/sample_model/frame_model.h"

#include "cadhost/steel_object.h"

#include <QSet>

#include <cmath>

namespace cadhost::samples {
namespace {

using platform::cad::Drawing;
using platform::cad::Entity;
using platform::cad::EntityKind;
using platform::cad::Point;

// Puts the parts, welds and bolts of one assembly into the drawing; the first part added is
// the main part.
class AssemblyWriter {
 public:
  // mirrored: placed with x running the other way (the right half of a frame); the part's
  // place in the assembly (refx, refy, refz) stays that of the unmirrored assembly.
  AssemblyWriter(Drawing& d, const QString& prefix, const QString& mpn, const Point& origin, bool mirrored = false)
      : d_(d), prefix_(prefix), mpn_(mpn), origin_(origin), mirror_(mirrored ? -1 : 1) {}

  // The coating of every part added from here on ("П_01" ... "П_20"; empty: none).
  void setCover(const QString& cover) { cover_ = cover; }

  // A member along its axis from a to b (local coordinates).
  void member(SteelObject s, const Point& a, const Point& b) {
    Entity e;
    e.kind = EntityKind::Line;
    e.layer = "KS_Members";
    e.points = {world(a), world(b)};
    s.axisLength = std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
    add(std::move(s), std::move(e), a);
  }
  // A plate of width × length lying at the local point p.
  void plate(SteelObject s, const Point& p) {
    Entity e;
    e.kind = EntityKind::Polyline;
    e.closed = true;
    e.layer = "KS_Plates";
    const Point o = world(p);
    const double w = mirror_ * s.width;
    e.points = {o, {o.x + w, o.y, o.z}, {o.x + w, o.y + s.length, o.z}, {o.x, o.y + s.length, o.z}};
    if (s.kind == "plate") s.area = s.width * s.length;
    add(std::move(s), std::move(e), p);
  }
  void weld(const QString& leg, int length, const Point& p) {
    SteelObject s;
    s.kind = "weld";
    s.wkat = leg;
    s.wlen = length;
    s.mhandle = mainHandle_;
    Entity e;
    e.kind = EntityKind::Line;
    e.layer = "KS_Welds";
    e.points = {world(p), world(p + Point{double(length) / 10, 0, 0})};
    setRefs(s, p);
    put(s, std::move(e));
  }

 private:
  Point world(const Point& local) const { return origin_ + Point{mirror_ * local.x, local.y, local.z}; }
  void setRefs(SteelObject& s, const Point& local) {
    s.refx = int(std::lround(local.x));
    s.refy = int(std::lround(local.y));
    s.refz = int(std::lround(local.z));
  }
  void add(SteelObject s, Entity e, const Point& local) {
    s.prefix = prefix_;
    s.mpn = mpn_;
    if (s.cover.isEmpty()) s.cover = cover_;
    if (s.mater.isEmpty()) s.mater = "С245";
    setRefs(s, local);
    Entity& added = put(s, std::move(e));
    if (mainHandle_.isEmpty()) {
      mainHandle_ = added.handle;
      s.mhandle = mainHandle_;
      s.annot = prefix_ + mpn_;
      writeSteel(s, added);  // the main part names itself
    }
  }
  Entity& put(SteelObject& s, Entity e) {
    Entity& added = d_.add(std::move(e));
    s.handle = added.handle;
    if (s.mhandle.isEmpty()) s.mhandle = mainHandle_;
    writeSteel(s, added);
    return added;
  }

  Drawing& d_;
  QString prefix_, mpn_, mainHandle_, cover_;
  Point origin_;
  double mirror_;
};

SteelObject part(const QString& kind, const QString& role, const QString& cls, const QString& profile, const QString& spn) {
  SteelObject s;
  s.kind = kind;
  s.role = role;
  s.profclass = cls;
  s.profile = profile;
  s.spn = spn;
  return s;
}

SteelObject beam(const QString& role, const QString& cls, const QString& profile, const QString& spn, double length) {
  SteelObject s = part("beam", role, cls, profile, spn);
  s.length = std::round(length);  // cut lengths are whole millimetres
  return s;
}

SteelObject plate(const QString& role, const QString& spn, double width, double length, double thick) {
  SteelObject s = part("plate", role, "PL19903-74", QString("PL%1").arg(thick), spn);
  s.width = width;
  s.length = length;
  s.thick = thick;
  s.perim = 2 * (width + length);
  return s;
}

void boltGroup(Drawing& d, const Point& at, int diameter, int length, double paket, int nx, int ny) {
  SteelObject b;
  b.kind = "bolt";
  b.gost = "7798-70";
  b.komplekt = "1";
  b.prochn = "5.8";
  b.diam = diameter;
  b.boltLength = length;
  b.paket = paket;
  b.bbxx = nx;
  b.bbyy = ny;
  b.boltKind = "0";
  Entity e;
  e.kind = EntityKind::Circle;
  e.layer = "KS_Bolts";
  e.points = {at};
  e.radius = diameter / 2.0;
  Entity& added = d.add(std::move(e));
  b.handle = added.handle;
  writeSteel(b, added);
}

void column(Drawing& d, const Point& base, double height, const QString& mpn) {
  AssemblyWriter a(d, "К", mpn, base);
  a.setCover("П_01");
  a.member(beam("Column", "I26020К", "I25K1", "1", height - 36), {0, 0, 20}, {0, 0, height - 16});
  a.plate(plate("BasePlate", "2", 400, 350, 20), {-200, -175, 0});
  for (int i = 0; i < 4; ++i) a.plate(plate("Stiffener", "3", 150, 100, 10), {double(i % 2 ? 130 : -130), double(i / 2 ? 60 : -60), 20});
  a.plate(plate("EndPlate", "4", 300, 260, 16), {-150, -130, height - 16});
  a.weld("8", 1200, {0, 0, 20});
  for (int i = 0; i < 4; ++i) a.weld("6", 400, {double(i % 2 ? 130 : -130), 0, 40});
  a.weld("6", 900, {0, 0, height - 16});
}

void rafter(Drawing& d, const Point& start, double length, double rise, bool mirrored, const QString& mpn) {
  AssemblyWriter a(d, "Р", mpn, start, mirrored);
  a.setCover("П_01");
  a.member(beam("Rafter", "I26020Б", "I40B1", "1", length - 40), {20, 0, 0}, {length - 20, 0, rise});
  a.plate(plate("EndPlate", "2", 200, 500, 20), {0, -100, 0});
  a.plate(plate("EndPlate", "2", 200, 500, 20), {length - 20, -100, rise});
  a.plate(plate("Stiffener", "3", 80, 360, 10), {length / 3, -40, rise / 3});
  a.plate(plate("Stiffener", "3", 80, 360, 10), {2 * length / 3, -40, 2 * rise / 3});
  for (double x : {0.0, length - 20}) a.weld("8", 1500, {x, 0, x > 0 ? rise : 0});
  for (double x : {length / 3, 2 * length / 3}) a.weld("6", 700, {x, 0, 0});
}

void eaveBeam(Drawing& d, const Point& start, double bay, const QString& mpn) {
  AssemblyWriter a(d, "Б", mpn, start);
  a.setCover("П_02");
  a.member(beam("Beam", "I26020Б", "I26B1", "1", bay - 40), {0, 20, 0}, {0, bay - 20, 0});
  a.plate(plate("EndPlate", "2", 150, 280, 10), {-75, 0, -140});
  a.plate(plate("EndPlate", "2", 150, 280, 10), {-75, bay - 10, -140});
  a.weld("6", 800, {0, 0, 0});
  a.weld("6", 800, {0, bay, 0});
}

void single(Drawing& d, const QString& prefix, const QString& mpn, SteelObject s, const Point& from, const Point& to,
            const QString& cover = {}) {
  AssemblyWriter a(d, prefix, mpn, from);
  a.setCover(cover);
  a.member(std::move(s), {0, 0, 0}, to - from);
}

}  // namespace

std::unique_ptr<Drawing> buildFrameModel(const FrameModelOptions& o) {
  auto d = std::make_unique<Drawing>();
  d->paper = {420, 297};
  for (const char* layer : {"KS_Members", "KS_Plates", "KS_Bolts", "KS_Welds"}) d->requireLayer(layer);
  const double rise = o.span / 2 * 0.1;  // 1:10 roof
  const double half = o.span / 2;
  const double rafterLength = std::hypot(half, rise);
  auto mark = [&](int index) { return o.marksPerFrame ? QString::number(index + 1) : QString("1"); };
  for (int f = 0; f < o.frames; ++f) {
    const double y = f * o.bay;
    column(*d, {0, y, 0}, o.height, mark(f));
    column(*d, {o.span, y, 0}, o.height, mark(f));
    rafter(*d, {0, y, o.height}, rafterLength, rise, false, mark(f));
    rafter(*d, {o.span, y, o.height}, rafterLength, rise, true, mark(f));  // the mirrored half is the same assembly
    for (double x : {0.0, o.span}) boltGroup(*d, {x, y, o.height}, 16, 60, 40, 2, 3);
    boltGroup(*d, {half, y, o.height + rise}, 16, 60, 40, 2, 3);
  }
  for (int b = 0; b + 1 < o.frames; ++b) {
    const double y = b * o.bay;
    for (double x : {0.0, o.span}) {
      eaveBeam(*d, {x, y, o.height}, o.bay, mark(b));
      boltGroup(*d, {x, y, o.height}, 16, 50, 20, 2, 2);
      boltGroup(*d, {x, y + o.bay, o.height}, 16, 50, 20, 2, 2);
    }
    for (int side = 0; side < 2; ++side)
      for (int i = 1; i <= o.purlinsPerSlope; ++i) {
        const double x = side == 0 ? half * i / (o.purlinsPerSlope + 1) : o.span - half * i / (o.purlinsPerSlope + 1);
        const double z = o.height + rise * (side == 0 ? x : o.span - x) / half;
        single(*d, "П", mark(b), beam("Purlin", "U8240-97", "U18Y", "1", o.bay - 10), {x, y + 5, z + 200}, {x, y + o.bay - 5, z + 200},
               "П_03");
      }
    SteelObject flashing = part("bentplate", "Plate", "PL19903-74", "PL2", "1");
    flashing.length = o.bay;
    flashing.perim = 250;
    flashing.width = 80;
    flashing.thick = 2;
    AssemblyWriter g(*d, "Г", mark(b), {-150, y, o.height + 300});
    g.plate(flashing, {0, 0, 0});
    if (b == 0 || b + 2 == o.frames) {  // end bays: wall and roof bracing
      const double diagonal = std::hypot(o.bay, o.height);
      for (double x : {0.0, o.span}) {
        single(*d, "С", "1", beam("Bracing", "L8509-93", "L75x6", "1", diagonal - 100), {x, y, 0}, {x, y + o.bay, o.height},
               "П_03");
        boltGroup(*d, {x, y, 300}, 12, 40, 16, 1, 2);
        boltGroup(*d, {x, y + o.bay, o.height - 300}, 12, 40, 16, 1, 2);
      }
      const double roofDiagonal = std::hypot(o.bay, half);
      for (double x : {0.0, half})
        single(*d, "С", "2", beam("Bracing", "O10704-91", "P76x3.5", "1", roofDiagonal - 100), {x, y, o.height},
               {x + half, y + o.bay, o.height + rise}, "П_03");
    }
  }
  SteelObject stair = part("stair", "Stair", "stair", "ЛМ 60.10", "1");
  stair.length = 7200;
  stair.mass = 412.5;
  single(*d, "ЛМ", "1", stair, {-1500, 0, 0}, {-1500, 3000, o.height});
  d->modified = false;
  return d;
}

std::unique_ptr<Drawing> buildMarkingSheet(const Drawing& model) {
  auto sheet = std::make_unique<Drawing>();
  sheet->paper = {420, 297};
  sheet->paperSpaceActive = true;
  Entity frame;
  frame.kind = EntityKind::Polyline;
  frame.closed = true;
  frame.paperSpace = true;
  frame.width = 0.5;
  frame.layer = "FRAME";
  frame.points = {{20, 5, 0}, {415, 5, 0}, {415, 292, 0}, {20, 292, 0}};
  sheet->add(frame);
  auto label = [&](const QString& text, double x, double y, double height) {
    SteelObject l;
    l.kind = "label";
    l.label = text;
    Entity e;
    e.kind = EntityKind::Text;
    e.paperSpace = true;
    e.layer = "KS_Labels";
    e.text = text;
    e.height = height;
    e.points = {{x, y, 0}};
    writeSteel(l, sheet->add(std::move(e)));
  };
  QSet<QString> numbered;
  int i = 0;
  for (const auto& e : model.entities()) {
    const SteelObject s = readSteel(*e);
    if (!s.isPart() || s.handle != s.mhandle) continue;
    const QString mark = s.prefix + s.mpn;
    const double x = 30 + (i % 12) * 32, y = 275 - (i / 12) * 14;
    label(mark, x, y, 3.5);
    if (!numbered.contains(mark)) {
      numbered.insert(mark);
      label("1", x + 12, y - 5, 2.5);  // the main part's position
    }
    ++i;
  }
  sheet->modified = false;
  return sheet;
}

}  // namespace cadhost::samples

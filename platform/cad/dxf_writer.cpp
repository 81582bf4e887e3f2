// Writing the document model as an R12 ASCII DXF file in code page 1251.
#include "platform/cad/dxf.h"
#include "platform/cad/dxf_codepage.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

#include <charconv>
#include <numbers>

namespace platform::cad {
namespace {

class Writer {
 public:
  explicit Writer(quint64 firstFreeHandle) : seed_(firstFreeHandle) {}

  void pair(int code, const QString& value) {
    out_ += QString::number(code).rightJustified(3, ' ');
    out_ += '\n';
    out_ += dxfcodepage::escapeText(value);
    out_ += '\n';
  }
  void pair(int code, double value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    QString text = QString::fromLatin1(buf, end - buf);
    if (!text.contains('.') && !text.contains('e')) text += ".0";
    pair(code, text);
  }
  void pair(int code, int value) { pair(code, QString::number(value)); }
  void point(int code, const Point& p) {
    pair(code, p.x);
    pair(code + 10, p.y);
    pair(code + 20, p.z);
  }
  QString freshHandle() { return QString::number(seed_++, 16).toUpper(); }
  void handle(const QString& h) { pair(5, h.isEmpty() ? freshHandle() : h); }
  quint64 seed() const { return seed_; }
  QString& text() { return out_; }

 private:
  QString out_;
  quint64 seed_;
};

constexpr double kDegreesPerRadian = 180 / std::numbers::pi;

void writeXData(Writer& w, const Entity& e) {
  for (const auto& g : e.xdata) {
    w.pair(1001, g.app);
    for (const auto& item : g.items) w.pair(item.code, item.value);
  }
}

// blockHandle: the BLOCK an entity of a block definition belongs to (empty for the drawing's own
// entities). Readers that keep owners link a polyline's VERTEX and SEQEND to the polyline's owner
// as they read them, so the owner must stand on the entity itself.
void writeEntity(Writer& w, const Entity& e, const QString& blockHandle = {}) {
  const bool inBlock = !blockHandle.isEmpty();
  auto head = [&](const char* type) {
    w.pair(0, QString(type));
    w.handle(inBlock ? QString() : e.handle);
    if (inBlock) w.pair(330, blockHandle);
    w.pair(8, e.layer);
    if (e.color != 256) w.pair(62, e.color);
    if (e.paperSpace && !inBlock) w.pair(67, 1);
  };
  const Point origin = e.points.empty() ? Point{} : e.points.front();
  switch (e.kind) {
    case EntityKind::Text:
      head("TEXT");
      w.point(10, origin);
      w.pair(40, e.height);
      w.pair(1, e.text);
      if (e.rotation != 0) w.pair(50, e.rotation * kDegreesPerRadian);
      if (!e.style.isEmpty()) w.pair(7, e.style);
      writeXData(w, e);
      break;
    case EntityKind::Line:
      head("LINE");
      w.point(10, origin);
      w.point(11, e.points.size() > 1 ? e.points[1] : origin);
      writeXData(w, e);
      break;
    case EntityKind::Circle:
      head("CIRCLE");
      w.point(10, origin);
      w.pair(40, e.radius);
      writeXData(w, e);
      break;
    case EntityKind::Insert:
      head("INSERT");
      w.pair(2, e.block);
      w.point(10, origin);
      if (e.scale != 1) {
        w.pair(41, e.scale);
        w.pair(42, e.scale);
        w.pair(43, e.scale);
      }
      if (e.rotation != 0) w.pair(50, e.rotation * kDegreesPerRadian);
      writeXData(w, e);
      break;
    case EntityKind::Polyline:
      head("POLYLINE");
      w.pair(66, 1);
      w.point(10, Point{});
      w.pair(70, e.closed ? 1 : 0);
      if (e.width != 0) {
        w.pair(40, e.width);
        w.pair(41, e.width);
      }
      writeXData(w, e);
      for (const auto& p : e.points) {
        w.pair(0, QString("VERTEX"));
        w.handle({});
        w.pair(8, e.layer);
        if (e.paperSpace && !inBlock) w.pair(67, 1);
        w.point(10, p);
      }
      w.pair(0, QString("SEQEND"));
      w.handle({});
      w.pair(8, e.layer);
      if (e.paperSpace && !inBlock) w.pair(67, 1);
      break;
  }
}

void headerVar(Writer& w, const char* name) { w.pair(9, QString(name)); }

void writeHeader(Writer& w, const Drawing& d, const QString& handSeed) {
  w.pair(0, QString("SECTION"));
  w.pair(2, QString("HEADER"));
  headerVar(w, "$ACADVER"); w.pair(1, QString("AC1009"));
  headerVar(w, "$DWGCODEPAGE"); w.pair(3, QString("ANSI_1251"));
  headerVar(w, "$INSBASE"); w.point(10, {});
  const Box model = d.extents(false);
  headerVar(w, "$EXTMIN"); w.point(10, model.empty() ? Point{} : model.min);
  headerVar(w, "$EXTMAX"); w.point(10, model.empty() ? Point{} : model.max);
  headerVar(w, "$LIMMIN"); w.pair(10, 0.0); w.pair(20, 0.0);
  headerVar(w, "$LIMMAX"); w.pair(10, 420.0); w.pair(20, 297.0);
  headerVar(w, "$TEXTSTYLE"); w.pair(7, d.activeTextStyle);
  headerVar(w, "$CLAYER"); w.pair(8, d.activeLayer);
  headerVar(w, "$HANDLING"); w.pair(70, 1);
  headerVar(w, "$HANDSEED"); w.pair(5, handSeed);
  headerVar(w, "$TILEMODE"); w.pair(70, d.paperSpaceActive ? 0 : 1);
  headerVar(w, "$PLIMMIN"); w.pair(10, 0.0); w.pair(20, 0.0);
  headerVar(w, "$PLIMMAX"); w.pair(10, d.paper.width); w.pair(20, d.paper.height);
  w.pair(0, QString("ENDSEC"));
}

void beginTable(Writer& w, const char* name, int count) {
  w.pair(0, QString("TABLE"));
  w.pair(2, QString(name));
  w.pair(70, count);
}
void endTable(Writer& w) { w.pair(0, QString("ENDTAB")); }

QStringList xdataApps(const Drawing& d) {
  QStringList apps{"ACAD"};
  QSet<QString> seen{"ACAD"};
  auto collect = [&](const Entity& e) {
    for (const auto& g : e.xdata)
      if (!seen.contains(g.app.toUpper())) {
        seen.insert(g.app.toUpper());
        apps << g.app;
      }
  };
  for (const auto& e : d.entities()) collect(*e);
  for (const auto& b : d.blocks)
    for (const auto& e : b.entities) collect(e);
  return apps;
}

void writeTables(Writer& w, const Drawing& d) {
  w.pair(0, QString("SECTION"));
  w.pair(2, QString("TABLES"));
  beginTable(w, "VPORT", 1);
  w.pair(0, QString("VPORT")); w.handle({}); w.pair(2, QString("*Active")); w.pair(70, 0);
  w.pair(10, 0.0); w.pair(20, 0.0); w.pair(11, 1.0); w.pair(21, 1.0);
  w.pair(12, 0.0); w.pair(22, 0.0); w.pair(40, 1000.0); w.pair(41, 1.34);
  endTable(w);
  beginTable(w, "LTYPE", 1);
  w.pair(0, QString("LTYPE")); w.handle({}); w.pair(2, QString("CONTINUOUS")); w.pair(70, 0);
  w.pair(3, QString("Solid line")); w.pair(72, 65); w.pair(73, 0); w.pair(40, 0.0);
  endTable(w);
  beginTable(w, "LAYER", int(d.layers.size()));
  for (const auto& l : d.layers) {
    w.pair(0, QString("LAYER")); w.handle({}); w.pair(2, l.name); w.pair(70, 0);
    w.pair(62, l.color); w.pair(6, QString("CONTINUOUS"));
  }
  endTable(w);
  beginTable(w, "STYLE", int(d.textStyles.size()));
  for (const auto& s : d.textStyles) {
    w.pair(0, QString("STYLE")); w.handle({}); w.pair(2, s.name); w.pair(70, 0);
    w.pair(40, s.height); w.pair(41, 1.0); w.pair(50, 0.0); w.pair(71, 0); w.pair(42, 2.5);
    w.pair(3, s.fontFile); w.pair(4, QString());
  }
  endTable(w);
  beginTable(w, "VIEW", 0); endTable(w);
  beginTable(w, "UCS", 0); endTable(w);
  const QStringList apps = xdataApps(d);
  beginTable(w, "APPID", int(apps.size()));
  for (const auto& app : apps) {
    w.pair(0, QString("APPID")); w.handle({}); w.pair(2, app); w.pair(70, 0);
  }
  endTable(w);
  beginTable(w, "DIMSTYLE", 1);
  w.pair(0, QString("DIMSTYLE")); w.pair(105, w.freshHandle()); w.pair(2, QString("Standard")); w.pair(70, 0);
  endTable(w);
  w.pair(0, QString("ENDSEC"));
}

void writeBlock(Writer& w, const QString& name, const std::vector<Entity>* entities) {
  const QString handle = w.freshHandle();
  w.pair(0, QString("BLOCK")); w.handle(handle); w.pair(8, QString("0")); w.pair(2, name); w.pair(70, 0);
  w.point(10, {}); w.pair(3, name); w.pair(1, QString());
  if (entities)
    for (const auto& e : *entities) writeEntity(w, e, handle);
  w.pair(0, QString("ENDBLK")); w.handle({}); w.pair(8, QString("0"));
}

}  // namespace

QByteArray writeDxf(const Drawing& drawing) {
  quint64 seed = 0x20;
  for (const auto& e : drawing.entities()) seed = std::max(seed, e->handle.toULongLong(nullptr, 16) + 1);
  // Table, block and vertex handles come after the entities'; the header gets the final seed,
  // so a second pass writes the header once that is known.
  Writer body(seed);
  writeTables(body, drawing);
  body.pair(0, QString("SECTION"));
  body.pair(2, QString("BLOCKS"));
  writeBlock(body, "$MODEL_SPACE", nullptr);
  writeBlock(body, "$PAPER_SPACE", nullptr);
  for (const auto& b : drawing.blocks) writeBlock(body, b.name, &b.entities);
  body.pair(0, QString("ENDSEC"));
  body.pair(0, QString("SECTION"));
  body.pair(2, QString("ENTITIES"));
  for (const auto& e : drawing.entities()) writeEntity(body, *e);
  body.pair(0, QString("ENDSEC"));
  body.pair(0, QString("EOF"));

  Writer header(0);
  writeHeader(header, drawing, QString::number(body.seed(), 16).toUpper());
  return dxfcodepage::encodeCp1251(header.text() + body.text());
}

void writeDxfFile(const Drawing& drawing, const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw DxfError("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
  file.write(writeDxf(drawing));
  if (!file.commit()) throw DxfError("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

}  // namespace platform::cad

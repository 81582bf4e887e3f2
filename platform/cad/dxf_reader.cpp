// Reading ASCII DXF files into the document model.
#include "platform/cad/dxf.h"
#include "platform/cad/dxf_codepage.h"

#include "common/read_file.h"

#include <QStringView>

#include <cmath>
#include <numbers>
#include <optional>

namespace platform::cad {
namespace {

struct Pair {
  int code;
  QString value;
};

// One "0" record: its type and the pairs up to the next "0".
struct Record {
  QString type;
  std::vector<Pair> pairs;

  const QString* first(int code) const {
    for (const auto& p : pairs)
      if (p.code == code) return &p.value;
    return nullptr;
  }
  QString text(int code, const QString& fallback = {}) const {
    const QString* v = first(code);
    return v ? *v : fallback;
  }
  double number(int code, double fallback = 0) const {
    const QString* v = first(code);
    bool ok = false;
    const double d = v ? v->trimmed().toDouble(&ok) : 0;
    return ok ? d : fallback;
  }
};

QByteArray sniffCodec(const QByteArray& bytes) {
  const QByteArray head = bytes.left(65536);
  const qsizetype ver = head.indexOf("$ACADVER");
  if (ver >= 0) {
    const qsizetype at = head.indexOf("AC10", ver);
    if (at >= 0 && at - ver < 40 && head.mid(at, 6) >= "AC1021") return "UTF-8";
  }
  const qsizetype cp = head.indexOf("$DWGCODEPAGE");
  if (cp < 0) return dxfcodepage::codecName({});
  QList<QByteArray> lines = head.mid(cp, 80).split('\n');
  return lines.size() >= 3 ? dxfcodepage::codecName(QString::fromLatin1(lines[2].trimmed())) : dxfcodepage::codecName({});
}

std::vector<Record> splitRecords(const QString& text) {
  std::vector<Record> records;
  const QList<QStringView> lines = QStringView(text).split('\n');
  if (lines.size() < 2) throw DxfError("not a DXF file");
  for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
    bool ok = false;
    const int code = lines[i].trimmed().toInt(&ok);
    if (!ok) throw DxfError("bad group code at line " + std::to_string(i + 1));
    QStringView value = lines[i + 1];
    if (value.endsWith('\r')) value.chop(1);
    if (code == 0) {
      records.push_back({value.trimmed().toString(), {}});
    } else if (!records.empty()) {
      records.back().pairs.push_back({code, dxfcodepage::unescapeText(code == 1 || code == 1000 ? value.toString() : value.trimmed().toString())});
    }
  }
  if (records.empty()) throw DxfError("not a DXF file");
  if (records.front().type != "SECTION") throw DxfError("it does not begin with a SECTION");
  return records;
}

Point pointOf(const Record& r, int xCode) {
  return {r.number(xCode), r.number(xCode + 10), r.number(xCode + 20)};
}

void readXData(const Record& r, Entity& e) {
  for (const auto& p : r.pairs) {
    if (p.code == 1001) e.xdata.push_back({p.value.trimmed(), {}});
    else if (p.code >= 1000 && !e.xdata.empty()) e.xdata.back().items.push_back({p.code, p.value});
  }
}

void readCommon(const Record& r, Entity& e) {
  e.handle = r.text(5).toUpper();
  e.layer = r.text(8, "0");
  e.color = int(r.number(62, 256));
  e.paperSpace = r.number(67) == 1;
  readXData(r, e);
}

constexpr double kRadiansPerDegree = std::numbers::pi / 180;

// Reads one entity starting at records[i]; advances i past it (and past POLYLINE vertices).
bool readEntity(const std::vector<Record>& records, size_t& i, Entity& e) {
  const Record& r = records[i++];
  if (r.type == "TEXT") {
    e.kind = EntityKind::Text;
    e.points = {pointOf(r, 10)};
    e.text = r.text(1);
    e.height = r.number(40, 2.5);
    e.rotation = r.number(50) * kRadiansPerDegree;
    e.style = r.text(7, "Standard");
  } else if (r.type == "LINE") {
    e.kind = EntityKind::Line;
    e.points = {pointOf(r, 10), pointOf(r, 11)};
  } else if (r.type == "CIRCLE") {
    e.kind = EntityKind::Circle;
    e.points = {pointOf(r, 10)};
    e.radius = r.number(40);
  } else if (r.type == "INSERT") {
    e.kind = EntityKind::Insert;
    e.points = {pointOf(r, 10)};
    e.block = r.text(2);
    e.scale = r.number(41, 1);
    e.rotation = r.number(50) * kRadiansPerDegree;
  } else if (r.type == "POLYLINE") {
    e.kind = EntityKind::Polyline;
    e.closed = int(r.number(70)) & 1;
    e.width = r.number(40);
    while (i < records.size() && records[i].type == "VERTEX") e.points.push_back(pointOf(records[i++], 10));
    if (i < records.size() && records[i].type == "SEQEND") ++i;
  } else if (r.type == "LWPOLYLINE") {
    e.kind = EntityKind::Polyline;
    e.closed = int(r.number(70)) & 1;
    e.width = r.number(43);
    for (const auto& p : r.pairs) {
      if (p.code == 10) e.points.push_back({p.value.toDouble(), 0, 0});
      else if (p.code == 20 && !e.points.empty()) e.points.back().y = p.value.toDouble();
    }
  } else {
    return false;
  }
  readCommon(r, e);
  return true;
}

}  // namespace

std::unique_ptr<Drawing> readDxf(const QByteArray& bytes) {
  const std::vector<Record> records = splitRecords(dxfcodepage::decode(bytes, sniffCodec(bytes)));
  auto drawing = std::make_unique<Drawing>();
  Drawing& d = *drawing;
  QString section;
  for (size_t i = 0; i < records.size();) {
    const Record& r = records[i];
    if (r.type == "SECTION") {
      section = r.text(2);
      if (section == "HEADER") {
        // Header variables are "9" pairs inside the SECTION record itself.
        QString var;
        for (const auto& p : r.pairs) {
          if (p.code == 9) var = p.value;
          else if (var == "$PLIMMAX" && p.code == 10) d.paper.width = p.value.toDouble();
          else if (var == "$PLIMMAX" && p.code == 20) d.paper.height = p.value.toDouble();
          else if (var == "$CLAYER" && p.code == 8) d.activeLayer = p.value;
          else if (var == "$TEXTSTYLE" && p.code == 7) d.activeTextStyle = p.value;
          else if (var == "$TILEMODE" && p.code == 70) d.paperSpaceActive = p.value.toInt() == 0;
        }
      }
      ++i;
      continue;
    }
    if (section == "TABLES" && r.type == "LAYER") {
      if (Layer* l = findByName(d.layers, r.text(2))) l->color = int(r.number(62, 7));
      else d.layers.push_back({r.text(2), int(r.number(62, 7))});
      ++i;
    } else if (section == "TABLES" && r.type == "STYLE") {
      TextStyle s{r.text(2), r.text(3), r.number(40)};
      if (TextStyle* old = findByName(d.textStyles, s.name)) *old = s;
      else if (!s.name.isEmpty()) d.textStyles.push_back(s);
      ++i;
    } else if (section == "BLOCKS" && r.type == "BLOCK") {
      const QString name = r.text(2);
      const bool layoutBlock = name.startsWith('$') || name.startsWith('*');
      BlockDef def{name, {}};
      ++i;
      while (i < records.size() && records[i].type != "ENDBLK") {
        Entity e;
        if (!readEntity(records, i, e)) continue;
        if (!layoutBlock) def.entities.push_back(std::move(e));
      }
      ++i;
      if (!layoutBlock) d.blocks.push_back(std::move(def));
    } else if (section == "ENTITIES") {
      Entity e;
      if (!readEntity(records, i, e)) continue;
      if (!e.handle.isEmpty() && d.find(e.handle)) e.handle.clear();
      d.add(std::move(e));
    } else {
      ++i;
    }
  }
  d.modified = false;
  return drawing;
}

std::unique_ptr<Drawing> readDxfFile(const QString& path) {
  const auto fail = [&](const std::string& what) { return DxfError(path.toStdString() + ": " + what); };
  common::ReadFailure failure;
  const std::optional<QByteArray> read = common::readRegularFile(path, &failure);
  if (!read) throw fail("cannot be opened: " + failure.reason().toStdString());
  const QByteArray& bytes = *read;
  if (bytes.startsWith("AC10")) throw fail("a DWG drawing; only DXF drawings can be opened");
  if (bytes.startsWith("AutoCAD Binary DXF")) throw fail("a binary DXF file; only text DXF files can be opened");
  if (bytes.trimmed().isEmpty()) throw fail("not a DXF drawing (the file is empty)");
  std::unique_ptr<Drawing> drawing;
  try {
    drawing = readDxf(bytes);
  } catch (const DxfError& e) {
    throw fail(std::string("not a DXF drawing (") + e.what() + ")");
  }
  drawing->path = path;
  return drawing;
}

}  // namespace platform::cad

// Writing allm, all_1, info and bolts from the drawing's steel objects.
#include "tarsel/addon/model_export.h"

#include "cadhost/steel_object.h"
#include "platform/db/transaction.h"
#include "tarsel/link/row_writer.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tarsel::addon {
namespace {

using link::RowWriter;

using cadhost::SteelObject;

constexpr double kSteelKgPerMm3 = 7.85e-6;

// An object as the first, quick pass reads it: where it belongs. Parts of the assemblies that
// stand for their marks are read in full afterwards.
struct Placed {
  struct Id {
    QString handle, kind, prefix, mpn, spn, mhandle, wkat;
    int refx = 0, refy = 0, refz = 0, wlen = 0, weldLow = 0;
    bool isPart() const { return kind != "bolt" && kind != "weld" && kind != "label"; }
  };
  Placed(const platform::cad::Entity* e, SteelObject s)
      : entity(e), id{std::move(s.handle), std::move(s.kind), std::move(s.prefix), std::move(s.mpn), std::move(s.spn),
                      std::move(s.mhandle), std::move(s.wkat), s.refx, s.refy, s.refz, s.wlen, s.weldLow} {}
  const platform::cad::Entity* entity;
  Id id;
};

struct Assembly {
  QString mark;
  const Placed* main = nullptr;
  std::vector<const Placed*> parts;  // main part first
  std::vector<const Placed*> welds;
};

struct Config {
  bool exactPlates = true;
  int lengthMode = 3;
};

Config readConfig(platform::db::Connection& db) {
  Config c;
  platform::db::Recordset rs(db, "SELECT * FROM config");
  if (!rs.eof()) {
    c.exactPlates = rs.text("plt").trimmed() == "1";
    c.lengthMode = rs.value("calclen_tmp").isNull() ? 3 : rs.value("calclen_tmp").toInt();
  }
  return c;
}

// Numbers compare by value ("К2" before "К10"), the rest as text.
bool numberLess(const QString& a, const QString& b) {
  bool okA = false, okB = false;
  const long long na = a.toLongLong(&okA), nb = b.toLongLong(&okB);
  if (okA && okB && na != nb) return na < nb;
  if (okA != okB) return okA;
  return a < b;
}

double exactWeight(const SteelObject& p, const Config& c);

// Masses to a tenth of a gram: no floating-point tails in the stored values.
double partWeight(const SteelObject& p, const Config& c) { return std::round(exactWeight(p, c) * 1e4) / 1e4; }

double exactWeight(const SteelObject& p, const Config& c) {
  if (p.kind == "plate") {
    const double area = c.exactPlates && p.area > 0 ? p.area : p.width * p.length;
    return area * p.thick * kSteelKgPerMm3;
  }
  if (p.kind == "bentplate") return std::max(p.perim, p.width) * p.length * p.thick * kSteelKgPerMm3;
  if (p.kind == "stair" || p.kind == "grating" || p.kind == "spec") return p.mass;
  return 0;
}

// Tarsel's class of a part: bent plates "GNPR" (completed by Tarsel), stairs "stair", plates "_"
// and the number of their standard ("PL19903-74" → "_19903"), profiles the host class.
QString profileClass(const SteelObject& p) {
  if (p.kind == "bentplate") return "GNPR";
  if (p.kind == "stair") return "stair";
  if (p.kind == "plate") {
    static const QRegularExpression digits("\\d+");
    const auto m = digits.match(p.profclass);
    return "_" + (m.hasMatch() ? m.captured() : QString("19903"));
  }
  return p.profclass;
}

QString kindOfRow(const SteelObject& p) {
  if (p.kind == "plate" || p.kind == "bentplate") return "plate";
  if (p.kind == "grating") return "grat";
  if (p.kind == "stair" || p.kind == "spec") return p.kind;
  return "beam";
}

QVariant num(double v) { return std::round(v); }

const QStringList kAllmColumns = {
    "sortt", "mp", "ismp", "typ", "qty", "qtyparts", "compprofqty", "PROFCLASS", "PROFILE", "zsprofclass",
    "ZSPROFNAME", "MATER", "LENGTH", "WIDTH", "THICK", "PERIM", "BE_PL", "HANDLER", "MHANDLE", "MPREFIX",
    "mprefix_mpn", "mprefix_spn", "SPN", "WEIGHT", "weight_s", "ESKIZ", "mname", "KMNAME", "GRKONSTR", "NOTE",
    "LIST_NUMB", "COVER", "USILM", "USILN", "USILQ"};

QVariantList allmRow(int sortt, size_t parts, const SteelObject& main, const SteelObject& p, int qty, const Config& c) {
  const bool isMain = p.handle == main.handle;
  const double weight = partWeight(p, c);
  const QString profile = p.kind == "plate" ? QString("_%1x%2").arg(std::lround(p.width)).arg(QString::number(p.thick)) : QString();
  const double length = c.lengthMode == 1 && p.axisLength > 0 ? p.axisLength : p.length;
  return {sortt,
          p.mpn,
          isMain ? "1" : "0",
          p.role,
          isMain ? QVariant(QString::number(qty)) : QVariant(QString()),
          int(parts),
          std::max(1, p.compprofqty),
          profileClass(p),
          profile,
          p.kind == "bentplate" ? QString() : p.profclass,
          p.profile,
          p.mater,
          num(length),
          num(p.width),
          p.thick,
          num(p.perim),
          kindOfRow(p),
          p.handle,
          p.mhandle,
          p.prefix,
          p.prefix + p.mpn,
          p.prefix + p.spn,
          p.spn,
          weight,
          weight != 0 ? QString::asprintf("%.2f", weight) : QString(),
          p.eskiz,
          main.annot,
          main.markakm,
          main.grkonstr,
          p.note,
          main.listNumb,
          p.cover,
          p.usilm,
          p.usiln,
          p.usilq};
}

}  // namespace

ExportCounts exportModel(const platform::cad::Drawing& drawing, platform::db::Connection& own, int target,
                         const std::function<void()>& complete) {
  std::vector<Placed> objects;
  objects.reserve(drawing.entities().size());
  for (const auto& e : drawing.entities())
    if (cadhost::isSteel(*e)) objects.emplace_back(e.get(), cadhost::readSteel(*e, cadhost::SteelRead::Identity));

  ExportCounts counts;
  QHash<QString, int> assemblyIndex;  // by main-part handle
  std::vector<Assembly> assemblies;
  std::vector<const Placed*> bolts;
  auto assemblyOf = [&](const QString& mhandle) -> Assembly& {
    auto it = assemblyIndex.constFind(mhandle);
    if (it != assemblyIndex.cend()) return assemblies[*it];
    assemblyIndex.insert(mhandle, int(assemblies.size()));
    assemblies.push_back({});
    return assemblies.back();
  };
  for (const auto& o : objects) {
    const Placed::Id& id = o.id;
    if (id.kind == "bolt") {
      bolts.push_back(&o);
    } else if (id.kind == "weld") {
      if (!id.mhandle.isEmpty()) assemblyOf(id.mhandle.toUpper()).welds.push_back(&o);
    } else if (id.isPart()) {
      if (id.mhandle.isEmpty() || id.mpn.isEmpty() || id.spn.isEmpty()) {
        ++counts.badParts;
        continue;
      }
      Assembly& a = assemblyOf(id.mhandle.toUpper());
      a.parts.push_back(&o);
      if (id.handle == id.mhandle.toUpper()) a.main = &o;
    }
  }
  std::erase_if(assemblies, [&](Assembly& a) {
    if (!a.main) counts.badParts += int(a.parts.size());  // its main part has no numbers
    return !a.main;
  });
  for (auto& a : assemblies) {
    a.mark = a.main->id.prefix + a.main->id.mpn;
    std::stable_sort(a.parts.begin(), a.parts.end(), [&](const Placed* x, const Placed* y) {
      if ((x == a.main) != (y == a.main)) return x == a.main;
      return numberLess(x->id.spn, y->id.spn);
    });
  }
  std::stable_sort(assemblies.begin(), assemblies.end(), [](const Assembly& x, const Assembly& y) {
    if (x.main->id.prefix != y.main->id.prefix) return x.main->id.prefix < y.main->id.prefix;
    return numberLess(x.main->id.mpn, y.main->id.mpn);
  });

  const Config config = readConfig(own);
  platform::db::Transaction transaction(own);
  for (const char* table : {"allm", "all_1", "info", "bolts"}) own.execute(QString("DELETE FROM ") + platform::db::quoteIdentifier(table));
  {
    RowWriter allm(own, "allm", kAllmColumns);
    RowWriter all1(own, "all_1", {"key", "sph", "mph", "prefmpn", "prefspn", "mpn", "spn", "refrx", "refry", "refrz", "objtype", "wkat", "wlen", "weldtypelow"});
    int sortt = 0, key = 0;
    for (size_t i = 0; i < assemblies.size();) {
      size_t end = i;
      while (end < assemblies.size() && assemblies[end].mark == assemblies[i].mark) ++end;
      const Assembly& representative = assemblies[i];
      const SteelObject main = cadhost::readSteel(*representative.main->entity);
      for (const Placed* p : representative.parts) {
        const SteelObject part = p == representative.main ? main : cadhost::readSteel(*p->entity);
        allm.add(allmRow(++sortt, representative.parts.size(), main, part, int(end - i), config));
      }
      for (size_t k = i; k < end; ++k) {
        const Assembly& a = assemblies[k];
        const QString& mainHandle = a.main->id.handle;
        for (const Placed* p : a.parts)
          all1.add({QString::asprintf("%07d", ++key), p->id.handle, mainHandle, a.mark, p->id.prefix + p->id.spn, p->id.mpn,
                    p->id.spn, p->id.refx, p->id.refy, p->id.refz, 1, QVariant(), QVariant(), QVariant()});
        for (const Placed* w : a.welds)
          all1.add({QString::asprintf("%07d", ++key), w->id.handle, mainHandle, a.mark, a.mark, a.main->id.mpn, QString(),
                    w->id.refx, w->id.refy, w->id.refz, weldObjectType(target), w->id.wkat, w->id.wlen, w->id.weldLow});
      }
      ++counts.marks;
      i = end;
    }
    counts.allm = sortt;
    counts.all1 = key;
    counts.assemblies = int(assemblies.size());
    RowWriter boltRows(own, "bolts", {"handler", "paket", "bb_xx", "bb_yy", "diam", "komplekt", "length", "prochn", "gost", "note"});
    for (const Placed* placed : bolts) {
      const SteelObject b = cadhost::readSteel(*placed->entity);
      boltRows.add({b.handle, b.paket, b.bbxx, b.bbyy, b.diam, b.komplekt, b.boltLength, b.prochn, b.gost.left(40), b.note});
    }
    counts.bolts = int(bolts.size());
  }
  own.execute("INSERT INTO info (spnbad, mtypqty, mqty) VALUES (?, ?, ?)", {counts.badParts, counts.marks, counts.assemblies});
  if (complete) complete();
  transaction.commit();
  return counts;
}

}  // namespace tarsel::addon

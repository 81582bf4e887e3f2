// The add-on's commands and Lisp functions, registered on the CAD stand-in's command line.
#include "tarsel/addon/addon.h"

#include "cadhost/steel_object.h"
#include "common/cp1251.h"
#include "platform/db/transaction.h"
#include "tarsel/addon/model_export.h"
#include "tarsel/addon/set_property.h"
#include "tarsel/addon/sketch_table.h"
#include "tarsel/link/model_read.h"
#include "tarsel/link/row_writer.h"

#include <QFile>
#include <QHash>

#include <cmath>
#include <map>

namespace tarsel::addon {
namespace {

using link::RowWriter;

using cadhost::CommandError;
using platform::cad::Drawing;
using cadhost::CommandRun;
using cadhost::lisp::List;
using cadhost::lisp::Value;

platform::db::Connection openOwn(const AddonState& s) {
  if (s.paths.ownDatabase.isEmpty()) throw CommandError("Tarsel's database is unknown: no host installation in the registry");
  try {
    return platform::db::Connection(s.paths.ownDatabase);
  } catch (const platform::db::DbError& e) {
    throw CommandError("Tarsel's database: " + e.message());
  }
}

// The host profile catalogue the read completes its rows from, for reading only.
platform::db::Connection openProfiles(const AddonState& s) {
  if (s.paths.profileDatabase.isEmpty())
    throw CommandError("The host profile catalogue is unknown: no connection to it in the registry");
  try {
    return platform::db::Connection::openReadOnly(s.paths.profileDatabase);
  } catch (const platform::db::DbError& e) {
    throw CommandError("The host profile catalogue: " + e.message());
  }
}

std::filesystem::path exeFile(const AddonState& s, const char* name) {
  if (s.paths.exeFolder.isEmpty()) throw CommandError("Tarsel's folder is unknown: no host installation in the registry");
  return std::filesystem::path((s.paths.exeFolder + name).toStdString());
}

QString number(double v) { return QString::number(v, 'g', 10); }

// "GetLabels 1": every label text of the drawing; "GetLabels 2": one row per mark, "<count>x<mark>"
// or the bare mark when it is labelled once. Labels are host objects of kind "label".
void getLabels(CommandRun& run, const AddonState& s) {
  const QString mode = run.text("mode");
  if (mode != "1" && mode != "2") throw CommandError("GetLabels takes 1 or 2");
  QStringList names;
  std::map<QString, int> counts;  // by upper-cased mark, first spelling kept
  QHash<QString, QString> spelling;
  for (const auto& e : run.drawing().entities()) {
    if (!cadhost::isSteel(*e)) continue;
    const cadhost::SteelObject o = cadhost::readSteel(*e);
    if (o.kind != "label" || o.label.trimmed().isEmpty()) continue;
    const QString label = o.label.trimmed();
    names << label;
    bool isNumber = false;
    label.toInt(&isNumber);
    if (isNumber) continue;  // position numbers are not marks
    const QString key = label.toUpper();
    if (!spelling.contains(key)) spelling.insert(key, label);
    ++counts[key];
  }
  if (mode == "2") {
    names.clear();
    for (const auto& [key, n] : counts) names << (n == 1 ? spelling[key] : QString("%1x%2").arg(n).arg(spelling[key]));
  }
  auto own = openOwn(s);
  platform::db::Transaction transaction(own);
  own.execute("DELETE FROM dwgmarks");
  {
    RowWriter rows(own, "dwgmarks", {"name"});
    for (const auto& n : names) rows.add({n});
  }
  transaction.commit();
  run.echo(QString("%1 label(s) written").arg(names.size()));
}

// "_bolts.txt": one line per bolt group, fields joined by "==": 1 handle, 2 mark, 3 "bolt",
// 4 kind code, 5 package thickness, 6 -, 7 diameter, 8 set, 9 -, 10 length, 11 strength class,
// 12 standard, 13 -, 14 count x, 15 count y, 16 note. Windows-1251, CR LF, written atomically.
Value allBoltsProps(const AddonState& s, const cadhost::CommandLine& line) {
  const auto* doc = line.currentDocument();
  if (!doc) throw CommandError("no drawing");
  QStringList lines;
  for (const auto& e : doc->drawing->entities()) {
    if (!cadhost::isSteel(*e)) continue;
    const cadhost::SteelObject b = cadhost::readSteel(*e);
    if (b.kind != "bolt") continue;
    lines << QStringList{b.handle, b.prefix + b.mpn, "bolt", b.boltKind.isEmpty() ? "0" : b.boltKind, number(b.paket), "",
                         QString::number(b.diam), b.komplekt, "", QString::number(b.boltLength), b.prochn, b.gost, "",
                         QString::number(b.bbxx), QString::number(b.bbyy), b.note}
                 .join("==");
  }
  common::cp1251::writeLines(exeFile(s, "_bolts.txt"), lines);
  return {};
}

// Draws the fasteners statement from "_bolts1.txt" (name, package, length, count, weight,
// standard, class, note per line) at the top left of the paper.
Value fastenersStatement(const AddonState& s, cadhost::CommandLine& line) {
  auto* doc = line.currentDocument();
  if (!doc) throw CommandError("no drawing");
  QStringList lines;
  try {
    lines = common::cp1251::readLines(exeFile(s, "_bolts1.txt"));
  } catch (const std::exception& e) {
    throw CommandError(QString::fromUtf8(e.what()));
  }
  SketchTable t;
  t.layer = "ZS_VMM";
  t.style = doc->drawing->activeTextStyle;
  t.title = "Ведомость монтажных метизов (постоянных)";
  t.widths = {40, 20, 20, 20, 15, 25, 20, 25};
  t.header = {"Наименование", "Толщина, мм", "Длина, мм", "Кол-во, шт.", "Вес, кгс", "ГОСТ", "Класс", "Примечание"};
  t.titleHeight = s.settings.headerHeight;
  t.textHeight = s.settings.contentHeight;
  for (const auto& l : lines) {
    if (l.trimmed().isEmpty()) continue;
    t.rows.push_back(l.split("=="));
  }
  Drawing& d = *doc->drawing;
  drawSketchTable(d, t, {10, d.paper.height - 10, 0});
  return {};
}

// "_vws <header height> <content height> <style>": the weld statement from all_1 (legs with
// their number of welds and total length), drawn at the top left of the sheet; then the user
// places it by its top-left corner, as every other statement (Escape leaves it where it is).
void weldStatement(CommandRun& run, const AddonState& s) {
  bool ok1 = false, ok2 = false;
  const double h1 = run.text("header height").toDouble(&ok1);
  const double h2 = run.text("content height").toDouble(&ok2);
  const QString style = run.text("text style");
  if (!ok1 || !ok2) throw CommandError("Heights must be numbers");
  Drawing& d = run.drawing();
  if (!platform::cad::findByName(d.textStyles, style)) d.textStyles.push_back({style, "arial.ttf", 0});
  std::map<double, std::pair<int, double>> legs;  // leg → (welds, length mm)
  auto own = openOwn(s);
  platform::db::Recordset rs(own, "SELECT wkat, wlen FROM all_1 WHERE objtype IN (10015, 20015)");
  for (; !rs.eof(); rs.moveNext()) {
    auto& leg = legs[rs.text("wkat").toDouble()];
    ++leg.first;
    leg.second += rs.value("wlen").toDouble();
  }
  SketchTable t;
  t.layer = "ZS_VWS";
  t.style = style;
  t.title = "Ведомость сварных швов";
  t.widths = {40, 30, 40};
  t.header = {"Катет шва, мм", "Кол-во швов", "Длина швов, м"};
  t.titleHeight = h1;
  t.textHeight = h2;
  for (const auto& [leg, v] : legs)
    t.rows.push_back({number(leg), QString::number(v.first), QString::number(v.second / 1000, 'f', 2)});
  const platform::cad::Point corner{10, d.paper.height - 10, 0};
  const int added = drawSketchTable(d, t, corner);
  QStringList drawn;
  for (auto it = d.entities().end() - added; it != d.entities().end(); ++it) drawn << (*it)->handle;
  run.point("Specify the top left corner of the table:", [drawn, corner](CommandRun& run, const cadhost::Point& p) {
    Drawing& d = run.drawing();
    for (const QString& h : drawn)
      if (platform::cad::Entity* e = d.find(h)) e->moveBy(p - corner);
    d.modified = true;
  });
}

}  // namespace

void install(cadhost::CommandLine& line) { install(line, findAddonPaths()); }

void install(cadhost::CommandLine& line, const AddonPaths& paths) {
  auto state = std::make_shared<AddonState>();
  state->paths = paths;
  const SectionLookup lookup = profileCatalogueLookup(paths.profileDatabase);

  line.define("AIMDB", [state](CommandRun& run) {
    auto own = openOwn(*state);
    auto profiles = openProfiles(*state);
    try {
      ProfileCatalogue catalogue(profiles);
      const ExportCounts c =
          exportModel(run.drawing(), own, state->paths.target, [&] { CompleteModel(own, catalogue); });
      run.echo(QString("%1 marks, %2 assemblies, %3 rows").arg(c.marks).arg(c.assemblies).arg(c.allm));
    } catch (const platform::db::DbError& e) {
      throw CommandError("aimdb: " + e.message());
    }
  });
  line.define("SETPROP", [lookup](CommandRun& run) { runSetProperty(run, lookup); });
  line.define("GETLABELS", [state](CommandRun& run) { getLabels(run, *state); });
  line.define("SAVECATEGS", [state](CommandRun& run) {
    auto own = openOwn(*state);
    run.echo(QString("%1 categories read").arg(own.scalar("SELECT COUNT(*) FROM categs").toInt()));
  });
  line.define("SPECPLACE", [state](CommandRun& run) {
    run.point("Specify the top left corner of the table:", [state](CommandRun&, const cadhost::Point& p) {
      auto own = openOwn(*state);
      platform::db::Transaction transaction(own);
      own.execute("DELETE FROM rect");
      own.execute("INSERT INTO rect (xxx, yyy) VALUES (?, ?)", {int(std::lround(p.x)), int(std::lround(p.y))});
      transaction.commit();
    });
  });
  line.define("VWS", [state](CommandRun& run) { weldStatement(run, *state); });

  cadhost::CommandLine* cl = &line;
  line.lisp().define("ALLBOLTSPROPS", [state, cl](const List&) { return allBoltsProps(*state, *cl); });
  line.lisp().define("VEDMONTMETIZ", [state, cl](const List&) { return fastenersStatement(*state, *cl); });
  line.lisp().define("READINI2", [state](const List& args) {
    const List* l = args.empty() ? nullptr : args[0].list();
    if (!l || l->size() < 4 || !(*l)[0].number() || !(*l)[1].number() || !(*l)[2].string() || !(*l)[3].string())
      throw cadhost::lisp::Error("ReadIni2 takes (list <header height> <content height> \"font\" \"flat\")");
    state->settings = {*(*l)[0].number(), *(*l)[1].number(), *(*l)[2].string(), *(*l)[3].string()};
    return Value{cadhost::lisp::Symbol{"T"}};
  });
}

}  // namespace tarsel::addon

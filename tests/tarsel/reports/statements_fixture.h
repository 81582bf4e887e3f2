// Helpers for the statements' tests: the sample host base in a temporary file, a table drawn
// with a started engine on an in-process drawing, and the drawn rows read back as texts.
#pragma once

#include "platform/db/db.h"
#include "tarsel/reports/acad_draw.h"
#include "tests/support/temp_dir.h"
#include "tests/tarsel/reports/cad_fixture.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace reports_testing {

// The sample installation's host base database (roles, materials, bolt sets).
class SampleHostBase {
 public:
  SampleHostBase() {
    const auto folder = testing_support::sourceDir() / "samples/databases/Tavrina/Data/MirelBase.mdb";
    auto created = platform::db::Connection::create(dir / "MirelBase.mdb");
    std::vector<std::filesystem::path> scripts;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().extension() == ".sql" && e.path().filename().string().rfind("8", 0) != 0) scripts.push_back(e.path());
    std::sort(scripts.begin(), scripts.end());
    for (const auto& s : scripts) {
      QFile f(QString::fromStdString(s.string()));
      if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("sample SQL missing");
      created.executeScript(QString::fromUtf8(f.readAll()));
    }
    base = std::make_unique<platform::db::Connection>(QString::fromStdString((dir / "MirelBase.mdb").string()));
  }
  testing_support::TempDir dir;
  std::unique_ptr<platform::db::Connection> base;
};

// Draws a table with a started engine and places it; the fixture keeps the drawing.
inline void drawTable(CadFixture& f, const QString& code, const std::vector<double>& widths, int lastColumn,
                      const std::function<void(tarsel::reports::MyAcadDraw&)>& draw, double thickLineWidth = 0.3) {
  tarsel::reports::DrawEnvironment env;
  env.hostBinRoot = f.binRoot();
  env.placementPoll = std::chrono::milliseconds(1);
  tarsel::reports::MyAcadDraw d(env);
  d.AttachDocument(f.app, QString());
  tarsel::reports::Tspecparams p;
  p.fontFile = "txt.shx";
  p.thickLineWidth = thickLineWidth;
  if (d.Start(code, widths, lastColumn, p) != 0) throw std::runtime_error("the table did not start");
  draw(d);
  d.Finish(2);
}

// The texts of a layer's rows, top to bottom, cells left to right joined by "|"; texts closer
// than 2.5 in height belong to one row.
inline QStringList rowsOn(CadFixture& f, const QString& layer) {
  std::vector<const Entity*> texts;
  for (const Entity* e : f.onLayer(layer))
    if (e->kind == EntityKind::Text) texts.push_back(e);
  std::sort(texts.begin(), texts.end(), [](auto* a, auto* b) { return a->points[0].y > b->points[0].y; });
  std::vector<std::vector<const Entity*>> rows;
  for (const Entity* e : texts) {
    if (rows.empty() || rows.back().front()->points[0].y - e->points[0].y > 2.5) rows.emplace_back();
    rows.back().push_back(e);
  }
  QStringList out;
  for (auto& row : rows) {
    std::sort(row.begin(), row.end(), [](auto* a, auto* b) { return a->points[0].x < b->points[0].x; });
    QStringList cells;
    for (const Entity* e : row) cells << e->text;
    out << cells.join("|");
  }
  return out;
}

}  // namespace reports_testing

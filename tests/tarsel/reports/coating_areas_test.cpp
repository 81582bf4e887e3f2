// Coating areas: the perimeter rules of the profile catalogue, the sums per role and coating,
// the result list, the grid's sums and the saved file.
#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "common/hostpath.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_ui.h"
#include "tarsel/reports/coating_areas.h"
#include "tarsel/reports/coating_dialogs.h"
#include "tests/support/temp_dir.h"

#include <QTableWidget>

#include <filesystem>

namespace {

using namespace tarsel::reports;

const char* kProfilesSql = R"sql(
CREATE TABLE ProfileMasterTable (TypeNameText TEXT, TableName TEXT, SubTypeName TEXT);
INSERT INTO ProfileMasterTable VALUES ('FLAT', 'Flats', 'F'), ('TUBE', 'Tubes', 'o'), ('BOX', 'Boxes', 'Q'),
  ('L8509-93', 'Angles', 'L'), ('I8239-89', 'Beams', 'I'), ('BARE', 'Bare', 'X'), ('GONE', 'Missing', 'L');
CREATE TABLE Flats (SectionName TEXT, h REAL, b REAL);
INSERT INTO Flats VALUES ('FL100x10', 10, 100);
CREATE TABLE Tubes (SectionName TEXT, Parameter1 REAL);
INSERT INTO Tubes VALUES ('P76x3.5', 76);
CREATE TABLE Boxes (SectionName TEXT, Parameter1 REAL, Parameter2 REAL);
INSERT INTO Boxes VALUES ('Box100x60', 100, 60);
CREATE TABLE Angles (SectionName TEXT, "U (Lateral surface)" REAL);
INSERT INTO Angles VALUES ('L75x6', 295.4);
CREATE TABLE Beams (SectionName TEXT, "U" REAL, "U (Lateral surface)" REAL);
INSERT INTO Beams VALUES ('I20', 790, 9);
CREATE TABLE Bare (SectionName TEXT);
INSERT INTO Bare VALUES ('B1');
)sql";

TEST(CoatingAreas, PerimeterRulesOfTheCatalogue) {
  testing_support::TempDir dir;
  platform::db::Connection::create(dir / "prof.mdb").executeScript(QString::fromUtf8(kProfilesSql));
  platform::db::Connection prof(QString::fromStdString((dir / "prof.mdb").string()));
  LateralSurfaceCatalogue catalogue(&prof);
  const struct {
    const char* cls;
    const char* profile;
    int perimeter;
  } cases[] = {
      {"FLAT", "fl100x10", 220}, {"TUBE", "P76x3.5", 239}, {"BOX", "Box100x60", 320}, {"l8509-93", "L75x6", 295},  // the perimeter in mm, rounded
      {"I8239-89", "I20", 790},  // "U" before "U (Lateral surface)"
      {"NOPE", "X", -1},         {"L8509-93", "L90x7", -2},  {"GONE", "L75x6", -2}, {"BARE", "B1", -3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(catalogue.LateralSurface(c.cls, c.profile), c.perimeter) << c.cls << " " << c.profile;
  EXPECT_EQ(LateralSurfaceCatalogue(nullptr).LateralSurface("FLAT", "FL100x10"), -1);
}

CoatingRow row(const char* typ, const char* qty, const char* cover, const char* cls, qint64 length, qint64 width = 0,
               double thick = 0, const char* host = "", int compound = 1) {
  CoatingRow r;
  r.typ = typ;
  r.qty = qty;
  r.cover = QString::fromUtf8(cover);
  r.profclass = QString::fromUtf8(cls);
  r.profile = QString::fromUtf8(host);
  r.zsprofname = QString::fromUtf8(host);
  r.length = length;
  r.width = width;
  r.thick = thick;
  r.compprofqty = compound;
  return r;
}

TEST(CoatingAreas, SumsPerRoleAndCoating) {
  QStringList asked;
  CoatingCollector c([&](const QString& cls, const QString& name) {
    asked << cls + " " + name;
    if (name == "L75x6") return 295;
    if (cls == "I26020-83") return -1;
    if (cls == "I26020Б") return 1000;  // a catalogue with one class per series
    return -2;
  });
  c.add(row("Plate", "3", "П_01", "_19903", 1000, 200, 10.4));            // 2 × 210 × 1000 × 3
  c.add(row("Plate", "", "П_02", "_19903", 1000, 200, 10));               // the group's 3 goes on
  c.add(row("Bracing", "1", "П_01", "L8509-93", 2000, 0, 0, "2L75x6", 2));  // the "2" dropped, doubled
  c.add(row("Beam", "2", "", "I26020Б", 6000));                           // no coating
  c.add(row("Beam", "", "П_01", "I26020Б", 6000, 0, 0, "I30B1"));
  c.add(row("Bad", "1", "П_03", "XX", 100, 0, 0, "X1"));
  const CoatingAreas a = c.finish();
  EXPECT_EQ(a.coatings, (QStringList{"П_01", "П_02", "П_03"}));
  EXPECT_EQ(a.errors, QStringList{"Не удалось посчитать площать покрытия для профиля XX X1"});
  EXPECT_TRUE(asked.contains("L8509-93 L75x6"));
  EXPECT_TRUE(asked.contains("I26020-83 I30B1"));
  const QStringList list = coatingResultList(a, [](const QString& key) {
    return key == "Plate" ? QStringLiteral("Нет") : key == "Beam" ? QStringLiteral("Балка") : QString();
  });
  EXPECT_EQ(list, (QStringList{"\tП_01\tП_02\tП_03", "Тип не задан\t1.26\t1.26\t0", "Bracing\t1.18\t0\t0",
                               "Балка\t12.00\t0\t0"}));
}

TEST(CoatingAreas, LargeModelsAndManyCoatings) {
  CoatingCollector c([](const QString&, const QString&) { return 2000; });
  // 2000 mm × 12 000 mm × 200 assemblies: 4 800 m², beyond what 32 bits of mm² hold.
  c.add(row("Beam", "200", "П_01", "X", 12000, 0, 0, "I"));
  for (int k = 2; k <= 20; ++k) c.add(row("Beam", "1", QString("П_%1").arg(k, 2, 10, QChar('0')).toUtf8().constData(), "X", 500, 0, 0, "I"));
  const CoatingAreas a = c.finish();
  EXPECT_EQ(a.roles[0].areaMm2.at("П_01"), qint64(4'800'000'000));
  EXPECT_EQ(a.coatings.size(), 20);
  const CoatingGrid grid = coatingGrid(coatingResultList(a, {}));
  EXPECT_EQ(grid.sums.size(), 20u);
  EXPECT_DOUBLE_EQ(grid.sums[0], 4800);
  EXPECT_DOUBLE_EQ(grid.sums[19], 1);
  EXPECT_EQ(grid.grandTotalLine(), "ОБЩАЯ ПЛОЩАДЬ: 4819.00");
}

TEST(CoatingAreas, SavedFileHasTheListTotalsAndGrandTotal) {
  const CoatingGrid grid = coatingGrid({"\tП_01\tП_02", "Балка\t1.26\t0", "Колонна\t2.50\t0.75"});
  EXPECT_EQ(grid.totalLine(), "ИТОГО\t3.76\t0.75");
  testing_support::TempDir dir;
  const auto file = dir / "Покрытия.txt";
  common::cp1251::writeLines(file, grid.fileLines());
  EXPECT_EQ(common::cp1251::readLines(file),
            (QStringList{"\tП_01\tП_02", "Балка\t1.26\t0", "Колонна\t2.50\t0.75", "ИТОГО\t3.76\t0.75",
                         "ОБЩАЯ ПЛОЩАДЬ: 4.51"}));
}

}  // namespace

TEST(CoatingAreas, WindowShowsTheGridAndSavesIt) {
  const CoatingGrid grid = coatingGrid({"\tП_01\tП_02", "Балка\t1.26\t0", "Колонна\t2.50\t0.75"});
  testing_support::TempDir dir;
  auto& ui = platform::ui::ScriptedUi::install();
  TFcovres form(nullptr, QString::fromStdString(dir.path().string()));
  form.ShowAreas(grid);
  ASSERT_EQ(form.SG1->rowCount(), 5);
  EXPECT_EQ(form.SG1->item(0, 0)->text(), "Тип элемента   \\   Покрытие");
  EXPECT_EQ(form.SG1->item(0, 2)->text(), "  П_02");
  EXPECT_EQ(form.SG1->item(2, 1)->text(), "2.50");
  EXPECT_EQ(form.SG1->item(3, 0)->text(), "ИТОГО");
  EXPECT_EQ(form.SG1->item(3, 1)->text(), "3.76");
  EXPECT_EQ(form.SG1->item(4, 0)->text(), "ОБЩАЯ ПЛОЩАДЬ: 4.51");
  const QString file = QString::fromStdString((dir / "Покрытия.txt").string());
  ui.answerText(file);
  EXPECT_TRUE(form.Button2Click());
  EXPECT_EQ(common::cp1251::readLines(file.toStdString()).size(), 5);
  ui.answerCancel();
  EXPECT_FALSE(form.Button2Click());
}

TEST(CoatingAreas, SaveStartsInTheHostsWorkFolderElseSteelElseDocuments) {
  testing_support::TempDir dir;
  const QString root = QString::fromStdString(dir.path().string());
  std::filesystem::create_directories(dir / "withWork" / "Steel" / "Work");
  std::filesystem::create_directories(dir / "noWork" / "Steel");
  const QString documents = root + "/Documents";
  const struct {
    QString steel, expected;
  } cases[] = {
      {root + "/withWork/Steel/", root + "/withWork/Steel/Work"},
      {root + "/withWork/steel\\", root + "/withWork/steel/Work"},  // the host's spelling and separators
      {root + "/noWork/Steel/", root + "/noWork/Steel/"},
      {root + "/missing/Steel/", documents},
      {QString(), documents},
  };
  for (const auto& c : cases)
    EXPECT_EQ(common::hostpath::resolveCaseInsensitive(coatingSaveFolder(c.steel, documents)),
              common::hostpath::resolveCaseInsensitive(c.expected))
        << c.steel.toStdString();
}

// Tarsel's statements on a 100,000-part model, each as a ratio to the plain work it wraps:
//  - the fasteners statement (5,000 bolt rows resolved through the bolt-set lookup and
//    aggregated) against one SQL aggregation of the same counts and weights (goal ≤ 3x);
//  - the coating areas (perimeters from the profile catalogue, sums per role and coating)
//    against one SQL aggregation of the same areas (goal ≤ 3x);
//  - the model table to Excel (20,000 rows × 16 columns through the Excel stand-in into an .xlsx
//    file) against libxlsxwriter writing the same texts directly (goal ≤ 1.5x), with the growth
//    of the peak resident size each causes (the workbook keeps its cells until it is written,
//    as Excel does; nothing else grows with the rows).
#include "platform/db/db.h"
#include "platform/excel/excel.h"
#include "tarsel/reports/coating_areas.h"
#include "tarsel/reports/fasteners.h"
#include "tarsel/reports/model_to_excel.h"

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <xlsxwriter.h>

namespace {

constexpr int kParts = 100000;
// Also the item count of both fasteners benchmarks, so their rates can be compared directly.
constexpr int kBolts = 5000;
constexpr int kExcelRows = 20000;
// With kExcelRows this makes 320,000 cells per workbook, the header row not counted.
constexpr int kExcelColumns = 16;

// One folder for the databases and workbooks of all benchmarks here; QTemporaryDir removes it when
// the process ends normally.
QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// The connection is a temporary, destroyed at the end of its statement, so the benchmarks open the
// file with connections of their own.
QString create(const QString& name, const QString& sql) {
  const QString path = folder().filePath(name);
  platform::db::Connection::create(path.toStdString()).executeScript(sql);
  return path;
}

// The model's database, made once on first use. Parts come in groups of ten sharing typ and qty2,
// and only the first of a group has qty filled. Even rows are plates with a width, odd ones
// profiles with width 0. Row i = 13 gets typ R1, empty qty, qty2 2, coating П_07, class K3,
// profile P13, length 513. In the SQL, keep the space after a modulo sign: "i %2" would be taken
// for a placeholder of arg().
const QString& ownFile() {
  static const QString file = create(QStringLiteral("vorek.mdb"), QStringLiteral(R"sql(
    CREATE TABLE allm ("sortt" INTEGER, "typ" VARCHAR(40), "qty" VARCHAR(4), "qty2" INTEGER, "COVER" VARCHAR(15),
      "PROFCLASS" VARCHAR(255), "PROFILE" VARCHAR(255), "ZSPROFNAME" VARCHAR(50), "LENGTH" INTEGER, "WIDTH" INTEGER,
      "THICK" DOUBLE, "compprofqty" INTEGER, "BE_PL" VARCHAR(10), "WEIGHT" DOUBLE);
    CREATE INDEX "allm_sortt" ON "allm" ("sortt");
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1)
      INSERT INTO allm SELECT i + 1, 'R' || (i / 10 % 7), CASE WHEN i % 10 = 0 THEN CAST(1 + i / 10 % 4 AS TEXT) ELSE '' END,
        1 + i / 10 % 4, CASE WHEN i % 5 = 4 THEN '' ELSE 'П_0' || (1 + i % 7) END,
        CASE WHEN i % 2 = 0 THEN '_19903' ELSE 'K' || (i % 10) END, 'P' || (i % 50), 'P' || (i % 50),
        500 + i % 6000, CASE WHEN i % 2 = 0 THEN 100 + i % 300 ELSE 0 END, 8 + i % 3, 1, 'beam', 10 FROM n;
    CREATE TABLE bolts ("handler" VARCHAR(255), "paket" DOUBLE, "bb_xx" INTEGER, "bb_yy" INTEGER, "diam" INTEGER,
      "komplekt" VARCHAR(255), "length" INTEGER, "prochn" VARCHAR(255), "gost" VARCHAR(40), "note" VARCHAR(255));
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %2 - 1)
      INSERT INTO bolts SELECT printf('%X', i), 10 + i % 40, 1 + i % 3, 2, 12 + 4 * (i % 4), '1', 40 + 10 * (i % 8),
        '5.8', '7798-70', CASE WHEN i % 9 = 0 THEN 'монтаж' ELSE '' END FROM n;
  )sql").arg(kParts).arg(kBolts));
  return file;
}

// The bolt catalogue, made to fit the bolts table: diameters 12 to 24 by 4 and lengths 40 to 110
// by 10 give 32 bolts, covering every diameter and length that ownFile() writes. Each diameter
// also has one set, named '1' like the bolts' komplekt, with a nut and a washer. A range changed
// in one of the two functions must be changed in the other, or bolts find no catalogue row.
const QString& baseFile() {
  static const QString file = create(QStringLiteral("MirelBase.mdb"), QStringLiteral(R"sql(
    CREATE TABLE "SetOfBolts" ("standard" VARCHAR(40), "set" VARCHAR(40), "material" VARCHAR(40), "diameter" INTEGER,
      "din1" VARCHAR(40), "material1" VARCHAR(40), "din2" VARCHAR(40), "material2" VARCHAR(40), "din3" VARCHAR(40),
      "material3" VARCHAR(40), "din4" VARCHAR(40), "material4" VARCHAR(40));
    CREATE TABLE "SetBolts" ("standard" VARCHAR(40), "material" VARCHAR(40), "diameter" INTEGER, "length" INTEGER,
      "Teilbenennung" VARCHAR(100), "Stueckgewicht (kg)" DOUBLE);
    CREATE TABLE "SetNutsBolts" ("standard" VARCHAR(40), "material" VARCHAR(40), "diameter" INTEGER,
      "Teilbenennung" VARCHAR(100), "Stueckgewicht (kg)" DOUBLE, "Anzahl Ecken" INTEGER);
    WITH RECURSIVE d(v) AS (SELECT 12 UNION ALL SELECT v + 4 FROM d WHERE v < 24)
      INSERT INTO SetOfBolts SELECT '7798-70', '1', '5.8', v, '5915-70', '5', '11371-78', '-', NULL, NULL, NULL, NULL FROM d;
    WITH RECURSIVE d(v) AS (SELECT 12 UNION ALL SELECT v + 4 FROM d WHERE v < 24),
                   l(v) AS (SELECT 40 UNION ALL SELECT v + 10 FROM l WHERE v < 110)
      INSERT INTO SetBolts SELECT '7798-70', '5.8', d.v, l.v, 'Болт М' || d.v || 'x' || l.v || ' ГОСТ 7798-70',
        d.v * l.v * 0.0001 FROM d, l;
    WITH RECURSIVE d(v) AS (SELECT 12 UNION ALL SELECT v + 4 FROM d WHERE v < 24)
      INSERT INTO SetNutsBolts SELECT '5915-70', '5', v, 'Гайка М' || v, v * 0.002, 6 FROM d
      UNION ALL SELECT '11371-78', '-', v, 'Шайба ' || (v + 1), v * 0.0005, 0 FROM d;
  )sql"));
  return file;
}

// The perimeters: classes K0 to K9 all lead to the one table Sections, where P0 to P49 have 300 to
// 790 in steps of 10. The names match the PROFCLASS of the odd rows and the ZSPROFNAME of all rows
// in allm.
const QString& profileFile() {
  static const QString file = create(QStringLiteral("MirelProfiles.mdb"), QStringLiteral(R"sql(
    CREATE TABLE ProfileMasterTable (TypeNameText TEXT, TableName TEXT, SubTypeName TEXT);
    WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < 9)
      INSERT INTO ProfileMasterTable SELECT 'K' || i, 'Sections', 'I' FROM k;
    CREATE TABLE Sections (SectionName TEXT, "U (Lateral surface)" DOUBLE);
    WITH RECURSIVE p(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM p WHERE i < 49)
      INSERT INTO Sections SELECT 'P' || i, 300 + i * 10 FROM p;
  )sql"));
  return file;
}

void BM_FastenersStatement(benchmark::State& state) {
  // The files are built here on the first call, outside the loop, so making them is not timed.
  platform::db::Connection own(ownFile()), base(baseFile());
  for (auto _ : state) {
    // Built inside the loop, so nothing a lookup may have kept from one iteration shortens the
    // next.
    tarsel::BoltSetLookup lookup(&base, [](const QString&) {});  // one per command
    const auto lists = tarsel::reports::CollectFasteners(tarsel::reports::readBoltRows(own), lookup);
    benchmark::DoNotOptimize(lists.bolts.size());
  }
  state.SetItemsProcessed(state.iterations() * kBolts);
}
BENCHMARK(BM_FastenersStatement)->Unit(benchmark::kMillisecond);

// The floor: pieces and weights per bolt line, the catalogue joined in.
void BM_FastenersPlainAggregation(benchmark::State& state) {
  platform::db::Connection own(ownFile());
  // The attachment lasts as long as the connection, so one before the loop serves every query. It
  // puts both files within reach of a single join.
  own.execute(QStringLiteral("ATTACH DATABASE ? AS base"), {baseFile()});
  for (auto _ : state) {
    // The join matches at most one catalogue row per bolt; a second match would double the sums.
    // Bolt i = 5 (diameter 16, length 90) has 3 × 2 = 6 pieces at 0.144, so it adds 0.864 to its
    // group. The left join keeps bolts without a match, under a null name.
    platform::db::Recordset rs(own, QStringLiteral(
        "SELECT s.\"Teilbenennung\", ROUND(b.paket), b.length, b.gost, b.prochn, b.note, SUM(b.bb_xx * b.bb_yy), "
        "SUM(b.bb_xx * b.bb_yy * s.\"Stueckgewicht (kg)\") FROM bolts b LEFT JOIN base.SetBolts s "
        "ON s.standard = b.gost AND s.material = b.prochn AND s.diameter = b.diam AND s.length = b.length "
        "GROUP BY 1, 2, 3, 4, 5, 6"));
    benchmark::DoNotOptimize(rs.recordCount());
  }
  state.SetItemsProcessed(state.iterations() * kBolts);
}
BENCHMARK(BM_FastenersPlainAggregation)->Unit(benchmark::kMillisecond);

void BM_CoatingAreas(benchmark::State& state) {
  platform::db::Connection own(ownFile()), prof(profileFile());
  for (auto _ : state) {
    // Declared before the collector, whose callback holds it by reference and asks it for
    // perimeters. Both are new in each iteration, so sums start from zero.
    tarsel::reports::LateralSurfaceCatalogue catalogue(&prof);
    tarsel::reports::CoatingCollector collector(
        [&](const QString& c, const QString& p) { return catalogue.LateralSurface(c, p); });
    // Rows go to the collector one by one; finish() is called only after the last of them.
    tarsel::reports::forEachCoatingRow(own, [&](const auto& row) { collector.add(row); });
    const QStringList result = tarsel::reports::coatingResultList(collector.finish(), {});
    benchmark::DoNotOptimize(result.size());
  }
  state.SetItemsProcessed(state.iterations() * kParts);
}
BENCHMARK(BM_CoatingAreas)->Unit(benchmark::kMillisecond);

// The floor: the areas per role and coating, the catalogue's perimeters joined in.
void BM_CoatingPlainAggregation(benchmark::State& state) {
  platform::db::Connection own(ownFile());
  own.execute(QStringLiteral("ATTACH DATABASE ? AS prof"), {profileFile()});
  for (auto _ : state) {
    // A plate's perimeter comes from its own size, a profile's from the catalogue. Row i = 0 gives
    // 2 × (100 + 8) = 216, times length 500 and quantity 1 = 108,000; row i = 13 takes 430 from
    // P13, times 513 × 2 = 441,180. Every fifth part has no coating and is left out, so 80,000
    // rows are summed.
    platform::db::Recordset rs(own, QStringLiteral(
        "SELECT a.typ, a.COVER, SUM(CASE WHEN a.WIDTH <> 0 THEN 2 * (a.WIDTH + ROUND(a.THICK)) "
        "ELSE ROUND(s.\"U (Lateral surface)\") END * a.LENGTH * a.qty2) FROM allm a "
        "LEFT JOIN prof.Sections s ON s.SectionName = a.ZSPROFNAME WHERE a.COVER <> '' GROUP BY 1, 2"));
    benchmark::DoNotOptimize(rs.recordCount());
  }
  // Counts all parts, also the uncoated ones the query skips, as BM_CoatingAreas does, to keep the
  // two rates comparable.
  state.SetItemsProcessed(state.iterations() * kParts);
}
BENCHMARK(BM_CoatingPlainAggregation)->Unit(benchmark::kMillisecond);

// The grid both Excel benchmarks read, built once and kept for the whole process. Every third
// column holds number texts, the others plain texts: row 3 has "4.5" in column 3 and "К3-4" in
// column 4. The model owns the items set into it.
QStandardItemModel& gridModel() {
  static QStandardItemModel* model = [] {
    auto* m = new QStandardItemModel(kExcelRows, kExcelColumns);
    for (int c = 0; c < kExcelColumns; ++c) m->setHeaderData(c, Qt::Horizontal, QStringLiteral("Столбец %1").arg(c));
    for (int r = 0; r < kExcelRows; ++r)
      for (int c = 0; c < kExcelColumns; ++c)
        m->setItem(r, c, new QStandardItem(c % 3 == 0 ? QString::number(r * 0.5 + c) : QStringLiteral("К%1-%2").arg(r).arg(c)));
    return m;
  }();
  return *model;
}

// The process's highest resident size so far, in kilobytes on Linux. It never falls, so a
// difference of two calls shows only growth beyond every earlier peak.
long peakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_ModelTableToExcel(benchmark::State& state) {
  const QStandardItemModel& model = gridModel();
  std::vector<int> columns(kExcelColumns);
  for (int c = 0; c < kExcelColumns; ++c) columns[size_t(c)] = c;
  const QString file = folder().filePath(QStringLiteral("table.xlsx"));
  // Read after gridModel() has built the cells, so the model's own memory is not counted as
  // growth.
  const long before = peakResidentKb();
  for (auto _ : state) {
    platform::excel::Workbook book(QStringLiteral("Книга1"));
    tarsel::reports::writeModelTable(model, columns, book.worksheet(1));
    // Saving stays inside the timed loop, as workbook_close() does in the direct version; both
    // write their file anew in each iteration.
    book.saveAs(file);
  }
  state.counters["rss_growth_mb"] = double(peakResidentKb() - before) / 1024;
  state.SetItemsProcessed(state.iterations() * kExcelRows * kExcelColumns);
}
BENCHMARK(BM_ModelTableToExcel)->Unit(benchmark::kMillisecond);

// The floor: the same texts from the same model written by libxlsxwriter itself.
void BM_LibxlsxwriterDirect(benchmark::State& state) {
  const QStandardItemModel& model = gridModel();
  const QByteArray file = folder().filePath(QStringLiteral("direct.xlsx")).toUtf8();
  const long before = peakResidentKb();
  for (auto _ : state) {
    lxw_workbook* book = workbook_new(file.constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (int c = 0; c < kExcelColumns; ++c)
      worksheet_write_string(sheet, 0, lxw_col_t(c), model.headerData(c, Qt::Horizontal).toString().toUtf8().constData(), nullptr);
    // The header takes sheet row 0, so model row r goes to sheet row r + 1.
    for (int r = 0; r < kExcelRows; ++r)
      for (int c = 0; c < kExcelColumns; ++c) {
        const QString text = model.data(model.index(r, c)).toString();
        bool number = false;
        const double v = text.toDouble(&number);
        if (number) worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), v, nullptr);
        else worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), text.toUtf8().constData(), nullptr);
      }
    // Here libxlsxwriter writes the file and frees the workbook with its sheets, so neither
    // pointer may be used afterwards.
    workbook_close(book);
  }
  state.counters["rss_growth_mb"] = double(peakResidentKb() - before) / 1024;
  state.SetItemsProcessed(state.iterations() * kExcelRows * kExcelColumns);
}
BENCHMARK(BM_LibxlsxwriterDirect)->Unit(benchmark::kMillisecond);

}  // namespace

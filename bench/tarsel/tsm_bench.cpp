// The sums of the technical specification of metal for a 100,000-part model (reading allm with
// its roles, categories, sums per kind, grade and designation, and the work table), as a ratio
// to one plain SQL aggregation of the same masses over the same table (goal: at most 3 times;
// the rows are streamed, so memory does not grow with the model).
#include "platform/db/db.h"
#include "tarsel/reports/tsm_report.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kParts = 100000;

const QString& databaseFile() {
  static QTemporaryDir dir;
  static const QString file = [] {
    const QString path = dir.filePath(QStringLiteral("vorek.mdb"));
    platform::db::Connection c = platform::db::Connection::create(path.toStdString());
    c.executeScript(QStringLiteral(R"sql(
      CREATE TABLE allm ("sortt" INTEGER, "ismp" VARCHAR(5), "typ" VARCHAR(40), "qty" VARCHAR(4),
        "PROFCLASS" VARCHAR(255), "BE_PL" VARCHAR(10), "PROFILE" VARCHAR(255), "MATER" VARCHAR(30), "WEIGHT" DOUBLE);
      CREATE TABLE categs ("KEYY" VARCHAR(255), "CATEG" VARCHAR(100), "ROLE" VARCHAR(50));
      CREATE TABLE tsm_work ("VID" VARCHAR(255), "MARKA" VARCHAR(255), "OBOZN" VARCHAR(255),
        "M1" DOUBLE, "M2" DOUBLE, "M3" DOUBLE, "M4" DOUBLE, "M5" DOUBLE, "M6" DOUBLE);
      INSERT INTO categs VALUES ('-', '', ''), ('R0', 'Колонны', 'Колонна'), ('R1', 'Балки', 'Балка'),
        ('R2', 'Балки', 'Прогон'), ('R3', 'Связи', 'Связь'), ('R4', 'Фермы', 'Пояс фермы'), ('R5', 'Фахверк', 'Стойка');
      WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1)
        INSERT INTO allm SELECT i + 1, CASE WHEN i % 10 = 0 THEN '1' ELSE '0' END, 'R' || (i / 10 % 7),
          CASE WHEN i % 10 = 0 THEN CAST(1 + i / 10 % 4 AS TEXT) ELSE '' END,
          'K' || (i % 12), 'beam', 'P' || (i % 200), 'С' || (235 + 10 * (i % 6)), 1 + (i % 97) * 0.5 FROM n;
    )sql").arg(kParts));
    return path;
  }();
  return file;
}

void BM_TsmSums(benchmark::State& state) {
  platform::db::Connection own(databaseFile());
  for (auto _ : state) {
    const auto categories = tarsel::reports::readCategoryTable(own);
    tarsel::reports::TsmCollector collector(categories, true);
    tarsel::reports::forEachTsmSourceRow(own, categories, [&](const auto& row) { collector.add(row); });
    tarsel::reports::TsmData data = collector.finish();
    tarsel::reports::storeTsmWork(own, data);
    benchmark::DoNotOptimize(data.lines.size());
  }
  state.SetItemsProcessed(state.iterations() * kParts);
}
BENCHMARK(BM_TsmSums)->Unit(benchmark::kMillisecond);

// The floor: the masses summed by kind, grade, profile and role in one statement.
void BM_PlainAggregation(benchmark::State& state) {
  platform::db::Connection own(databaseFile());
  for (auto _ : state) {
    platform::db::Recordset rs(own, QStringLiteral("SELECT PROFCLASS, MATER, PROFILE, typ, SUM(WEIGHT) FROM allm "
                                                   "GROUP BY PROFCLASS, MATER, PROFILE, typ"));
    benchmark::DoNotOptimize(rs.recordCount());
  }
  state.SetItemsProcessed(state.iterations() * kParts);
}
BENCHMARK(BM_PlainAggregation)->Unit(benchmark::kMillisecond);

}  // namespace

// A grid move with highlighting on, at 100,000 model objects: the handles of the current row's
// assembly from all_1 as kept since the last read, against reading all_1 again for every move
// (goal: the kept look-up costs the size of the answer, far below one read).
#include "platform/db/db.h"
#include "tarsel/model/assembly_handles.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kObjects = 100000;
constexpr int kPartsPerAssembly = 20;

const QString& databaseFile() {
  static QTemporaryDir dir;
  static const QString file = [] {
    const QString path = dir.filePath(QStringLiteral("vorek.mdb"));
    platform::db::Connection c = platform::db::Connection::create(path.toStdString());
    c.executeScript(QStringLiteral(R"sql(
      CREATE TABLE all_1 ("key" VARCHAR(255), "sph" VARCHAR(255), "mph" VARCHAR(255), "prefmpn" VARCHAR(255),
        "prefspn" VARCHAR(255), "mpn" VARCHAR(255), "spn" VARCHAR(255), "refrx" INTEGER, "refry" INTEGER, "refrz" INTEGER);
      WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1)
        INSERT INTO all_1 SELECT printf('%07d', i + 1), printf('%X', 4096 + i), printf('%X', 4096 + i - i % %2),
          'К' || (i / %2 % 500), 'К' || (i / %2 % 500) || '-' || (i % %2), CAST(i / %2 % 500 AS TEXT),
          CAST(i % %2 AS TEXT), i / %2 / 500, 0, 0 FROM n;
    )sql").arg(kObjects).arg(kPartsPerAssembly));
    return path;
  }();
  return file;
}

QString handleOf(int object) { return QString::number(4096 + object, 16).toUpper(); }

void BM_GridMoveKept(benchmark::State& state) {
  platform::db::Connection own(databaseFile());
  platform::db::Recordset table(own, QStringLiteral("SELECT * FROM all_1 ORDER BY key"));
  const tarsel::AssemblyIndex all1(table);
  int object = 0;
  for (auto _ : state) {
    object = (object + 7919) % kObjects;
    const auto found = all1.collect(handleOf(object), QString(), tarsel::AssemblyScope::Assembly);
    benchmark::DoNotOptimize(found.handles.size());
  }
}
BENCHMARK(BM_GridMoveKept)->Unit(benchmark::kMicrosecond);

// The floor of a move that walks all_1 again: one pass over the read table.
void BM_GridMoveRereading(benchmark::State& state) {
  platform::db::Connection own(databaseFile());
  platform::db::Recordset table(own, QStringLiteral("SELECT * FROM all_1 ORDER BY key"));
  int object = 0;
  for (auto _ : state) {
    object = (object + 7919) % kObjects;
    const auto found = tarsel::collectAssemblyHandles(table, handleOf(object), QString(), tarsel::AssemblyScope::Assembly);
    benchmark::DoNotOptimize(found.handles.size());
  }
}
BENCHMARK(BM_GridMoveRereading)->Unit(benchmark::kMillisecond);

}  // namespace

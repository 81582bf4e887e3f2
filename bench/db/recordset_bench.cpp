// Opening a Recordset over 100,000 rows, and a Reader pass over them, against stepping the
// same select with plain SQLite; compare the times by hand.
#include "platform/db/db.h"
#include "platform/db/reader.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kRows = 100000;
const QString kSelect = QStringLiteral("SELECT * FROM allm");

// One database for all runs, made on first use in a temporary folder.
const QString& databaseFile() {
  static QTemporaryDir dir;
  static const QString file = [] {
    const QString path = dir.filePath(QStringLiteral("vorek.mdb"));
    platform::db::Connection c = platform::db::Connection::create(path.toStdString());
    c.executeScript(QStringLiteral(R"sql(
      CREATE TABLE allm(id INTEGER PRIMARY KEY, name VARCHAR(50), profile TEXT, weight DOUBLE,
                        qty INTEGER, flag BIT);
      WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
        INSERT INTO allm(name, profile, weight, qty, flag)
        SELECT 'Элемент ' || i, 'HEA' || (i % 50 * 20), i * 0.25, i % 17, -(i % 2) FROM n;
    )sql").arg(kRows));
    return path;
  }();
  return file;
}

void BM_RecordsetOpen(benchmark::State& state) {
  platform::db::Connection connection(databaseFile());
  const auto lock = state.range(0) ? platform::db::LockType::Optimistic
                                   : platform::db::LockType::ReadOnly;
  for (auto _ : state) {
    platform::db::Recordset rs(connection, kSelect, {}, lock);
    benchmark::DoNotOptimize(rs.recordCount());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RecordsetOpen)->ArgName("optimistic")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A bulk load's pass: every cell read once as a QVariant, nothing kept.
void BM_ReaderPass(benchmark::State& state) {
  platform::db::Connection connection(databaseFile());
  for (auto _ : state) {
    platform::db::Reader reader(connection, kSelect);
    long long cells = 0;
    while (reader.next())
      for (int i = 0; i < reader.columnCount(); ++i) cells += reader.value(i).isValid();
    benchmark::DoNotOptimize(cells);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReaderPass)->Unit(benchmark::kMillisecond);

// The floor: every cell read through the C API, nothing kept.
void BM_PlainStep(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(databaseFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  const QByteArray sql = kSelect.toUtf8();
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    const int columns = sqlite3_column_count(stmt);
    long long cells = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int i = 0; i < columns; ++i) {
        switch (sqlite3_column_type(stmt, i)) {
          case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(stmt, i)); break;
          case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(stmt, i)); break;
          case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(stmt, i)); break;
          default: break;
        }
        ++cells;
      }
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(cells);
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainStep)->Unit(benchmark::kMillisecond);

}  // namespace

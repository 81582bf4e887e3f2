// Applying a patch of 100,000 rows (half of them updates, half inserts) to one product database
// through ODBC, against the same UPDATE-else-INSERT work run directly with SQLite in one
// transaction. The "ratio" counter is the ODBC time over the direct time; "cpu_ratio" compares
// the processor time the two take, which other work on a busy machine disturbs far less.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "pelvar/update/mrv_patch_database.h"
#include "pelvar/report_message.h"
#include "platform/odbc/connection_string.h"

namespace {

namespace fs = std::filesystem;
using pelvar::MrvString;

constexpr int kRows = 100000;

void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

// Items rows firstId .. lastId, with a name, a weight, a date and a flag.
void FillItems(sqlite3* db, const std::string& table, int firstId, int lastId, const char* suffix) {
  Exec(db, "BEGIN");
  Exec(db, "CREATE TABLE " + table + " ([ID] INTEGER NOT NULL, [Name] VARCHAR(50), [Weight] DOUBLE, [Made] TIMESTAMP, [Done] BIT,"
           " PRIMARY KEY ([ID]))");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, ("INSERT INTO " + table + " VALUES (?, ?, ?, '2010-05-17 09:45:00', ?)").c_str(), -1, &insert, nullptr);
  for (int id = firstId; id <= lastId; ++id) {
    const std::string name = "Item " + std::to_string(id) + suffix;
    sqlite3_bind_int(insert, 1, id);
    sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 3, id * 0.125 + 1.0 / 3.0);
    sqlite3_bind_int(insert, 4, id % 2);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Exec(db, "COMMIT");
}

// A patch with 100,000 items and a product database (with its version table) holding the first
// half of them.
class Fixture {
 public:
  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "bench-pelvar-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    dir_ = pattern;
    sqlite3* db = nullptr;
    sqlite3_open((dir_ / "patch.mdb").c_str(), &db);
    Exec(db, "CREATE TABLE VlkVersion ([Attribute] VARCHAR(255), [Value] VARCHAR(255));"
             "CREATE TABLE UpdateTable ([ID] INTEGER, [DatabaseName] VARCHAR(50), [SourceTable] VARCHAR(50),"
             " [TargetTable] VARCHAR(50), [DeleteRecords] BIT, [Recreate] BIT, [CreateIfMissing] BIT);"
             "INSERT INTO UpdateTable VALUES (1, 'MirelBase', 'Items', 'Items', 0, 0, 0);");
    FillItems(db, "Items", 1, kRows, " (patched)");
    sqlite3_close(db);
    sqlite3_open((dir_ / "template.mdb").c_str(), &db);
    Exec(db, "CREATE TABLE VlkVersion ([Attribute] VARCHAR(255), [Value] VARCHAR(255));"
             "INSERT INTO VlkVersion VALUES ('MajorNumber', '9');");
    Exec(db, "CREATE TABLE InfoTableRelations ([ID] INTEGER PRIMARY KEY, [TableName] VARCHAR(64), [ColumnName] VARCHAR(64),"
             " [TypeProperty] VARCHAR(32)); INSERT INTO InfoTableRelations VALUES (1, 'Items', 'ID', 'PrimaryKey');");
    FillItems(db, "Items", 1, kRows / 2, "");
    sqlite3_close(db);
  }
  ~Fixture() {
    std::error_code error;
    fs::remove_all(dir_, error);
  }
  fs::path patch() const { return dir_ / "patch.mdb"; }
  // A fresh copy of the product database.
  fs::path FreshTarget() const {
    const fs::path target = dir_ / "target.mdb";
    fs::copy_file(dir_ / "template.mdb", target, fs::copy_options::overwrite_existing);
    return target;
  }

 private:
  fs::path dir_;
};

Fixture& SharedFixture() {
  static Fixture fixture;
  return fixture;
}

MrvString Connection(const fs::path& file) {
  return MrvString::FromUtf8("DRIVER={Kelvian ODBC Driver};UID=;PWD=;DBQ=" + file.string());
}

// The direct work: every patch row updated by key, else inserted, in one transaction.
void ApplyDirectly(const fs::path& patchFile, const fs::path& targetFile) {
  sqlite3* target = nullptr;
  sqlite3_open(targetFile.c_str(), &target);
  // The synchronous setting the ODBC connections are given: each commit synced, and the folder
  // after the journal's deletion.
  Exec(target, "PRAGMA synchronous=EXTRA");
  Exec(target, "ATTACH DATABASE '" + patchFile.string() + "' AS patch");
  Exec(target, "BEGIN");
  sqlite3_stmt *select = nullptr, *update = nullptr, *insert = nullptr;
  sqlite3_prepare_v2(target, "SELECT ID, Name, Weight, Made, Done FROM patch.Items", -1, &select, nullptr);
  sqlite3_prepare_v2(target, "UPDATE main.Items SET Name = ?2, Weight = ?3, Made = ?4, Done = ?5 WHERE ID = ?1", -1, &update, nullptr);
  sqlite3_prepare_v2(target, "INSERT INTO main.Items (ID, Name, Weight, Made, Done) VALUES (?1, ?2, ?3, ?4, ?5)", -1, &insert, nullptr);
  while (sqlite3_step(select) == SQLITE_ROW) {
    for (sqlite3_stmt* statement : {update, insert}) {
      for (int i = 0; i < 5; ++i) sqlite3_bind_value(statement, i + 1, sqlite3_column_value(select, i));
    }
    sqlite3_step(update);
    sqlite3_reset(update);
    if (sqlite3_changes(target) == 0) {
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
  }
  for (sqlite3_stmt* statement : {select, update, insert}) sqlite3_finalize(statement);
  Exec(target, "COMMIT");
  sqlite3_close(target);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Each iteration applies the patch through ODBC (the time reported) and does the same work
// directly; the ratio compares the best time of each, which a busy machine disturbs least.
void BM_PatchThroughOdbc(benchmark::State& state) {
  platform::odbc::prepareProcess();
  pelvar::ScopedReportSink quiet([](const MrvString&) {});
  Fixture& fixture = SharedFixture();
  double bestOdbc = 1e9, bestDirect = 1e9, bestOdbcCpu = 1e9, bestDirectCpu = 1e9;
  for (auto _ : state) {
    fs::path target = fixture.FreshTarget();
    auto start = std::chrono::steady_clock::now();
    double cpuStart = ProcessorSeconds();
    {
      pelvar::update::MrvPatchDatabase patch(Connection(fixture.patch()), u"patch.mdb", 9);
      pelvar::update::MrvDatabase product(Connection(target), u"MirelBase", 9);
      const bool applied = product.BeginTransaction() && patch.ApplyTo(&product);
      if (product.EndTransaction(applied) != pelvar::update::TransactionEnd::Committed || !applied)
        state.SkipWithError("the patch failed");
    }
    const double odbc = Seconds(start);
    state.SetIterationTime(odbc);
    bestOdbc = std::min(bestOdbc, odbc);
    bestOdbcCpu = std::min(bestOdbcCpu, ProcessorSeconds() - cpuStart);
    target = fixture.FreshTarget();
    start = std::chrono::steady_clock::now();
    cpuStart = ProcessorSeconds();
    ApplyDirectly(fixture.patch(), target);
    bestDirect = std::min(bestDirect, Seconds(start));
    bestDirectCpu = std::min(bestDirectCpu, ProcessorSeconds() - cpuStart);
  }
  state.counters["rows/s"] = kRows / bestOdbc;
  state.counters["ratio"] = bestOdbc / bestDirect;
  state.counters["cpu_ratio"] = bestOdbcCpu / bestDirectCpu;
}
BENCHMARK(BM_PatchThroughOdbc)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_SameWorkWithSqlite(benchmark::State& state) {
  Fixture& fixture = SharedFixture();
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path target = fixture.FreshTarget();
    state.ResumeTiming();
    ApplyDirectly(fixture.patch(), target);
  }
  state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SameWorkWithSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The model read for a model of about 100,000 objects — the add-on's "aimdb" writing the own
// tables and completing them from the profile catalogue, in process — against plain SQLite
// inserting and selecting the same rows. The counter "ratio" is model read / plain SQLite.
#include "cadhost/command_line.h"
#include "cadhost/sample_model/frame_model.h"
#include "platform/db/db.h"
#include "tarsel/addon/addon.h"
#include "tarsel/link/model_read.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

namespace {

constexpr int kFrames = 1460;  // about 100,000 objects

// Builds one database file from a sample folder: creates it, then runs each .sql file of the
// folder inside a single transaction, so the file is complete only after the commit at the end.
void runSampleSql(const QString& folder, const QString& file) {
  auto db = platform::db::Connection::create(file.toStdString());
  const QDir dir(QStringLiteral(SAMPLES_DIR) + "/databases/Tavrina/Data/" + folder);
  db.begin();
  // QDir::Name sorts the names as text, so the scripts run in a fixed order. A numbered name needs
  // equal digits, since "10-x.sql" comes before "9-x.sql".
  for (const auto& name : dir.entryList({"*.sql"}, QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::ReadOnly);
    db.executeScript(QString::fromUtf8(f.readAll()));
  }
  db.commit();
}

// Plain SQLite: the same numbers of rows and columns inserted with one prepared statement per
// table in one transaction, then every cell selected.
double plainSqliteSeconds(const QString& file, int allmRows, int all1Rows) {
  // The clock covers opening, creating, filling, selecting and closing, so the result is the cost
  // of the whole file and not just of the rows.
  const auto start = std::chrono::steady_clock::now();
  sqlite3* db = nullptr;
  sqlite3_open(file.toUtf8().constData(), &db);
  // The journal mode has to be set before BEGIN, as SQLite can't switch to WAL inside a
  // transaction. The BEGIN at the end stays open over both fills until the COMMIT below. The
  // columns have no type, so values are stored just as they are bound.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE a(c1,c2,c3,c4,c5,c6,c7,c8,c9,c10,c11,c12,c13,c14,c15,c16,c17,c18,c19,c20,c21,c22,c23,c24,c25,c26,c27,c28,c29,c30,c31,c32,c33,c34,c35);"
               "CREATE TABLE b(c1,c2,c3,c4,c5,c6,c7,c8,c9,c10,c11,c12,c13,c14); BEGIN;", nullptr, nullptr, nullptr);
  auto fill = [&](const char* sql, int rows, int columns) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    for (int r = 0; r < rows; ++r) {
      for (int c = 1; c <= columns; ++c) {
        // Every third column is a number: 11 of the 35 columns of a (3, 6 … 33) and 4 of the 14 of
        // b. SQLITE_STATIC lets SQLite use the literal without copying it, which holds because a
        // literal outlives the statement.
        if (c % 3 == 0) sqlite3_bind_double(st, c, r * 0.5);
        else sqlite3_bind_text(st, c, "Элемент", -1, SQLITE_STATIC);
      }
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  };
  fill("INSERT INTO a VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", allmRows, 35);
  fill("INSERT INTO b VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)", all1Rows, 14);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  for (const char* sql : {"SELECT * FROM a", "SELECT * FROM b"}) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    // Asking for text makes SQLite convert the numeric cells too, so that conversion is part of
    // the plain time.
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ModelReadVsPlainSqlite(benchmark::State& state) {
  int argc = 1;
  char name[] = "bench";
  char* argv[] = {name, nullptr};
  // QCoreApplication keeps references to argc and argv, so they are locals declared before it and
  // outlive it.
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  tarsel::addon::AddonPaths paths;
  paths.ownDatabase = dir.filePath("vorek.mdb");
  paths.profileDatabase = dir.filePath("MirelProfiles2010.mdb");
  paths.exeFolder = dir.path() + '/';
  runSampleSql("vorek.mdb", paths.ownDatabase);
  runSampleSql("MirelProfiles2010.mdb", paths.profileDatabase);

  platform::cad::Session session;
  cadhost::CommandLine line;
  tarsel::addon::install(line, paths);
  // The session hands its command text to the command line the add-on was installed into, and asks
  // that same line whether it is idle. Both lambdas hold line by reference.
  session.runCommand = [&](platform::cad::OpenDocument& d, const QString& text) { line.run(d, text); };
  session.quiescent = [&] { return line.quiescent(); };
  cadhost::samples::FrameModelOptions options;
  options.frames = kFrames;
  options.marksPerFrame = true;
  auto& doc = session.open(cadhost::samples::buildFrameModel(options));
  const auto cad = tarsel::AcadApplication::inProcess(session);

  int run = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto out = tarsel::ReadModel(cad, doc.name, paths.ownDatabase);
    // Taken before the row count and the plain run, so neither adds to the reported time.
    const double read = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!out.ok()) state.SkipWithError(out.message.toUtf8().constData());
    platform::db::Connection own(paths.ownDatabase);
    const int all1 = own.scalar("SELECT COUNT(*) FROM all_1").toInt();
    // Each iteration gets a file of its own (plain1.db, plain2.db, plain3.db), because CREATE
    // TABLE would fail in one already filled. The row counts come from the read just done.
    const double plain = plainSqliteSeconds(dir.filePath(QString("plain%1.db").arg(++run)), out.rows, all1);
    state.SetIterationTime(read);
    state.counters["objects"] = double(doc.drawing->entities().size());
    state.counters["allm"] = out.rows;
    state.counters["all_1"] = all1;
    state.counters["plain_sqlite_s"] = plain;
    // Counters are assigned anew in each iteration, so the ratio shown is the last iteration's: a
    // read of 3 s against 2 s gives 1.5.
    state.counters["ratio"] = read / plain;
  }
}
BENCHMARK(BM_ModelReadVsPlainSqlite)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

// Exporting 5,000 rules with their sub-rule closure into an exchange file, and importing them
// from one, each against copying the same rows with plain SQLite (ATTACH + INSERT ... SELECT);
// and the memory an import of 1,000, 10,000 and 1,000,000 new rules takes, and its dialog alone.
#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "zelmo/exchange/export_run.h"
#include "zelmo/exchange/export_writer.h"
#include "zelmo/exchange/import_choice.h"
#include "zelmo/exchange/import_reader.h"
#include "zelmo/exchange/import_rules_model.h"
#include "zelmo/exchange/import_store.h"
#include "zelmo/exchange/reference_collection.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kRules = 5000;

class RuleDatabase {
 public:
  RuleDatabase() {
    file_ = dir_.filePath("MirelRules.mdb");
    platform::db::Connection db = platform::db::Connection::create(file_.toStdString());
    db.executeScript(
        "CREATE TABLE RulesSubtypes (Subtypename VARCHAR(50) COLLATE NOCASE, Description VARCHAR(255));"
        "CREATE TABLE Rules2nd (JointID VARCHAR(32) COLLATE NOCASE, JointName VARCHAR(64), Subtypename VARCHAR(50) COLLATE NOCASE);"
        "CREATE TABLE RulesNew (Key INTEGER PRIMARY KEY AUTOINCREMENT, JointID VARCHAR(32) COLLATE NOCASE, JointName VARCHAR(255),"
        " Contents MEMO, Subtypename VARCHAR(50) COLLATE NOCASE, Version DOUBLE, P MEMO, Q MEMO, D MEMO, A MEMO, T MEMO,"
        " TPQ MEMO, TPG MEMO, TPS MEMO, NF MEMO, Convert MEMO, OwnerText VARCHAR(255), BitmapKey INTEGER);"
        "CREATE INDEX RulesNew_JointID ON RulesNew(JointID);");
    db.begin();
    for (int c = 0; c < 20; ++c) db.execute("INSERT INTO RulesSubtypes VALUES (?, '-')", {QStringLiteral("Cat%1").arg(c)});
    for (int i = 0; i < kRules; ++i) {
      const bool sub = i % 3 == 0;
      const QString id = QStringLiteral("R%1").arg(i);
      // Complete rules call the sub rule before them; the closure finds them in the list.
      const QString p = sub ? QStringLiteral("d%1. fAIDOUBLE i1 fAIDOUBLE").arg(i)
                            : QStringLiteral("p1003 fAIGETVAR sR%1 fMRVSUB1 d400. fAIDOUBLE").arg(i - i % 3);
      db.execute("INSERT INTO RulesNew (JointID, JointName, Subtypename, Version, P, Q, D, A, BitmapKey) VALUES (?, ?, ?, 1, ?, ?, ?, ?, 0)",
                 {id, "Joint " + id, QStringLiteral("Cat%1").arg(i % 20), p, sub ? QVariant() : QVariant("i1 d2. s\"a b\""),
                  sub ? QVariant() : QVariant("i0 i201 i202"),
                  sub ? QVariant() : QVariant("i201 i1 i1 i20 i100 i1200 i4 sNone i202 i2 i1 i20 i100 i1200 i3 sNone")});
      db.execute("INSERT INTO Rules2nd VALUES (?, ?, ?)", {id, "JOINT " + id, QStringLiteral("Cat%1").arg(i % 20)});
    }
    db.commit();
  }
  QString file() const { return file_; }
  QString out(const char* name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
  QString file_;
};

RuleDatabase& database() {
  static RuleDatabase db;
  return db;
}

// "Export All" of every complete rule: each read from the rule database, the sub-rules they
// call found and read, and the exchange file written.
void BM_ExportWithClosure(benchmark::State& state) {
  const QString rules = database().file();
  QStringList completeRules;
  for (int i = 0; i < kRules; ++i)
    if (i % 3 != 0) completeRules.append(QStringLiteral("R%1").arg(i));
  for (auto _ : state) {
    zelmo::exchange::RuleReader reader(rules);
    QList<zelmo::exchange::ExportRecord> records;
    records.reserve(kRules);
    for (const QString& id : completeRules) records.append(std::move(*reader.read(id, false)));
    zelmo::exchange::followSubRules(records, [&](const QString& id) { return reader.read(id, true); });
    zelmo::exchange::ExportContent content{records, {}, false, {}};
    zelmo::exchange::ExportSources sources;
    sources.databasePath = [&](const QString& name) { return name.toUpper() == "MIRELRULES" ? rules : QString(); };
    zelmo::exchange::writeExchangeFile(database().out("bench.rul").toStdString(), content, sources);
    if (records.size() != kRules) state.SkipWithError("the closure did not find every sub-rule");
  }
}
BENCHMARK(BM_ExportWithClosure)->Unit(benchmark::kMillisecond);

// The same work done with plain SQLite as a careful program would: a new file with the same
// table definitions and index, every row copied by INSERT ... SELECT in one transaction, with
// SQLite's default settings (rollback journal, synced commit).
void BM_PlainSqliteCopy(benchmark::State& state) {
  const QByteArray rules = database().file().toUtf8();
  const QByteArray target = database().out("plain.rul").toUtf8();
  const auto run = [&](sqlite3* db, const QByteArray& sql) {
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    state.SkipWithError(sqlite3_errmsg(db));
    return false;
  };
  for (auto _ : state) {
    QFile::remove(target);
    sqlite3* db = nullptr;
    sqlite3_open(target.constData(), &db);
    QByteArray schema, rows;
    if (run(db, "ATTACH DATABASE '" + rules + "' AS src")) {
      sqlite3_stmt* statement = nullptr;
      sqlite3_prepare_v2(db, "SELECT type, name, sql FROM src.sqlite_master WHERE sql NOT NULL AND name NOT LIKE 'sqlite%' ORDER BY type DESC", -1, &statement, nullptr);
      while (sqlite3_step(statement) == SQLITE_ROW) {
        const QByteArray type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const QByteArray name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        schema += QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 2))) + ";";
        if (type == "table") rows += "INSERT INTO main." + name + " SELECT * FROM src." + name + ";";
      }
      sqlite3_finalize(statement);
      if (run(db, "BEGIN;" + schema + rows + "COMMIT;")) run(db, "DETACH DATABASE src");
    }
    sqlite3_close(db);
  }
}
BENCHMARK(BM_PlainSqliteCopy)->Unit(benchmark::kMillisecond);

// Import: every rule of an exchange file of 5,000 rules read, weighed against the rule base and
// stored into a rule database that has none of them yet (a fresh copy for each run).
class ImportFixture {
 public:
  ImportFixture() {
    QList<zelmo::exchange::ExportRecord> records;
    zelmo::exchange::RuleReader reader(database().file());
    for (int i = 0; i < kRules; ++i) records.append(*reader.read(QStringLiteral("R%1").arg(i), i % 3 == 0));
    zelmo::exchange::ExportSources sources;
    sources.databasePath = [&](const QString& name) { return name.toUpper() == "MIRELRULES" ? database().file() : QString(); };
    zelmo::exchange::writeExchangeFile(exchange().toStdString(), {records, {}, false, {}}, sources);
    createEmptyRules(emptyRules());
  }
  // A rule database with the tables and indexes of the benchmark's, and no rows.
  static void createEmptyRules(const QString& file) {
    platform::db::Connection empty = platform::db::Connection::create(file.toStdString());
    platform::db::Connection rules = platform::db::Connection::openReadOnly(database().file());
    platform::db::Reader schema(rules, "SELECT sql FROM sqlite_master WHERE sql NOT NULL AND name NOT LIKE 'sqlite%' ORDER BY type DESC");
    while (schema.next()) empty.execute(schema.text(0));
  }
  QString exchange() const { return database().out("import.rul"); }
  QString emptyRules() const { return database().out("empty.mdb"); }
  // A fresh rule database without the rules, outside the timing.
  QString freshRules(benchmark::State& state) const {
    state.PauseTiming();
    const QString target = database().out("target.mdb");
    QFile::remove(target);
    QFile::copy(emptyRules(), target);
    state.ResumeTiming();
    return target;
  }
};

const ImportFixture& importFixture() {
  static ImportFixture fixture;
  return fixture;
}

// Reads every rule of the exchange file, weighs it and stores it, as the import does when the
// user ticks every rule for saving.
void importEveryRule(benchmark::State& state, const QString& target, zelmo::rulebase::RuleBase& base) {
  const QList<zelmo::exchange::ImportRow> rows = zelmo::exchange::readImportRules(importFixture().exchange(), base, target, {});
  QList<const zelmo::exchange::ImportRow*> chosen;
  for (const zelmo::exchange::ImportRow& row : rows) chosen.append(&row);
  const zelmo::exchange::StoreResult result = zelmo::exchange::storeImportedRules(chosen, target, base);
  if (result.stored.size() != kRules) state.SkipWithError("not every rule was stored");
}

void BM_ImportRules(benchmark::State& state) {
  const ImportFixture& fixture = importFixture();
  for (auto _ : state) {
    const QString target = fixture.freshRules(state);
    zelmo::rulebase::RuleBase base;
    importEveryRule(state, target, base);
  }
}
BENCHMARK(BM_ImportRules)->Unit(benchmark::kMillisecond);

// The same file imported again over a rule base that holds every rule already (each weighed
// against its stored text, then replaced).
void BM_ImportRulesOverTheirOwn(benchmark::State& state) {
  const QString target = database().out("full.mdb");
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(target);
    QFile::copy(database().file(), target);
    zelmo::rulebase::RuleBase base;
    for (int i = 0; i < kRules; ++i) {
      zelmo::rulebase::RuleRecord& entry = base.ruleTable.emplace_back();
      entry.jointId = QStringLiteral("R%1").arg(i);
      entry.has.fill(true);
    }
    state.ResumeTiming();
    importEveryRule(state, target, base);
  }
}
BENCHMARK(BM_ImportRulesOverTheirOwn)->Unit(benchmark::kMillisecond);

// The same rows written with plain SQLite: ATTACH + INSERT ... SELECT in one transaction, with
// every row the import writes (a "-" for an empty description and a row for each category the
// rule database lacks), so that both leave the very same database.
void BM_PlainSqliteImport(benchmark::State& state) {
  const ImportFixture& fixture = importFixture();
  const QByteArray exchange = fixture.exchange().toUtf8();
  for (auto _ : state) {
    const QByteArray target = fixture.freshRules(state).toUtf8();
    sqlite3* db = nullptr;
    sqlite3_open(target.constData(), &db);
    const QByteArray columns = "JointID, JointName, Contents, Subtypename, Version, BitmapKey, P, Q, D, A, T, TPQ, TPG, TPS, Convert, NF";
    const QByteArray values = "JointID, coalesce(nullif(JointName, ''), '-'), coalesce(nullif(Contents, ''), '-'), Subtypename, Version, "
                              "max(BitmapKey, 0), P, Q, D, A, T, TPQ, TPG, TPS, Convert, NF";
    const QByteArray sql = "ATTACH DATABASE '" + exchange + "' AS x; BEGIN;"
                           "INSERT INTO RulesSubtypes (Subtypename, Description) SELECT Subtypename, '-' FROM"
                           " (SELECT Subtypename, min(rowid) AS first FROM x.RulesNew"
                           "  WHERE Subtypename NOT IN (SELECT Subtypename FROM main.RulesSubtypes) GROUP BY Subtypename) ORDER BY first;"
                           "INSERT INTO RulesNew (" + columns + ") SELECT " + values + " FROM x.RulesNew;"
                           "INSERT INTO Rules2nd (JointID, Subtypename, JointName) SELECT JointID, Subtypename, JointName FROM x.Rules2nd;"
                           "COMMIT; DETACH DATABASE x;";
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_close(db);
  }
}
BENCHMARK(BM_PlainSqliteImport)->Unit(benchmark::kMillisecond);

// The memory of an import of many new rules, as a new installation imports a whole rule base:
// an exchange file of N new one-line rules listed and weighed, ticked as the import dialog ticks
// them (every rule for opening) and every rule for saving, the rules of the windows to open read
// in full, and every rule read again and saved. Reports the peak
// resident memory of the process during the import and its growth over the memory before.
// The rule windows themselves are the shell's: the import opens at most kMostWindowsPerImport.
qint64 residentKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
  return 0;
}

QString newRulesFile(int rules) {
  const QString file = database().out(QStringLiteral("new%1.rul").arg(rules).toUtf8().constData());
  if (QFile::exists(file)) return file;
  platform::db::Connection db = platform::db::Connection::create(file.toStdString());
  db.executeScript(
      "CREATE TABLE RulesSubtypes (Subtypename VARCHAR(50), Description VARCHAR(255));"
      "CREATE TABLE Rules2nd (JointID VARCHAR(32), JointName VARCHAR(64), Subtypename VARCHAR(50));"
      "CREATE TABLE RulesNew (Key INTEGER, JointID VARCHAR(32), JointName VARCHAR(255), Contents MEMO, Subtypename VARCHAR(50),"
      " Version DOUBLE, P MEMO, Q MEMO, D MEMO, A MEMO, T MEMO, TPQ MEMO, TPG MEMO, TPS MEMO, NF MEMO, Convert MEMO,"
      " OwnerText VARCHAR(255), BitmapKey INTEGER);");
  // Made by SQLite itself: a million rows are written in seconds.
  db.begin();
  db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                            "INSERT INTO RulesNew (Key, JointID, JointName, Subtypename, Version, P, Q, BitmapKey) "
                            "SELECT i + 1, 'New' || i, 'Joint New' || i, 'Cat' || (i % 20), 1, 'd' || i || '. fAIDOUBLE i1 fAIDOUBLE', "
                            "'i1 d2.', 0 FROM n")
                 .arg(rules));
  db.execute(QStringLiteral("INSERT INTO Rules2nd SELECT JointID, 'JOINT ' || JointID, Subtypename FROM RulesNew ORDER BY Key"));
  db.commit();
  return file;
}

void BM_ImportManyNewRulesMemory(benchmark::State& state) {
  const int rules = static_cast<int>(state.range(0));
  const QString exchange = newRulesFile(rules);
  const QString target = database().out("new-target.mdb");
  qint64 peak = 0, growth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(target);
    ImportFixture::createEmptyRules(target);
    zelmo::rulebase::RuleBase base;
    // The peak from here on: writing "5" resets the process's peak resident memory to its present one.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    clear.close();
    const qint64 before = residentKb("VmRSS:");
    state.ResumeTiming();
    const zelmo::exchange::ImportList list = zelmo::exchange::readImportList(exchange, base, target, {});
    zelmo::exchange::ImportChoice choice = zelmo::exchange::initialChoice(list, {});
    choice.save.fill(true);
    const zelmo::exchange::RulesToOpen open = zelmo::exchange::rulesToOpen(list, choice);
    benchmark::DoNotOptimize(zelmo::exchange::readImportRows(exchange, list, open.rows, base));
    const zelmo::exchange::StoreResult result =
        zelmo::exchange::storeImportedRules(exchange, list, zelmo::exchange::rulesToSave(list, choice), target, base);
    benchmark::DoNotOptimize(zelmo::exchange::leftClosedReport(list, open, result.stored));
    state.PauseTiming();
    peak = std::max(peak, residentKb("VmHWM:"));
    growth = std::max(growth, residentKb("VmHWM:") - before);
    if (result.stored.size() != rules || open.rows.size() != zelmo::exchange::kMostWindowsPerImport)
      state.SkipWithError("not every rule was stored, or the windows to open are not capped");
    state.ResumeTiming();
  }
  state.counters["file_kb"] = double(QFileInfo(exchange).size()) / 1024;
  state.counters["peak_rss_mb"] = double(peak) / 1024;
  state.counters["rss_growth_mb"] = double(growth) / 1024;
}
BENCHMARK(BM_ImportManyNewRulesMemory)->Arg(1000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The import dialog's part of that: the file's rules read, weighed and listed, the boxes ticked
// and the rule table's model made, then all of it let go as the dialog closes. Reports the
// peak growth and what the process still holds after.
void BM_ImportDialogMemory(benchmark::State& state) {
  const int rules = static_cast<int>(state.range(0));
  const QString exchange = newRulesFile(rules);
  const QString target = database().out("new-target.mdb");
  QFile::remove(target);
  ImportFixture::createEmptyRules(target);
  qint64 growth = 0, held = 0;
  for (auto _ : state) {
    zelmo::rulebase::RuleBase base;
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    clear.close();
    const qint64 before = residentKb("VmRSS:");
    {
      zelmo::exchange::ImportList list = zelmo::exchange::readImportList(exchange, base, target, {});
      zelmo::exchange::ImportChoice choice = zelmo::exchange::initialChoice(list, {});
      zelmo::exchange::ImportRulesModel model(list, choice, {}, {}, {});
      // What a view asks for as it opens: the texts of the first rows, to fit the columns.
      for (int row = 0; row < std::min(model.rowCount(), 1000); ++row)
        for (int column = 0; column < model.columnCount(); ++column) benchmark::DoNotOptimize(model.data(model.index(row, column)));
    }    growth = std::max(growth, residentKb("VmHWM:") - before);
    held = std::max(held, residentKb("VmRSS:") - before);
  }
  state.counters["file_kb"] = double(QFileInfo(exchange).size()) / 1024;
  state.counters["rss_growth_mb"] = double(growth) / 1024;
  state.counters["held_after_mb"] = double(held) / 1024;
}
BENCHMARK(BM_ImportDialogMemory)->Arg(1000)->Arg(10000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
// Last: the heap that storing a million rules leaves behind would hide the growth of what follows.
BENCHMARK(BM_ImportManyNewRulesMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

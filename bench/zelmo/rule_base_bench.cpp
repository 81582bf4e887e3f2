// Loading a generated 5,000-rule base with its call graph, against plainly selecting the same
// rows with SQLite; and splitting rule text into rows, in bytes per second.
#include "platform/db/db.h"
#include "zelmo/rulebase/rule_base_loader.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

namespace {

constexpr int kRules = 5000;

// A rule base of kRules rules in 20 categories: a third sub rules calling the next sub rule
// (a long chain), the rest complete rules calling three sub rules, some empty rules.
class GeneratedRuleBase {
 public:
  GeneratedRuleBase() {
    file_ = dir_.filePath("MirelRules.mdb");
    platform::db::Connection db = platform::db::Connection::create(file_.toStdString());
    db.executeScript(
        "CREATE TABLE RulesSubtypes (Subtypename VARCHAR(50) COLLATE NOCASE, Description VARCHAR(255));"
        "CREATE TABLE Rules2nd (JointID VARCHAR(32) COLLATE NOCASE, JointName VARCHAR(64), Subtypename VARCHAR(50) COLLATE NOCASE);"
        "CREATE TABLE RulesNew (Key INTEGER PRIMARY KEY AUTOINCREMENT, JointID VARCHAR(32) COLLATE NOCASE, JointName VARCHAR(255),"
        " Contents MEMO, Subtypename VARCHAR(50) COLLATE NOCASE, Version DOUBLE, P MEMO, Q MEMO, D MEMO, A MEMO, T MEMO,"
        " TPQ MEMO, TPG MEMO, TPS MEMO, NF MEMO, Convert MEMO, OwnerText VARCHAR(255), BitmapKey INTEGER);");
    db.begin();
    for (int c = 0; c < 20; ++c) db.execute("insert into RulesSubtypes values (?, '-')", {category(c)});
    const int subRules = kRules / 3;
    QRandomGenerator random(42);
    for (int i = 0; i < kRules; ++i) {
      const bool sub = i < subRules;
      const QString id = sub ? QStringLiteral("SUB_%1").arg(i) : QStringLiteral("RULE_%1").arg(i);
      QString p;
      if (sub) {
        p = QStringLiteral("d%1. fAIDOUBLE ").arg(i) + (i + 1 < subRules ? QStringLiteral("sSUB_%1 fMRVSUB1 ").arg(i + 1) : QString());
      } else {
        for (int k = 0; k < 3; ++k) p += QStringLiteral("sSUB_%1 fMRVSUB1 p1001 fAIGETVAR fCT_IF i1 fAIDOUBLE fCT_ENDIF ").arg(random.bounded(subRules));
      }
      const bool empty = !sub && i % 50 == 0;
      const QVariant q = sub ? QVariant() : QVariant("p1001 d15. c5 fAIDOUBLE p1002 d200. c5 fAIDOUBLE p1003 i4 c7 fAIDOUBLE");
      const QString cat = category(i % 20);
      db.execute("insert into Rules2nd values (?, ?, ?)", {id, id.toUpper(), cat});
      db.execute("insert into RulesNew (JointID, JointName, Contents, Subtypename, Version, P, Q, D, A, T, OwnerText, BitmapKey)"
                 " values (?, ?, ?, ?, 1, ?, ?, 'i101 i102', ?, 'sBeam i1 sColumn i2', 'Valmora', 1001)",
                 {id, "Rule " + id, "Generated rule " + id, cat, empty ? QVariant() : QVariant(p), q,
                  sub ? QVariant() : QVariant("i201 i1 i1 i20 i100 i1200 i800 sNone i202 i1 i1 i20 i400 i1200 i800 sNone")});
    }
    db.commit();
  }
  static QString category(int c) { return QStringLiteral("Category%1").arg(c, 2, 10, QChar('0')); }
  const QString& file() const { return file_; }

 private:
  QTemporaryDir dir_;
  QString file_;
};

const GeneratedRuleBase& ruleBase() {
  static GeneratedRuleBase base;
  return base;
}

void loadIntoMemory(const QString& file) {
  zelmo::rulebase::RuleBase base;
  zelmo::rulebase::RuleBaseLoader loader([&](const QString&) { return "DBQ=" + file; }, base);
  loader.loadCategories();
  loader.loadRuleIndex();
  loader.loadRuleParts();
  loader.resolveDependsOn();
  loader.buildUsedBy();
  loader.classifyRules();
  benchmark::DoNotOptimize(base.ruleTable.size());
}

// The same three queries, every column read as text, nothing kept.
void plainSelect(const QString& file) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  size_t bytes = 0;
  for (const char* sql : {"select Subtypename from RulesSubtypes Order by Subtypename",
                          "select JointID,JointName,Subtypename from Rules2nd Order by Subtypename",
                          "select JointID,JointName,Contents,Subtypename,P,Q,D,A,T,TPQ,TPG,TPS,NF,Convert,OwnerText,"
                          "Version,BitmapKey from RulesNew Order by Subtypename"}) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        sqlite3_column_text16(stmt, c);
        bytes += sqlite3_column_bytes16(stmt, c);
      }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  benchmark::DoNotOptimize(bytes);
}

void BM_LoadRuleBaseWithGraph(benchmark::State& state) {
  const QString file = ruleBase().file();
  for (auto _ : state) loadIntoMemory(file);
  state.counters["rules"] = kRules;
}
BENCHMARK(BM_LoadRuleBaseWithGraph)->Unit(benchmark::kMillisecond);

void BM_PlainSqliteSelect(benchmark::State& state) {
  const QString file = ruleBase().file();
  for (auto _ : state) plainSelect(file);
}
BENCHMARK(BM_PlainSqliteSelect)->Unit(benchmark::kMillisecond);

// The load as a multiple of the plain select, measured side by side (target: at most 2).
void BM_LoadToSelectRatio(benchmark::State& state) {
  const QString file = ruleBase().file();
  double load = 0, select = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    loadIntoMemory(file);
    const auto t1 = std::chrono::steady_clock::now();
    plainSelect(file);
    const auto t2 = std::chrono::steady_clock::now();
    load += std::chrono::duration<double>(t1 - t0).count();
    select += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = select > 0 ? load / select : 0;
}
BENCHMARK(BM_LoadToSelectRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SplitPartIntoRows(benchmark::State& state) {
  QString text;
  const QString statement = "sSUB_EndPlate fMRVSUB1 p1004 fAIGETVAR fCT_IF s\"two words\" d10. fAISETVAR fCT_ENDIF rNote ";
  while (text.size() < 1'000'000) text += statement;
  const QString part = state.range(0) == 0 ? QStringLiteral("P") : QStringLiteral("Q");
  for (auto _ : state) {
    QString copy = text;
    benchmark::DoNotOptimize(zelmo::language::formating::splitPartIntoRows(copy, part, true).size());
  }
  state.SetBytesProcessed(state.iterations() * text.size() * qint64(sizeof(QChar)));
}
BENCHMARK(BM_SplitPartIntoRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Where the load's time goes, step by step, with the recordset of the parts query alone for
// comparison (milliseconds per load).
void BM_LoadPhases(benchmark::State& state) {
  const QString file = ruleBase().file();
  const char* names[] = {"categories", "index", "parts", "resolve", "usedBy", "classify", "partsRecordset"};
  double seconds[std::size(names)] = {};
  for (auto _ : state) {
    zelmo::rulebase::RuleBase base;
    zelmo::rulebase::RuleBaseLoader loader([&](const QString&) { return "DBQ=" + file; }, base);
    auto start = std::chrono::steady_clock::now();
    auto lap = [&](int i) {
      const auto now = std::chrono::steady_clock::now();
      seconds[i] += std::chrono::duration<double>(now - start).count();
      start = now;
    };
    loader.loadCategories();
    lap(0);
    loader.loadRuleIndex();
    lap(1);
    loader.loadRuleParts();
    lap(2);
    loader.resolveDependsOn();
    lap(3);
    loader.buildUsedBy();
    lap(4);
    loader.classifyRules();
    lap(5);
    platform::db::Connection connection("DBQ=" + file);
    platform::db::Recordset rs(connection,
                               "select JointID,JointName,Contents,Subtypename,P,Q,D,A,T,TPQ,TPG,TPS,NF,Convert,"
                               "OwnerText,Version,BitmapKey from RulesNew Order by Subtypename");
    benchmark::DoNotOptimize(rs.recordCount());
    lap(6);
  }
  for (size_t i = 0; i < std::size(names); ++i) state.counters[names[i]] = seconds[i] / state.iterations() * 1000;
}
BENCHMARK(BM_LoadPhases)->Iterations(5);

}  // namespace

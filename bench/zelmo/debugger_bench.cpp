// The debugger running a listing of 10,000 statements to its end without user answers, on
// the sample installation's function library; with and without table functions, so that the
// time spent in table lookups shows; and those lookups against the same query made with plain
// SQLite.
#include "platform/db/db.h"
#include "samples/builder/installation.h"
#include "zelmo/debugger/session.h"
#include "zelmo/language/reference_lists.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace zelmo::debugger;

constexpr int kStatements = 10000;

// Each block: stack work, a literal IF with a creating function in each branch, a prompt and
// a class, and either three table functions or as many plain rows.
const QString kBlockHead =
    "i1 d2.5 fAIDOUBLE fAISWITCH fAIREMOVE fAIREMOVE fAIREMOVE i1 fCT_IF d20. fMRVBOLT fCT_ELSE d6. fMRVWELD "
    "fCT_ENDIF p1001 fAIREMOVE c5 fAIREMOVE ";
const QString kTableRows = "sJointBoltSizes fATSETTABLE sM20 fATSETKEY i3 fATGETITEM fAIREMOVE ";
const QString kPlainRows = "sJointBoltSizes fAIREMOVE sM20 fAIREMOVE i3 fAIREMOVE d1. ";

QString ruleText(bool tables) {
  const QString block = kBlockHead + (tables ? kTableRows : kPlainRows);
  const int tokensPerBlock = int(block.split(' ', Qt::SkipEmptyParts).size());
  QString text;
  for (int n = 0; n < kStatements; n += tokensPerBlock) text += block;
  return text;
}

class Silent : public DebugUi {
 public:
  void error(const QString& text) override { errors.append(text); }
  void information(const QString&) override {}
  std::optional<bool> askBranch(int, int) override { return std::nullopt; }
  QString askComparison(const QString&) override { return "0"; }
  std::optional<int> askNumber(const QString&, double) override { return std::nullopt; }
  QStringList errors;
};

class OneRule : public RuleSource {
 public:
  std::optional<RuleText> findRule(const QString&) override { return rule; }
  bool isRuleAvailable(const QString&) override { return false; }
  RuleText rule;
};

// The sample installation, built once for the program.
struct Sample {
  Sample() {
    samples::buildInstallation(std::filesystem::path(SUITE_SOURCE_DIR) / "samples", dir.path().toStdString(), {});
  }
  std::filesystem::path database(const QString& name) const {
    return std::filesystem::path(dir.path().toStdString()) / "host" / "Tavrina" / "Data" / (name.toStdString() + ".mdb");
  }
  zelmo::ConnectionStringLookup lookup() const {
    return [this](const QString& name) {
      return "DBQ=" + QString::fromStdString(database(name == u"MirelProfiles" ? "MirelProfiles2010" : name).string());
    };
  }
  QTemporaryDir dir;
};

const Sample& sample() {
  static const Sample s;
  return s;
}

void runListing(benchmark::State& state, bool tables) {
  const auto lookup = sample().lookup();
  zelmo::language::ReferenceLists references(lookup);
  references.loadClasses();
  references.loadInputParams();
  references.loadTables();
  HostLookups host(lookup, references);
  OneRule rules;
  rules.rule.complete = true;
  rules.rule.p = ruleText(tables);
  Silent ui;
  DebugSession session({ui, [](int n) { return QString::number(n); }, host, rules, [](const QString&) { return true; },
                        [] { return 4; }, [&] { return loadSignatures(lookup); }});
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    session.start(0, ActiveWindow::CompleteRule, "BENCH");
    rows = int(session.listing().size());
    state.ResumeTiming();
    session.runToMark();
  }
  if (!ui.errors.isEmpty() || !session.engine().running) state.SkipWithError("the listing did not run to its end");
  state.counters["statements/s"] = benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_RunListingWithTables(benchmark::State& state) { runListing(state, true); }
void BM_RunListingWithoutTables(benchmark::State& state) { runListing(state, false); }

// The table lookup of the table functions, as the debugger makes it.
void BM_TableLookupOurs(benchmark::State& state) {
  const auto lookup = sample().lookup();
  zelmo::language::ReferenceLists references(lookup);
  references.loadTables();
  HostLookups host(lookup, references);
  const zelmo::language::TableListEntry* entry = host.findTable("JointBoltSizes");
  for (auto _ : state) benchmark::DoNotOptimize(host.tableColumns(*entry));
  state.counters["lookups/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The same query with plain SQLite on an open connection.
void BM_TableLookupPlainSqlite(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(sample().database("MirelRules").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", -1, &stmt,
                       nullptr);
    sqlite3_bind_text(stmt, 1, "JointBoltSizes", -1, SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, "JointBoltSizes", -1, SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
      benchmark::DoNotOptimize(sqlite3_column_text(stmt, 1));
      benchmark::DoNotOptimize(sqlite3_column_int(stmt, 2));
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  state.counters["lookups/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RunListingWithTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunListingWithoutTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableLookupOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableLookupPlainSqlite)->Unit(benchmark::kMicrosecond);

}  // namespace

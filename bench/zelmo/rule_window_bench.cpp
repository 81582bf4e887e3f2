// Opening a complete rule of ten parts of 500 rows each into a rule window, laid out and
// coloured, against reading the same row with plain SQLite.
#include "platform/db/db.h"
#include "zelmo/editor/part_layout.h"
#include "zelmo/editor/rule_window.h"
#include "zelmo/language/colouring.h"
#include "zelmo/rulebase/stored_rule.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using zelmo::language::ColourSpan;
using zelmo::language::TokenKind;

constexpr int kRowsPerPart = 500;

// One rule whose ten parts hold kRowsPerPart rows of three tokens each.
class BigRule {
 public:
  BigRule() {
    file_ = dir_.filePath("MirelRules.mdb");
    platform::db::Connection db = platform::db::Connection::create(file_.toStdString());
    db.executeScript(
        "CREATE TABLE Rules2nd (JointID VARCHAR(32) COLLATE NOCASE, JointName VARCHAR(64), Subtypename VARCHAR(50));"
        "CREATE TABLE RulesNew (JointID VARCHAR(32) COLLATE NOCASE, JointName VARCHAR(255), Contents MEMO,"
        " Subtypename VARCHAR(50), Version DOUBLE, P MEMO, Q MEMO, D MEMO, A MEMO, T MEMO, TPQ MEMO, TPG MEMO,"
        " TPS MEMO, NF MEMO, Convert MEMO, OwnerText VARCHAR(255), BitmapKey INTEGER);");
    QString part;
    for (int row = 0; row < kRowsPerPart; ++row) part += QStringLiteral("i%1 d%1.5 fAIDOUBLE ").arg(row);
    QVariantList values{"BIG"};
    for (int p = 0; p < 10; ++p) values.append(part);
    db.execute("insert into RulesNew (JointID, P, Q, D, A, T, TPQ, TPG, TPS, NF, Convert, Version, BitmapKey)"
               " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1)",
               values);
    db.execute("insert into Rules2nd values ('BIG', 'Big', 'Beams')");
  }
  const QString& file() const { return file_; }

 private:
  QTemporaryDir dir_;
  QString file_;
};

const BigRule& bigRule() {
  static BigRule rule;
  return rule;
}

QApplication& application() {
  static int argc = 1;
  static char name[] = "zelmo_window_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

// A token colouring by first letter, standing for the language tools' in the measurement.
std::vector<ColourSpan> colourByLetter(QStringView text) {
  std::vector<ColourSpan> spans;
  for (qsizetype i = 0; i < text.size();) {
    while (i < text.size() && text[i].isSpace()) ++i;
    const qsizetype start = i;
    while (i < text.size() && !text[i].isSpace()) ++i;
    if (i == start) break;
    const char16_t first = text[start].unicode();
    const TokenKind kind = first == u'i' ? TokenKind::Integer : first == u'd' ? TokenKind::Double
                           : first == u'f' ? TokenKind::Function : TokenKind::Plain;
    spans.push_back({start, i - start, kind});
  }
  return spans;
}

void BM_OpenCompleteRuleWindow(benchmark::State& state) {
  application();
  const QString file = bigRule().file();
  zelmo::editor::RuleWindowServices services;
  for (auto _ : state) {
    zelmo::editor::RuleWindow window(zelmo::editor::WindowKind::Complete, 1, services);
    for (int part = 0; part < 10; ++part) window.editor(part)->setColouring(colourByLetter);
    const auto stored = zelmo::rulebase::readStoredRule([&](const QString&) { return "DBQ=" + file; }, "big");
    for (int part = 0; part < 10; ++part)
      window.writePart(part, zelmo::editor::rowLayout(stored->parts[part],
                                                       zelmo::editor::RuleWindow::partNames()[part], 2));
    window.markSaved();
    benchmark::DoNotOptimize(window.editor(9)->length());
  }
}
BENCHMARK(BM_OpenCompleteRuleWindow)->Unit(benchmark::kMillisecond);

// The parts of the opening: an empty window, and the layout alone.
void BM_EmptyWindow(benchmark::State& state) {
  application();
  zelmo::editor::RuleWindowServices services;
  for (auto _ : state) {
    zelmo::editor::RuleWindow window(zelmo::editor::WindowKind::Complete, 1, services);
    benchmark::DoNotOptimize(window.editor(9));
  }
}
BENCHMARK(BM_EmptyWindow)->Unit(benchmark::kMillisecond);

void BM_LayoutOfTheParts(benchmark::State& state) {
  const QString file = bigRule().file();
  const auto stored = zelmo::rulebase::readStoredRule([&](const QString&) { return "DBQ=" + file; }, "big");
  for (auto _ : state)
    for (int part = 0; part < 10; ++part)
      benchmark::DoNotOptimize(zelmo::editor::rowLayout(stored->parts[part], zelmo::editor::RuleWindow::partNames()[part], 2));
}
BENCHMARK(BM_LayoutOfTheParts)->Unit(benchmark::kMillisecond);

void BM_PlainSqliteReadOfTheRule(benchmark::State& state) {
  const QByteArray file = bigRule().file().toUtf8();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "select P,Q,D,A,T,TPQ,TPG,TPS,NF,Convert from RulesNew where JointID = ?", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, "big", -1, SQLITE_STATIC);
    size_t bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
      for (int c = 0; c < 10; ++c) bytes += strlen(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_PlainSqliteReadOfTheRule)->Unit(benchmark::kMillisecond);

}  // namespace

// Save All of 500 edited rules in a rule database of 2,000, against the same rows written with
// plain SQLite in one transaction; and the same rules saved one by one, a transaction each.
#include "platform/db/db.h"
#include "zelmo/rulebase/rule_base_loader.h"
#include "zelmo/rulebase/stored_rule.h"
#include "zelmo/saving/save_rule.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace zelmo;

constexpr int kStored = 2000;
constexpr int kEdited = 500;

QString schema() {
  QFile f(QStringLiteral(SUITE_SOURCE_DIR "/samples/databases/Tavrina/Data/MirelRules.mdb/10-zelmo-schema.sql"));
  f.open(QIODevice::ReadOnly);
  return QString::fromUtf8(f.readAll());
}

QString category(int i) { return QStringLiteral("Cat%1").arg(i % 20); }
QString qPart(int i) { return QStringLiteral("p1 d%1. c5 fAIDOUBLE p2 i4 c7 fAIDOUBLE").arg(i % 20); }

QString createRuleDatabase(const QString& file) {
  platform::db::Connection db = platform::db::Connection::create(file.toStdString());
  db.executeScript(schema());
  db.begin();
  for (int c = 0; c < 20; ++c) db.execute("INSERT INTO RulesSubtypes VALUES (?, '-')", {category(c)});
  for (int i = 0; i < kStored; ++i) {
    const QString id = QStringLiteral("R%1").arg(i);
    db.execute("INSERT INTO RulesNew (JointID, JointName, Contents, Subtypename, Version, P, Q, D, A, OwnerText, BitmapKey)"
               " VALUES (?, ?, 'long', ?, 1, 'i1 fAIDOUBLE', ?, 'i0 i201', 'i201 i1 i1 i20 sNone', 'Owner', 0)",
               {id, "Joint " + id, category(i), qPart(i)});
    db.execute("INSERT INTO Rules2nd VALUES (?, ?, ?)", {id, "JOINT " + id, category(i)});
  }
  db.commit();
  return file;
}

// The rule database, built once for the whole run.
const QString& ruleDatabase() {
  static QTemporaryDir dir;
  static const QString file = createRuleDatabase(dir.filePath("MirelRules.mdb"));
  return file;
}

// Answers nothing: Save All asks no question of named rules.
struct NoQuestions : saving::SaveQuestions {
  std::optional<Naming> nameNewRule(const saving::WindowRule&) override { return std::nullopt; }
  std::optional<QString> saveAsName(const saving::WindowRule&) override { return std::nullopt; }
  saving::SaveAnswer askSave(const QString&, bool) override { return saving::SaveAnswer::Yes; }
  bool saveDespiteCategory(const QString&) override { return true; }
  // Each window keeps the stamp of its last save: nobody else changes the rules.
  bool overwriteStored(const QString& id, saving::StoredChange) override {
    throw std::runtime_error(("asked about " + id).toStdString());
  }
  void tell(const QString& text) override { throw std::runtime_error(text.toStdString()); }
};

QList<saving::WindowRule> editedRules() {
  QList<saving::WindowRule> rules;
  for (int i = 0; i < kEdited; ++i) {
    saving::WindowRule rule;
    rule.id = QStringLiteral("R%1").arg(i);
    rule.category = category(i);
    rule.modified = true;
    rule.parts[rulebase::P] = QStringLiteral("i1 fAIDOUBLE\r\ni%1 fAIDOUBLE").arg(i);
    rule.parts[rulebase::Q] = qPart(i);
    rule.parts[rulebase::D] = "i0 i201";
    rule.parts[rulebase::A] = "i201 i1 i1 i20 sNone";
    rule.version = "2";
    rule.bitmapKey = "0";
    rule.ownerText = "Owner";
    rule.jointName = "Joint " + rule.id;
    rule.contents = "long";
    rule.jointName2nd = "JOINT " + rule.id;
    rules << rule;
  }
  return rules;
}

struct Session {
  rulebase::RuleBase base;
  ConnectionStringLookup lookup = [](const QString&) { return ruleDatabase(); };
  QList<saving::WindowRule> rules = editedRules();
  NoQuestions questions;
  Session() {
    rulebase::RuleBaseLoader loader(lookup, base);
    loader.loadCategories();
    loader.loadRuleIndex();
    loader.loadRuleParts();
    loader.classifyRules();
    // As the windows read the rules.
    for (saving::WindowRule& rule : rules) rule.storedStamp = rulebase::readRuleStamp(lookup, rule.id);
  }
  // As a window keeps what its save stored.
  void saved(saving::WindowRule& rule, const saving::SaveReport& report) const { rule.storedStamp = report.stamp; }
};

void BM_SaveAll(benchmark::State& state) {
  Session session;
  for (auto _ : state) {
    saving::SaveContext context{session.lookup, session.base, {}};
    const QList<saving::SaveReport> reports =
        saving::saveRuleWindows(context, session.rules, saving::SaveCall::SaveAll, session.questions);
    for (qsizetype i = 0; i < reports.size(); ++i) session.saved(session.rules[i], reports[i]);
  }
}
BENCHMARK(BM_SaveAll)->Unit(benchmark::kMillisecond);

void BM_SaveEachRuleAlone(benchmark::State& state) {
  Session session;
  for (auto _ : state) {
    saving::SaveContext context{session.lookup, session.base, {}};
    for (saving::WindowRule& rule : session.rules)
      session.saved(rule, saving::saveRuleWindow(context, rule, saving::SaveCall::SaveAll, session.questions));
  }
}
BENCHMARK(BM_SaveEachRuleAlone)->Unit(benchmark::kMillisecond);

// The same two rows per rule, the parts already in their stored one-line form.
void BM_PlainSqliteSave(benchmark::State& state) {
  const QByteArray file = ruleDatabase().toUtf8();
  const QList<saving::WindowRule> rules = editedRules();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open(file.constData(), &db);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* rulesNew = nullptr;
    sqlite3_stmt* rules2nd = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE RulesNew SET JointName=?, Contents=?, P=?, Q=?, D=?, A=?, T=NULL, TPQ=NULL, TPG=NULL,"
                       " TPS=NULL, Convert=NULL, NF=NULL, OwnerText=?, BitmapKey=0, Version=2, Subtypename=? WHERE JointID=?",
                       -1, &rulesNew, nullptr);
    sqlite3_prepare_v2(db, "UPDATE Rules2nd SET JointName=?, Subtypename=? WHERE JointID=?", -1, &rules2nd, nullptr);
    for (const saving::WindowRule& rule : rules) {
      const QByteArray values[] = {rule.jointName.toUtf8(), rule.contents.toUtf8(),
                                   QString(rule.parts[0]).replace("\r\n", " ").toUtf8(), rule.parts[1].toUtf8(),
                                   rule.parts[2].toUtf8(), rule.parts[3].toUtf8(), rule.ownerText.toUtf8(),
                                   rule.category.toUtf8(), rule.id.toUtf8()};
      for (int v = 0; v < 9; ++v) sqlite3_bind_text(rulesNew, v + 1, values[v].constData(), -1, SQLITE_TRANSIENT);
      sqlite3_step(rulesNew);
      sqlite3_reset(rulesNew);
      const QByteArray second[] = {rule.jointName2nd.toUtf8(), rule.category.toUtf8(), rule.id.toUtf8()};
      for (int v = 0; v < 3; ++v) sqlite3_bind_text(rules2nd, v + 1, second[v].constData(), -1, SQLITE_TRANSIENT);
      sqlite3_step(rules2nd);
      sqlite3_reset(rules2nd);
    }
    sqlite3_finalize(rulesNew);
    sqlite3_finalize(rules2nd);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_PlainSqliteSave)->Unit(benchmark::kMillisecond);

}  // namespace

// Import from exchange files: reading, weighing against the rule base, storing; and files
// built to do harm.
#include "zelmo/exchange/export_run.h"
#include "zelmo/exchange/export_writer.h"
#include "zelmo/exchange/import_reader.h"
#include "zelmo/exchange/import_store.h"

#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "tests/support/qt_printers.h"
#include "tests/zelmo/exchange/sample_databases.h"
#include "zelmo/language/token_rows.h"
#include "zelmo/rulebase/rule_base_loader.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zelmo::exchange {
namespace {

namespace fs = std::filesystem;
using testing::sqlite3;
using platform::db::Connection;

class ImportTest : public ::testing::Test {
 protected:
  ImportTest() {
    rulebase::RuleBaseLoader(lookup(), base).loadAll();
    // An exchange file of three sample rules, written by the export.
    ExportContent content;
    for (const char* id : {"BC_EndPlate", "SUB_EndPlate", "BB_Notched"})
      content.rules.append(*readRuleForExport(lookup()("MirelRules"), id, QString(id).startsWith("SUB")));
    content.tables = {"StiffenerTypes"};
    ExportSources sources;
    sources.databasePath = [this](const QString& name) { return path(name); };
    sources.tableList = &tables;
    writeExchangeFile(file(), content, sources);
  }
  QString path(const QString& name) const { return platform::db::databasePathFromConnectionString(lookup()(name)); }
  ConnectionStringLookup lookup() const { return testing::sampleDatabases(sample); }
  fs::path file() const { return out.path() / "in.rul"; }
  QString fileName() const { return QString::fromStdString(file().string()); }
  QList<ImportRow> read(const OpenWindowText& open = {}) {
    return readImportRules(fileName(), base, lookup()("MirelRules"), open);
  }

  testing_support::SampleInstallation sample;
  testing_support::TempDir out;
  rulebase::RuleBase base;
  QList<language::TableListEntry> tables{{"StiffenerTypes", "STIFFENERTYPES", {}, "MirelDetails"}};
};

// The line form compares rules: each row of the split part, its tokens joined by one blank,
// trimmed, empty rows left out. Texts with quoted blanks, tabs, line breaks and comments.
TEST(RuleTextTest, LinesAreTheSplitRowsJoined) {
  for (const QString& text : {QString(), QString("  \r\n "), QString("i1 d2. s\"a  b\" fAIDOUBLE"),
                              QString("p1003\tfAIGETVAR\r\nsR3 fMRVSUB1\rd400. rNote fAIDOUBLE"),
                              QString("s\"x\"s\"y\" fA s\"open end"), QString("FCT_IF i1 fX FCT_ENDIF \u00a0i2\u00a0")}) {
    for (const QString& part : language::kPartNames) {
      RuleText expected{QStringLiteral("--part %1--").arg(part)};
      QString flat = text;
      for (const language::TokenRow& row : language::formating::splitPart(language::formating::lineBreaksToBlanks(flat).trimmed(), part, true)) {
        const QString line = row.join(' ').trimmed();
        if (!line.isEmpty()) expected.append(line);
      }
      RuleText lines;
      appendPart(lines, part, text);
      EXPECT_EQ(lines, expected) << text.toStdString() << " in " << part.toStdString();
    }
  }
}

// The stored texts, made without the lines, are what reading the parts back from the lines
// gives, for complete rules, sub-rules (a Q part without statements) and statements that read
// like a part marker.
TEST(RuleTextTest, StoredTextsAreThePartsOfTheLines) {
  const std::array<QString, 10> complete{"p1003\tfAIGETVAR\r\nsR3 fMRVSUB1", "i1 d2. s\"a  b\"", "i0 i201", "", "  ", "i7", "", "", "s\"n\"", "i9"};
  std::array<QString, 10> sub = complete;
  sub[1] = " \r\n";
  std::array<QString, 10> markerLike = complete;
  markerLike[2] = "--PART Q-- i3";
  // Texts in the stored form already, and texts that only look so.
  const std::array<QString, 10> storedForm{"p1003 fAIGETVAR sR3 fMRVSUB1", "i1 rNote d2.", "s\"x\" fA i1", "i1  fA", "i1 fA ",
                                           "i1\u00a0fA \u00a0", "i1 r-- fA", "i1\tfA", " i9", "i1 d-2. fA"};
  for (const auto& parts : {complete, sub, markerLike, storedForm}) {
    bool subRule = false, subRuleOfLines = false;
    const RuleText lines = exchangeRuleText(parts, subRuleOfLines);
    const std::array<QString, 10> stored = exchangeStoredTexts(parts, subRule);
    EXPECT_EQ(subRule, subRuleOfLines);
    std::array<QString, 10> expected = partTexts(lines);
    for (QString& text : expected) text = text.trimmed();
    EXPECT_EQ(stored, expected) << lines.join('|').toStdString();
    EXPECT_TRUE(sameRule(stored, lines));
    expected = partTexts(ruleText(parts, false));
    for (QString& text : expected) text = text.trimmed();
    EXPECT_EQ(storedTexts(parts), expected);
  }
}

TEST_F(ImportTest, RowsKnowTheirKindAndStanding) {
  Connection(lookup()("MirelRules")).execute("UPDATE RulesNew SET P = 'i5 fAIDOUBLE' WHERE JointID = 'BB_Notched'");
  const QList<ImportRow> rows = read([](const QString& id, bool sub) -> std::optional<RuleText> {
    if (!sub || id != "SUB_EndPlate") return std::nullopt;
    return ruleText({"i1 fAIDOUBLE"}, true);
  });
  ASSERT_EQ(rows.size(), 3);
  const struct {
    const char* id;
    bool sub, inBase, sameBase, open, sameWindow, ticked;
  } expected[] = {
      {"BC_EndPlate", false, true, true, false, false, false},
      {"SUB_EndPlate", true, true, true, true, false, true},
      {"BB_Notched", false, true, false, false, false, true},
  };
  for (int i = 0; i < 3; ++i) {
    const ImportRow& r = rows[i];
    const auto& e = expected[i];
    EXPECT_EQ(r.jointId, e.id);
    EXPECT_EQ(r.subRule, e.sub) << e.id;
    EXPECT_EQ(r.inRuleBase, e.inBase) << e.id;
    EXPECT_EQ(r.sameAsRuleBase(), e.sameBase) << e.id;
    EXPECT_EQ(r.open, e.open) << e.id;
    EXPECT_EQ(r.sameAsWindow(), e.sameWindow) << e.id;
    EXPECT_EQ(r.openByDefault(), e.ticked) << e.id;
  }
}

TEST_F(ImportTest, StoringRestoresTheRuleAndFollowsInMemory) {
  const QString before = sqlite3(path("MirelRules").toStdString(), "SELECT P FROM RulesNew WHERE JointID = 'BB_Notched'");
  Connection(lookup()("MirelRules")).execute("UPDATE RulesNew SET P = 'i5 fAIDOUBLE' WHERE JointID = 'BB_Notched'");
  QList<ImportRow> rows = read();
  EXPECT_EQ(storeImportedRules({&rows[2]}, lookup()("MirelRules"), base).stored, QStringList{"BB_Notched"});
  EXPECT_EQ(sqlite3(path("MirelRules").toStdString(), "SELECT count(*), P FROM RulesNew WHERE JointID = 'BB_Notched'"), "1|" + before);

  // Under a new name, in a new category: a new rule beside the old one.
  ImportRow renamed = rows[0];
  renamed.newName = "bc_copy";
  renamed.subtypename = "Imported";
  QStringList added;
  storeImportedRules({&renamed}, lookup()("MirelRules"), base, {[&](const QString& c) { added << "cat " + c; },
                                                                [&](const QString& id, const QString&, bool) { added << "rule " + id; }, {}});
  EXPECT_EQ(added, (QStringList{"cat Imported", "rule bc_copy"}));
  EXPECT_EQ(sqlite3(path("MirelRules").toStdString(), "SELECT count(*) FROM RulesNew WHERE JointID IN ('BC_EndPlate', 'bc_copy')"), "2");
  EXPECT_EQ(sqlite3(path("MirelRules").toStdString(), "SELECT Description FROM RulesSubtypes WHERE Subtypename = 'Imported'"), "-");
  EXPECT_GE(base.findRule("bc_copy"), 0);
}

TEST_F(ImportTest, ARefusedRuleLeavesNoRowsWhileTheOthersAreStored) {
  Connection(lookup()("MirelRules")).execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON Rules2nd WHEN NEW.JointID = 'fresh' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  QList<ImportRow> rows = read();
  rows[0].newName = "fresh";  // refused half way: its RulesNew row and its new category go again
  rows[0].subtypename = "Brand new";
  rows[2].newName = "after";
  const std::string rules = path("MirelRules").toStdString();
  const auto entries = base.ruleTable.size();
  QStringList added;
  const StoreResult result = storeImportedRules({&rows[0], &rows[2]}, lookup()("MirelRules"), base,
                                                {[&](const QString& c) { added << c; }, [&](const QString& id, const QString&, bool) { added << id; }, {}});
  EXPECT_EQ(result.stored, QStringList{"after"});
  ASSERT_EQ(result.failures.size(), 1);
  EXPECT_TRUE(result.failures[0].startsWith("fresh: ")) << result.failures[0].toStdString();
  EXPECT_EQ(sqlite3(rules, "SELECT count(*) FROM RulesNew WHERE JointID IN ('fresh', 'after'); SELECT count(*) FROM RulesSubtypes WHERE Subtypename = 'Brand new'"),
            "1\n0");
  EXPECT_EQ(base.ruleTable.size(), entries + 1);
  EXPECT_EQ(added, QStringList{"after"});
  EXPECT_LT(base.findRule("fresh"), 0);
  EXPECT_LT(base.findCategory("Brand new"), 0);
  EXPECT_TRUE(base.ruleTable[base.findRule("after")].usedBy.isEmpty());
}

// A refused rule gives its new rowids back to SQLite, which hands them to the next rule: a later
// row of the refused id is a new row and overwrites none. A category that differs from a known
// one only in letter case is that one, in memory as in the database.
TEST_F(ImportTest, ARefusedRuleLeavesNothingForLaterRowsOfItsId) {
  Connection(lookup()("MirelRules")).execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON Rules2nd WHEN NEW.JointID = 'fresh' COLLATE BINARY BEGIN SELECT RAISE(ABORT, 'refused'); END");
  QList<ImportRow> rows = read();
  rows[0].newName = "fresh";
  rows[2].newName = "after";
  rows[2].subtypename = "beambeam";
  ImportRow again = rows[2];
  again.newName = "FRESH";
  const auto categories = base.categoryTable.size();
  QStringList added;
  const StoreResult result = storeImportedRules({&rows[0], &rows[2], &again}, lookup()("MirelRules"), base,
                                                {[&](const QString& c) { added << c; }, {}, {}});
  EXPECT_EQ(result.stored, (QStringList{"after", "FRESH"}));
  EXPECT_EQ(sqlite3(path("MirelRules").toStdString(),
                    "SELECT JointID FROM RulesNew WHERE JointID IN ('after', 'fresh') ORDER BY Key; "
                    "SELECT count(*) FROM RulesSubtypes WHERE Subtypename = 'beambeam'"),
            "after\nFRESH\n1");
  EXPECT_TRUE(added.isEmpty());
  EXPECT_EQ(base.categoryTable.size(), categories);
}

// SQLite refuses the commit itself: every connection opened meanwhile gets a commit hook that
// turns its commit into a rollback. Nothing is stored, every rule is named, and the rule base in
// memory and the trees stay as they were.
TEST_F(ImportTest, ACommitThatFailsStoresNothingAndNamesEveryRule) {
  QList<ImportRow> rows = read();
  rows[0].newName = "fresh";
  rows[0].subtypename = "Brand new";
  const std::string rules = path("MirelRules").toStdString();
  const QString before = sqlite3(rules, "SELECT * FROM RulesNew; SELECT * FROM Rules2nd; SELECT * FROM RulesSubtypes");
  const auto entries = base.ruleTable.size();
  QStringList added;
  using EntryPoint = int (*)(struct sqlite3*, const char**, const sqlite3_api_routines*);
  const EntryPoint refuseCommits = [](struct sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_commit_hook(db, [](void*) { return 1; }, nullptr);
    return SQLITE_OK;
  };
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(refuseCommits));
  const StoreResult result = storeImportedRules({&rows[0], &rows[2]}, lookup()("MirelRules"), base,
                                                {[&](const QString& c) { added << c; }, [&](const QString& id, const QString&, bool) { added << id; }, {}});
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(refuseCommits));
  EXPECT_TRUE(result.stored.isEmpty());
  ASSERT_EQ(result.failures.size(), 2);
  EXPECT_TRUE(result.failures[0].startsWith("fresh: ")) << result.failures[0].toStdString();
  EXPECT_TRUE(result.failures[1].startsWith("BB_Notched: ")) << result.failures[1].toStdString();
  EXPECT_EQ(sqlite3(rules, "SELECT * FROM RulesNew; SELECT * FROM Rules2nd; SELECT * FROM RulesSubtypes"), before);
  EXPECT_EQ(base.ruleTable.size(), entries);
  EXPECT_LT(base.findRule("fresh"), 0);
  EXPECT_LT(base.findCategory("Brand new"), 0);
  EXPECT_TRUE(added.isEmpty());
}

TEST_F(ImportTest, TablesAreCopiedAndExistingOnesReplacedOnlyWhenConfirmed) {
  QStringList refused;
  const auto databasePath = [this](const QString& name) { return path(name); };
  const QList<ImportTableEntry> entries = readImportTables(fileName(), databasePath, {"MirelDetails"}, refused);
  ASSERT_EQ(entries.size(), 1);
  EXPECT_TRUE(entries[0].exists);
  Connection(lookup()("MirelDetails")).execute("DELETE FROM StiffenerTypes");
  EXPECT_TRUE(importTables(fileName(), entries, databasePath, [](const ImportTableEntry&) { return false; }).isEmpty());
  EXPECT_EQ(sqlite3(path("MirelDetails").toStdString(), "SELECT count(*) FROM StiffenerTypes"), "0");
  EXPECT_TRUE(importTables(fileName(), entries, databasePath, [](const ImportTableEntry&) { return true; }).isEmpty());
  EXPECT_EQ(sqlite3(path("MirelDetails").toStdString(), "SELECT count(*) FROM StiffenerTypes"), sqlite3(file(), "SELECT count(*) FROM StiffenerTypes"));
}

TEST_F(ImportTest, HostileFileImportsNothingItMustNot) {
  // The file names the program's own tables, a table with quotes in its name, rows of another
  // message class, and an id with path characters.
  Connection hostile = Connection::openFile(file());
  hostile.executeScript(
      "INSERT INTO PozitionOfExpTable VALUES ('RulesNew', 'MirelRules'), ('ErrorMessages', 'MirelControlStructure'),"
      "  ('x\"; DROP TABLE Bolts; --', 'MirelDetails'), ('Elsewhere', 'NotACatalogue');"
      "CREATE TABLE \"x\"\"; DROP TABLE Bolts; --\" (a);"
      "CREATE TABLE Elsewhere (a);"
      "INSERT INTO ErrorMessages (ErrorClass, ErrorType, ErrorNumber, ErrorText) VALUES"
      "  ('Zelmo', 'CAP', 1, 'overwritten'), ('GUI', 'PRP', 424242, 'new prompt');"
      "INSERT INTO RulesNew (Key, JointID, Q) VALUES (9, '../../etc', 'i1');");
  QStringList refused;
  const auto databasePath = [this](const QString& name) { return path(name); };
  const QList<ImportTableEntry> entries = readImportTables(fileName(), databasePath, {"MirelDetails", "MirelRules"}, refused);
  QStringList offered;
  for (const ImportTableEntry& e : entries) offered.append(e.table);
  EXPECT_EQ(offered, (QStringList{"StiffenerTypes", "x\"; DROP TABLE Bolts; --"}));
  EXPECT_EQ(refused.size(), 3) << refused.join("\n").toStdString();
  // The odd name is only ever an identifier: it becomes a table of that very name.
  EXPECT_TRUE(importTables(fileName(), {entries[1]}, databasePath, {}).isEmpty());
  EXPECT_EQ(sqlite3(path("MirelDetails").toStdString(), "SELECT count(*) FROM sqlite_master WHERE name = 'x\"; DROP TABLE Bolts; --'"), "1");

  const QString control = path("MirelControlStructure");
  const QString own = sqlite3(control.toStdString(), "SELECT * FROM ErrorMessages WHERE ErrorClass = 'Zelmo' ORDER BY 1, 2, 3");
  EXPECT_TRUE(importMessages(fileName(), control).isEmpty());
  EXPECT_EQ(sqlite3(control.toStdString(), "SELECT * FROM ErrorMessages WHERE ErrorClass = 'Zelmo' ORDER BY 1, 2, 3"), own);
  EXPECT_EQ(sqlite3(control.toStdString(), "SELECT ErrorText FROM ErrorMessages WHERE ErrorNumber = 424242"), "new prompt");
  EXPECT_TRUE(importMessages(fileName(), control).isEmpty());  // again: replaced, not doubled
  EXPECT_EQ(sqlite3(control.toStdString(), "SELECT count(*) FROM ErrorMessages WHERE ErrorNumber = 424242"), "1");

  const QList<ImportRow> rows = read();
  EXPECT_FALSE(rows.last().idProblem.isEmpty());
  EXPECT_FALSE(rows.last().openByDefault());
}

TEST_F(ImportTest, FilesThatAreNoExchangeFilesAreRefusedClearly) {
  const struct {
    const char* what;
    QByteArray content;
  } cases[] = {{"text", "not a database at all"}, {"empty SQLite", QByteArray()}, {"truncated", QByteArray()}};
  QFile original(fileName());
  original.open(QIODevice::ReadOnly);
  const QByteArray whole = original.readAll();
  for (const auto& c : cases) {
    const fs::path bad = out.path() / (std::string(c.what) + ".rul");
    QFile f(QString::fromStdString(bad.string()));
    f.open(QIODevice::WriteOnly);
    f.write(std::string(c.what) == "truncated" ? whole.left(whole.size() / 3) : c.content);
    f.close();
    try {
      readImportRules(QString::fromStdString(bad.string()), base, lookup()("MirelRules"), {});
      ADD_FAILURE() << c.what;
    } catch (const ImportError& e) {
      EXPECT_TRUE(e.message().contains("not a rule exchange file")) << c.what << ": " << e.message().toStdString();
    }
  }
}

}  // namespace
}  // namespace zelmo::exchange

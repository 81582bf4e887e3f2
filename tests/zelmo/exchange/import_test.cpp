// Import from exchange files: reading, weighing against the rule base, storing; and files
// built to do harm.
#include "zelmo/exchange/export_run.h"
#include "zelmo/exchange/exchange_file.h"
#include "zelmo/exchange/export_writer.h"
#include "zelmo/exchange/import_reader.h"
#include "zelmo/exchange/import_store.h"

#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "tests/support/database_states.h"
#include "tests/support/failing_disk.h"
#include "tests/support/qt_printers.h"
#include "tests/support/stranger_database.h"
#include "tests/zelmo/exchange/sample_databases.h"
#include "zelmo/language/token_rows.h"
#include "zelmo/rulebase/rule_base_loader.h"

#include <cerrno>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <optional>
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
  ImportList list(const OpenWindowText& open = {}) { return readImportList(fileName(), base, lookup()("MirelRules"), open); }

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
  const OpenWindowText window = [](const QString& id, bool sub) -> std::optional<RuleText> {
    if (!sub || id != "SUB_EndPlate") return std::nullopt;
    return ruleText({"i1 fAIDOUBLE"}, true);
  };
  const ImportList rules = list(window);
  const QList<ImportRow> rows = read(window);
  ASSERT_EQ(rules.size(), 3);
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
    const auto& e = expected[i];
    EXPECT_EQ(rules.jointId(i), QString(e.id));
    EXPECT_EQ(rules.subRule(i), e.sub) << e.id;
    EXPECT_EQ(rules.inRuleBase(i), e.inBase) << e.id;
    EXPECT_EQ(rules.sameAsRuleBase(i), e.sameBase) << e.id;
    EXPECT_EQ(rules.open(i), e.open) << e.id;
    EXPECT_EQ(rules.sameAsWindow(i), e.sameWindow) << e.id;
    EXPECT_EQ(rules.openByDefault(i), e.ticked) << e.id;
    const ImportRow& r = rows[i];
    EXPECT_EQ(r.jointId, e.id);
    EXPECT_EQ(r.subRule, e.sub) << e.id;
    EXPECT_EQ(r.inRuleBase, e.inBase) << e.id;
    EXPECT_EQ(r.open, e.open) << e.id;
  }
}

// After the dialog only the rules chosen are read again, in full and with their new names, and
// a batch at a time for storing; a file changed meanwhile is refused rather than read as
// another, and nothing of it is stored.
TEST_F(ImportTest, TheRulesChosenAreReadAgainInFull) {
  ImportList rules = list();
  rules.setNewName(2, "BB_Copy");
  const QList<ImportRow> every = read();
  const QList<ImportRow> chosen = readImportRows(fileName(), rules, {0, 2}, base);
  ASSERT_EQ(chosen.size(), 2);
  for (const auto& [row, of] : {std::pair{0, 0}, std::pair{1, 2}}) {
    EXPECT_EQ(chosen[row].jointId, every[of].jointId);
    EXPECT_EQ(chosen[row].exchangeParts, every[of].exchangeParts);
    EXPECT_EQ(chosen[row].storedTexts, every[of].storedTexts);
    EXPECT_EQ(chosen[row].jointName2nd, every[of].jointName2nd);
    EXPECT_EQ(chosen[row].version, every[of].version);
  }
  EXPECT_EQ(chosen[1].newName, "BB_Copy");
  EXPECT_EQ(chosen[1].id(), "BB_Copy");
  {
    ImportRowReader batches(fileName(), rules, {0, 2}, base);  // a batch at a time
    EXPECT_EQ(batches.next(1).first().jointId, "BC_EndPlate");
    EXPECT_EQ(batches.next(1).first().id(), "BB_Copy");
    EXPECT_TRUE(batches.next(1).isEmpty());
  }

  const QString changed = fileName() + " has changed since it was read; nothing of its rules was imported. Import it again.";
  const ImportList before = list();
  Connection(lookup()("MirelRules")).execute("UPDATE RulesNew SET P = 'i5 fAIDOUBLE' WHERE JointID = 'BC_EndPlate'");
  const QString storedRules = sqlite3(path("MirelRules").toStdString(), "SELECT JointID, P FROM RulesNew ORDER BY rowid");
  for (const char* change : {"UPDATE RulesNew SET JointID = 'Other' WHERE JointID = 'BB_Notched'", "DELETE FROM RulesNew WHERE JointID = 'Other'"}) {
    SCOPED_TRACE(change);
    Connection::openFile(file()).execute(change);
    for (const auto& read : std::initializer_list<std::function<void()>>{
             [&] { readImportRows(fileName(), before, {0, 2}, base); },
             [&] { storeImportedRules(fileName(), before, {0, 2}, lookup()("MirelRules"), base); }}) {
      try {
        read();
        ADD_FAILURE() << "read as another file";
      } catch (const ImportError& e) {
        EXPECT_EQ(e.message(), changed);
      }
    }
    // The first rule, written before the change showed, is undone with the rest.
    EXPECT_EQ(sqlite3(path("MirelRules").toStdString(), "SELECT JointID, P FROM RulesNew ORDER BY rowid"), storedRules);
  }
}

// A rule with a part longer than the rule database keeps is refused in the words a save gives,
// for once stored it could never be saved again; the other rules are stored.
TEST_F(ImportTest, ARuleWithAPartTooLongToSaveIsNotStored) {
  const QString before = sqlite3(path("MirelRules").toStdString(), "SELECT P FROM RulesNew WHERE JointID = 'BB_Notched'");
  Connection::openFile(file()).execute("UPDATE RulesNew SET P = ? WHERE JointID = 'BB_Notched'",
                                       {QStringLiteral("i1 fAIDOUBLE\r\n").repeated(3000)});
  QList<ImportRow> rows = read();
  const StoreResult result = storeImportedRules({&rows[0], &rows[2]}, lookup()("MirelRules"), base);
  EXPECT_EQ(result.stored, QStringList{"BC_EndPlate"});
  ASSERT_EQ(result.failures.size(), 1);
  EXPECT_TRUE(QRegularExpression("^BB_Notched: Part P is too long: its last \\d+ rows do not fit\\.$").match(result.failures[0]).hasMatch())
      << result.failures[0].toStdString();
  EXPECT_EQ(sqlite3(path("MirelRules").toStdString(), "SELECT P FROM RulesNew WHERE JointID = 'BB_Notched'"), before);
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

// Runs SQL on every connection opened while it lives, before the program sees the connection.
class OnEveryConnection {
 public:
  explicit OnEveryConnection(const std::string& sql) {
    sql_ = sql;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&run));
  }
  ~OnEveryConnection() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&run)); }

 private:
  static int run(struct sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_exec(db, sql_.c_str(), nullptr, nullptr, nullptr);  // a statement that does not fit this file is skipped
    return SQLITE_OK;
  }
  static inline std::string sql_;
};

// What a failed store must leave: the database, the rule base in memory and the trees as they were,
// and every rule named.
class UnchangedByStore {
 public:
  UnchangedByStore(const QString& rulesPath, rulebase::RuleBase& base)
      : rules_(rulesPath.toStdString()), before_(dump()), entries_(base.ruleTable.size()), base_(base) {}
  std::string dump() const { return sqlite3(rules_, "SELECT * FROM RulesNew; SELECT * FROM Rules2nd; SELECT * FROM RulesSubtypes").toStdString(); }
  StoreViews views() {
    return {[this](const QString& c) { added_ << c; }, [this](const QString& id, const QString&, bool) { added_ << id; }, {}};
  }
  void check(const StoreResult& result, const QList<const ImportRow*>& rows) const {
    EXPECT_TRUE(result.stored.isEmpty()) << result.stored.join(", ").toStdString();
    ASSERT_EQ(result.failures.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
      EXPECT_TRUE(result.failures[i].startsWith(rows[i]->id() + ": ")) << result.failures[i].toStdString();
    EXPECT_TRUE(dump() == before_) << "the rule database changed";
    EXPECT_EQ(base_.ruleTable.size(), entries_);
    for (const ImportRow* row : rows)
      EXPECT_EQ(base_.findRule(row->id()) >= 0, row->inRuleBase && row->newName.isEmpty()) << row->id().toStdString();
    EXPECT_TRUE(added_.isEmpty()) << added_.join(", ").toStdString();
  }

 private:
  std::string rules_, before_;
  qsizetype entries_;
  rulebase::RuleBase& base_;
  QStringList added_;
};

// SQLite refuses the commit itself: a rule's row breaks a deferred constraint that every
// connection opened meanwhile checks at the commit. Nothing is stored, every rule is named, and
// the rule base in memory and the trees stay as they were.
TEST_F(ImportTest, ACommitThatFailsStoresNothingAndNamesEveryRule) {
  QList<ImportRow> rows = read();
  rows[0].newName = "fresh";
  rows[0].subtypename = "Brand new";
  UnchangedByStore unchanged(path("MirelRules"), base);
  const OnEveryConnection deferredFailure(
      "PRAGMA foreign_keys = ON; CREATE TEMP TABLE parent(id INTEGER PRIMARY KEY);"
      "CREATE TEMP TABLE child(p REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);"
      "CREATE TEMP TRIGGER dangle AFTER INSERT ON main.Rules2nd BEGIN INSERT INTO child VALUES (1); END");
  const QList<const ImportRow*> chosen{&rows[0], &rows[2]};
  unchanged.check(storeImportedRules(chosen, lookup()("MirelRules"), base, unchanged.views()), chosen);
}

// A full disk (a page limit on every connection) part way through the import: SQLite undoes the
// whole transaction. The import stops there: no later rule is committed on its own, nothing is
// stored, every rule is named, and memory and trees stay as they were.
TEST_F(ImportTest, AFullDiskStoresNothingAndNamesEveryRule) {
  QList<ImportRow> rows = read();
  QList<ImportRow> many;
  for (int i = 0; i < 40; ++i) {
    ImportRow row = rows[i % 2 ? 2 : 0];
    row.newName = QStringLiteral("big%1").arg(i);
    row.storedTexts[0] = QString(4000, QChar('a' + i % 26));
    many.append(row);
  }
  QList<const ImportRow*> chosen;
  for (const ImportRow& row : many) chosen.append(&row);
  UnchangedByStore unchanged(path("MirelRules"), base);
  const int pages = Connection(lookup()("MirelRules")).scalar("PRAGMA page_count").toInt();
  const OnEveryConnection fullDisk("PRAGMA max_page_count = " + std::to_string(pages + 12));
  const StoreResult result = storeImportedRules(chosen, lookup()("MirelRules"), base, unchanged.views());
  unchanged.check(result, chosen);
  EXPECT_TRUE(result.failures.last().contains("full")) << result.failures.last().toStdString();
  // Each line names its own rule, and its cause none: the lines of one cause are told as one.
  for (qsizetype i = 0; i < chosen.size(); ++i)
    EXPECT_FALSE(result.failures[i].mid(chosen[i]->id().size()).contains(QRegularExpression("big\\d")))
        << result.failures[i].toStdString();
}

// A commit whose change is in the file but whose sync the disk failed stored the rules: memory
// and windows follow them, and the disk's warning is given to be told.
TEST_F(ImportTest, ACommitTheDiskCouldNotMakeDurableStoresTheRules) {
  QList<ImportRow> rows = read();
  rows[0].newName = "fresh";
  rows[0].subtypename = "Brand new";
  StoreResult result;
  {
    testing_support::FailingDisk disk;
    disk.failFolderSyncs(EIO);
    result = storeImportedRules({&rows[0], &rows[2]}, lookup()("MirelRules"), base);
    EXPECT_EQ(disk.failures(), 1);
  }
  EXPECT_EQ(result.stored, (QStringList{"fresh", "BB_Notched"}));
  EXPECT_TRUE(result.failures.isEmpty()) << result.failures.join("\n").toStdString();
  EXPECT_TRUE(
      result.notDurable.startsWith("The rules were imported, but the disk reported an error while making it durable. "))
      << result.notDurable.toStdString();
  EXPECT_EQ(sqlite3(path("MirelRules").toStdString(), "SELECT count(*) FROM RulesNew WHERE JointID = 'fresh'"), "1");
  EXPECT_GE(base.findRule("fresh"), 0);
  EXPECT_GE(base.findCategory("Brand new"), 0);
}

// A rule of the file without a category is not stored (never under a category without a name);
// the others are.
TEST_F(ImportTest, ARuleWithoutACategoryIsNotStored) {
  QList<ImportRow> rows = read();
  rows[0].newName = "nameless";
  rows[0].subtypename = QString();
  rows[2].newName = "blank";
  rows[2].subtypename = " ";
  ImportRow kept = rows[2];
  kept.newName = "kept";
  kept.subtypename = "Imported";
  const StoreResult result = storeImportedRules({&rows[0], &rows[2], &kept}, lookup()("MirelRules"), base);
  EXPECT_EQ(result.stored, QStringList{"kept"});
  ASSERT_EQ(result.failures.size(), 2);
  EXPECT_EQ(result.failures[0], "nameless: the rule has no category in the file");
  EXPECT_EQ(sqlite3(path("MirelRules").toStdString(),
                    "SELECT count(*) FROM RulesNew WHERE JointID IN ('nameless', 'blank', 'kept');"
                    "SELECT count(*) FROM RulesSubtypes WHERE trim(coalesce(Subtypename, '')) = ''"),
            "1\n0");
}

// A category of the file is a new category only under a plain name, as a table name is: none
// that shows nothing (a zero-width space), holds an invisible character, has a blank at either
// end or passes for a category there (a compatibility letter, a letter of another script). A category the rule database has already is used whatever its name. Both the
// stored rules and the file's category rows keep to this.
TEST_F(ImportTest, CategoriesFromTheFileNeedPlainNames) {
  for (const char* old : {"Kept\u200B", "Tr\u00E4ger"})
    Connection(lookup()("MirelRules")).execute("INSERT INTO RulesSubtypes (Subtypename, Description) VALUES (?, 'old')", {QString::fromUtf8(old)});
  const struct {
    QString category;
    QString failure;  // empty: stored
  } cases[] = {
      {QString::fromUtf8("\u200B"), "r0: its category \"U+200B\" cannot be added: the name holds the invisible character U+200B."},
      {QString::fromUtf8("Beams\u2060"), "r1: its category \"BeamsU+2060\" cannot be added: the name holds the invisible character U+2060."},
      {" Beams", "r2: its category \" Beams\" cannot be added: the name begins or ends with a blank."},
      {QString::fromUtf8("kept\u200B"), ""},
      {"Plain", ""},
      {QString::fromUtf8("Tra\u0308ger"), QString::fromUtf8("r5: its category \"TraU+0308ger\" cannot be added: the name looks like the category \"Tr\u00E4ger\".")},
      {QString::fromUtf8("\u20DD"), "r6: its category \"U+20DD\" cannot be added: the name begins with the combining mark U+20DD."},
      {QString::fromUtf8("\u0411\u0430\u043B\u043A\u0438"), ""},
      {QString::fromUtf8("\U0001D5A1eamBeam"),
       QString::fromUtf8("r8: its category \"U+1D5A1eamBeam\" cannot be added: the name looks like the category \"BeamBeam\".")},
      {QString::fromUtf8("\u0392eamBeam"), QString::fromUtf8("r9: its category \"U+0392eamBeam\" cannot be added: the name looks like the category \"BeamBeam\".")},
  };
  const QList<ImportRow> read = this->read();
  QList<ImportRow> rows;
  QList<const ImportRow*> chosen;
  for (const auto& c : cases) {
    ImportRow& row = rows.emplace_back(read[2]);
    row.newName = QStringLiteral("r%1").arg(rows.size() - 1);
    row.subtypename = c.category;
  }
  for (const ImportRow& row : rows) chosen.append(&row);
  QStringList failures;
  for (const auto& c : cases)
    if (!c.failure.isEmpty()) failures.append(c.failure);
  const StoreResult result = storeImportedRules(chosen, lookup()("MirelRules"), base);
  EXPECT_EQ(result.failures, failures);
  EXPECT_EQ(result.stored, (QStringList{"r3", "r4", "r7"}));
  const std::string rules = path("MirelRules").toStdString();
  EXPECT_EQ(sqlite3(rules, "SELECT Subtypename || ':' || Description FROM RulesSubtypes WHERE Subtypename LIKE '%Beams%' OR Subtypename GLOB '*[^ -~]*' ORDER BY 1"),
            QString::fromUtf8("Kept\u200B:old\nTr\u00E4ger:old\n\u0411\u0430\u043B\u043A\u0438:-"));
  EXPECT_LT(base.findCategory(QString::fromUtf8("\u200B")), 0);

  // The same names as category rows of the file.
  Connection file = Connection::openFile(this->file());
  for (const auto& c : cases) file.execute("INSERT INTO RulesSubtypes (Subtypename, Description) VALUES (?, 'from the file')", {c.category});
  file.execute("INSERT INTO RulesSubtypes (Subtypename, Description) VALUES ('  ', 'nameless')");
  const QStringList refused = importSubtypes(fileName(), path("MirelRules"));
  EXPECT_EQ(refused, (QStringList{"category \"U+200B\": the name holds the invisible character U+200B.",
                                  "category \"BeamsU+2060\": the name holds the invisible character U+2060.",
                                  "category \" Beams\": the name begins or ends with a blank.",
                                  QString::fromUtf8("category \"TraU+0308ger\": the name looks like the category \"Tr\u00E4ger\"."),
                                  "category \"U+20DD\": the name begins with the combining mark U+20DD.",
                                  QString::fromUtf8("category \"U+1D5A1eamBeam\": the name looks like the category \"BeamBeam\"."),
                                  QString::fromUtf8("category \"U+0392eamBeam\": the name looks like the category \"BeamBeam\"."),
                                  "category \"  \": the category has no name."}));
  EXPECT_EQ(sqlite3(rules, "SELECT Subtypename FROM RulesSubtypes WHERE Description = 'from the file' ORDER BY 1"),
            QString::fromUtf8("kept\u200B\nPlain\n\u0411\u0430\u043B\u043A\u0438"));
  EXPECT_EQ(sqlite3(rules, "SELECT count(*) FROM RulesSubtypes WHERE Description = 'nameless' OR Subtypename = char(8203)"), "0");
}

// An ErrorMessages table of the file without the columns that find a text is named with what
// it lacks, and no text changes.
TEST_F(ImportTest, MessagesWithoutTheirKeyColumnsAreNamed) {
  const struct {
    const char* definition;
    const char* failure;
  } cases[] = {
      {"ErrorType, ErrorNumber, ErrorText", "ErrorMessages: the file's table lacks the column ErrorClass, so none of its dialog texts was imported."},
      {"ErrorText", "ErrorMessages: the file's table lacks the columns ErrorClass, ErrorType, ErrorNumber, so none of its dialog texts was imported."},
  };
  const QString control = path("MirelControlStructure");
  const QString before = sqlite3(control.toStdString(), "SELECT * FROM ErrorMessages ORDER BY 1, 2, 3");
  for (const auto& c : cases) {
    Connection file = Connection::openFile(this->file());
    file.executeScript(QStringLiteral("DROP TABLE IF EXISTS ErrorMessages; CREATE TABLE ErrorMessages (%1);"
                                      "INSERT INTO ErrorMessages (ErrorText) VALUES ('new text');").arg(c.definition));
    EXPECT_EQ(importMessages(fileName(), control), QStringList{c.failure});
  }
  EXPECT_EQ(sqlite3(control.toStdString(), "SELECT * FROM ErrorMessages ORDER BY 1, 2, 3"), before);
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

// A program killed after its commit wrote the file and before it removed the journal: the file
// holds the write, and beside it lies the journal that undoes it, as the next open does.
class KilledBeforeTheJournalWent {
 public:
  // Runs `write` on `file` with plain SQLite and leaves the file and journal as such a kill would.
  KilledBeforeTheJournalWent(const fs::path& file, const char* write) {
    file_ = file;
    sqlite3_vfs* unix = sqlite3_vfs_find("unix");
    realUnlink_ = reinterpret_cast<int (*)(const char*)>(unix->xGetSystemCall(unix, "unlink"));
    unix->xSetSystemCall(unix, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(&keepingUnlink));
    ::sqlite3* db = nullptr;
    sqlite3_open(file.string().c_str(), &db);
    const int rc = sqlite3_exec(db, write, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    unix->xSetSystemCall(unix, "unlink", nullptr);
    if (rc != SQLITE_OK || !fs::exists(kept(""))) throw std::runtime_error("the write did not commit through a journal");
    for (const char* suffix : {"", "-journal"}) fs::rename(kept(suffix), file.string() + suffix);
  }

 private:
  static fs::path kept(const char* suffix) { return file_.string() + ".kept" + suffix; }
  static int keepingUnlink(const char* path) {
    if (path == file_.string() + "-journal")
      for (const char* suffix : {"", "-journal"}) fs::copy_file(file_.string() + suffix, kept(suffix), fs::copy_options::overwrite_existing);
    return realUnlink_(path);
  }
  static inline fs::path file_;
  static inline int (*realUnlink_)(const char*) = nullptr;
};

// A write to MirelDetails.mdb cut short leaves its journal beside it: listing the tables plays it
// back, as the import's own write would, and offers the table rather than refusing it.
TEST_F(ImportTest, AHomeDatabaseWithItsOwnUnfinishedWriteIsRecoveredBeforeItsTablesAreListed) {
  const fs::path home = path("MirelDetails").toStdString();
  const QString rows = sqlite3(home, "SELECT count(*) FROM StiffenerTypes");
  KilledBeforeTheJournalWent killed(home, "DELETE FROM StiffenerTypes");
  ASSERT_TRUE(fs::exists(home.string() + "-journal"));
  QStringList refused;
  const QList<ImportTableEntry> entries =
      readImportTables(fileName(), [this](const QString& name) { return path(name); }, {"MirelDetails"}, refused);
  EXPECT_TRUE(refused.isEmpty()) << refused.join("\n").toStdString();
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].table, "StiffenerTypes");
  EXPECT_FALSE(fs::exists(home.string() + "-journal"));
  EXPECT_EQ(sqlite3(home, "SELECT count(*) FROM StiffenerTypes"), rows);
}

// Another program's database in the place of MirelBase.mdb is not offered a table; one put there
// after the list was read, or while the user is asked to replace a table, gets none either: the
// import says so in one line naming the file once, and leaves the file as it found it.
TEST_F(ImportTest, AStrangersDatabaseInTheHomePlaceGetsNoTable) {
  enum class When { Listed, BeforeTheImport, ReplacedWhileAsked, CopiedOverWhileAsked };
  const struct {
    const char* what;
    When when;
    const char* cause;
  } cases[] = {
      {"there when listed", When::Listed, "MirelBase.mdb: it is not (or no longer) this program's database: it has no table \"ModelRole\""},
      {"put there before the import", When::BeforeTheImport, "MirelBase.mdb: it is not (or no longer) this program's database"},
      {"put there while asked", When::ReplacedWhileAsked, "MirelBase.mdb: it was moved or deleted while it was open"},
      {"copied over while asked", When::CopiedOverWhileAsked, "MirelBase.mdb: it is not (or no longer) this program's database"},
  };
  Connection(Connection::openFile(file())).executeScript(
      "CREATE TABLE Material (a); INSERT INTO Material VALUES ('from the file');"
      "INSERT INTO PozitionOfExpTable VALUES ('Material', 'MirelBase');");
  const auto databasePath = [this](const QString& name) { return path(name); };
  const fs::path home = path("MirelBase").toStdString();
  const fs::path product = out.path() / "product.mdb";
  fs::copy_file(home, product);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::copy_file(product, home, fs::copy_options::overwrite_existing);
    std::optional<testing_support::StrangerDatabase> stranger;
    if (c.when == When::Listed) stranger.emplace(home);
    QStringList refused;
    const QList<ImportTableEntry> entries = readImportTables(fileName(), databasePath, {"MirelBase", "MirelDetails"}, refused);
    QStringList told = refused;
    if (c.when == When::Listed) {
      ASSERT_EQ(entries.size(), 1);
      EXPECT_EQ(entries[0].table, "StiffenerTypes");
    } else {
      ASSERT_EQ(entries.size(), 2);
      EXPECT_EQ(entries[1].table, "Material");
      EXPECT_TRUE(entries[1].exists);
      if (c.when == When::BeforeTheImport) stranger.emplace(home);
      testing_support::StrangerDatabase copied(out.path() / "stranger.mdb");
      told = importTables(fileName(), entries.mid(1), databasePath, [&](const ImportTableEntry&) {
        if (c.when == When::ReplacedWhileAsked) stranger.emplace(home);
        if (c.when == When::CopiedOverWhileAsked) copied.copyOver(home);
        return true;
      });
      if (c.when == When::CopiedOverWhileAsked) {
        EXPECT_EQ(copied.changesAt(home), "");
      }
    }
    ASSERT_EQ(told.size(), 1) << told.join("\n").toStdString();
    EXPECT_TRUE(told[0].startsWith("Material: cannot ")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(c.cause)) << told[0].toStdString();
    EXPECT_EQ(told[0].count("MirelBase.mdb"), 1) << told[0].toStdString();
    if (stranger) {
      EXPECT_EQ(stranger->changes(), "");
    }
  }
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
  const ImportList rules = list();
  EXPECT_FALSE(rules.openByDefault(rules.size() - 1));
}

// An exchange file holds tables only. A view, here one over an endless recursive query that
// would keep the reader busy for good, is refused with a clear message before anything is read;
// so is a virtual table. Triggers are ignored: they never run and are never copied.
TEST_F(ImportTest, ViewsAreRefusedAndTriggersIgnored) {
  const fs::path plain = out.path() / "plain.rul";
  fs::copy_file(file(), plain);
  Connection hostile = Connection::openFile(file());
  hostile.executeScript(
      "ALTER TABLE RulesNew RENAME TO Stored;"
      "CREATE VIEW RulesNew AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
      "  SELECT 'r' || i AS JointID, 'c' AS Subtypename, NULL AS JointName, 'i1' AS P, NULL AS Q, NULL AS D, NULL AS A, NULL AS T,"
      "  NULL AS TPQ, NULL AS TPG, NULL AS TPS, NULL AS Convert, NULL AS NF, NULL AS Contents, NULL AS OwnerText, 0 AS BitmapKey,"
      "  1 AS Version FROM n;");
  Connection withVirtual = Connection::openFile(plain);
  withVirtual.executeScript("CREATE VIRTUAL TABLE Elsewhere USING fts5(a);"
                            "CREATE TRIGGER grow AFTER INSERT ON StiffenerTypes BEGIN INSERT INTO StiffenerTypes SELECT * FROM StiffenerTypes; END;");
  const struct {
    fs::path file;
    const char* refusal;
  } cases[] = {{file(), "it holds the view \"RulesNew\", and an exchange file holds tables only."},
               {plain, "it holds the virtual table \"Elsewhere\", and an exchange file holds tables only."}};
  QStringList refused;
  for (const auto& c : cases) {
    const QString name = QString::fromStdString(c.file.string());
    try {
      readImportRules(name, base, lookup()("MirelRules"), {});
      ADD_FAILURE() << c.refusal;
    } catch (const ImportError& e) {
      EXPECT_EQ(e.message(), name + " is not a rule exchange file: " + c.refusal);
    }
    EXPECT_THROW(readImportTables(name, [this](const QString& n) { return path(n); }, {"MirelDetails"}, refused), ImportError);
  }

  withVirtual.execute("DROP TABLE Elsewhere");
  const auto databasePath = [this](const QString& n) { return path(n); };
  const QList<ImportTableEntry> entries = readImportTables(QString::fromStdString(plain.string()), databasePath, {"MirelDetails"}, refused);
  ASSERT_EQ(entries.size(), 1);
  EXPECT_TRUE(importTables(QString::fromStdString(plain.string()), entries, databasePath, [](const ImportTableEntry&) { return true; }).isEmpty());
  EXPECT_EQ(sqlite3(path("MirelDetails").toStdString(), "SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"), "0");
  EXPECT_EQ(sqlite3(path("MirelDetails").toStdString(), "SELECT count(*) FROM StiffenerTypes"), sqlite3(plain, "SELECT count(*) FROM StiffenerTypes"));
}

// Points the overflow pages of every row of a table but the first at the first row's, as a
// crafted file may: a few pages then read as many long values. The table's rows must fit its
// root page and each overflow it.
void shareOverflowPages(const fs::path& file, int rootPage) {
  QFile f(QString::fromStdString(file.string()));
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  const auto byte = [&](qsizetype at) { return static_cast<uint8_t>(bytes[at]); };
  const auto varint = [&](qsizetype& at) {
    quint64 value = 0;
    for (int i = 0; i < 9; ++i) {
      const uint8_t b = byte(at++);
      value = i == 8 ? (value << 8) | b : (value << 7) | (b & 0x7f);
      if (i < 8 && b < 0x80) break;
    }
    return value;
  };
  const qsizetype pageSize = byte(16) << 8 | byte(17), usable = pageSize - byte(20);
  const qsizetype page = (rootPage - 1) * pageSize;
  ASSERT_EQ(byte(page), 13) << "the root page is a table leaf";
  const int cells = byte(page + 3) << 8 | byte(page + 4);
  QByteArray first;
  for (int cell = 0; cell < cells; ++cell) {
    qsizetype at = page + (byte(page + 8 + 2 * cell) << 8 | byte(page + 9 + 2 * cell));
    const qint64 payload = static_cast<qint64>(varint(at));
    varint(at);  // the rowid
    // The part of the payload kept on the page, as SQLite's file format lays it out.
    const qint64 most = usable - 35, least = (usable - 12) * 32 / 255 - 23, fitted = least + (payload - least) % (usable - 4);
    ASSERT_GT(payload, most) << "the row overflows its page";
    const qsizetype pointer = at + (fitted <= most ? fitted : least);
    if (cell == 0) first = bytes.mid(pointer, 4);
    else bytes.replace(pointer, 4, first);
  }
  f.seek(0);
  f.write(bytes);
}

// A file whose values SQLite makes or repeats as it reads them: a generated column (such as
// the one that made a 20 KB file read as 300 MB), a column with a default (which every row
// stored before the column was added reads), rows sharing their pages, an entry that is no
// table whatever its schema text says, or a value longer than any rule part or table cell.
// Each is refused, naming what it found, before a rule is read.
TEST_F(ImportTest, FilesThatMakeTheirValuesAsTheyAreReadAreRefused) {
  const char* computed = "ALTER TABLE RulesNew RENAME TO Stored;"
                         "CREATE TABLE RulesNew (JointID, Subtypename, JointName, P, Q, D, A, T, TPQ, TPG, TPS, Convert, NF, OwnerText,"
                         "  BitmapKey, Version, Contents MEMO AS (printf('%.*c', 300000000, 'x')) VIRTUAL);"
                         "INSERT INTO RulesNew SELECT JointID, Subtypename, JointName, P, Q, D, A, T, TPQ, TPG, TPS, Convert, NF, OwnerText,"
                         "  BitmapKey, Version FROM Stored;"
                         "DROP TABLE Stored;";
  const QString notAnExchangeFile = " is not a rule exchange file: ";
  const struct {
    const char* what;
    const char* script;
    QString refusal;  // the start of the message after the file's name; empty when the file is read
  } cases[] = {
      {"generated", computed, notAnExchangeFile + "the column \"Contents\" of its table \"RulesNew\" is computed from other columns, and an exchange file holds stored values only."},
      {"stored generated", "CREATE TABLE Grown (a MEMO, b MEMO AS (a || a) STORED)",
       notAnExchangeFile + "the column \"b\" of its table \"Grown\" is computed from other columns, and an exchange file holds stored values only."},
      {"default", "ALTER TABLE RulesNew ADD COLUMN Extra MEMO DEFAULT 'read by every row'",
       notAnExchangeFile + "the column \"Extra\" of its table \"RulesNew\" has a default value, and an exchange file holds stored values only."},
      {"virtual table spelt otherwise", "CREATE VIRTUAL TABLE Elsewhere USING fts5(a); PRAGMA writable_schema = ON;"
       "UPDATE sqlite_master SET sql = replace(sql, 'CREATE VIRTUAL', 'CREATE  VIRTUAL') WHERE name = 'Elsewhere'",
       notAnExchangeFile + "it holds the virtual table \"Elsewhere\", and an exchange file holds tables only."},
      {"shared pages", "CREATE TABLE Blobs (b BLOB); INSERT INTO Blobs VALUES (zeroblob(5000)), (zeroblob(5000)), (zeroblob(5000))",
       " cannot be read: it is damaged (On tree page"},
      {"too long", "UPDATE RulesNew SET Contents = printf('%.*c', 1048577, 'x') WHERE JointID = 'BB_Notched'",
       notAnExchangeFile + "it holds a value longer than 1 MB, more than any rule part or table cell holds."},
      {"longest", "UPDATE RulesNew SET Contents = printf('%.*c', 1048576, 'x') WHERE JointID = 'BB_Notched'", ""},
  };
  for (const auto& c : cases) {
    const fs::path hostile = out.path() / (std::string(c.what) + ".rul");
    fs::copy_file(file(), hostile);
    Connection(QString::fromStdString(hostile.string())).executeScript(c.script);
    if (std::string(c.what) == "shared pages")
      shareOverflowPages(hostile, Connection(QString::fromStdString(hostile.string())).scalar("SELECT rootpage FROM sqlite_master WHERE name = 'Blobs'").toInt());
    const QString name = QString::fromStdString(hostile.string());
    try {
      const QList<ImportRow> rows = readImportRules(name, base, lookup()("MirelRules"), {});
      EXPECT_TRUE(c.refusal.isEmpty()) << c.what;
      EXPECT_EQ(rows.last().contents.size(), kLongestValue) << c.what;
    } catch (const ImportError& e) {
      EXPECT_TRUE(e.message().startsWith(name + c.refusal) && !c.refusal.isEmpty())
          << c.what << ": " << e.message().toStdString();
    }
  }

  // A data table's cell too long for the import: the table is not copied and the reason named.
  Connection(lookup()("MirelDetails")).execute("DELETE FROM StiffenerTypes");
  Connection::openFile(file()).execute("UPDATE StiffenerTypes SET Section = printf('%.*c', 1048577, 'x')");
  const auto databasePath = [this](const QString& n) { return path(n); };
  EXPECT_EQ(importTables(fileName(), {{"StiffenerTypes", "MirelDetails", true}}, databasePath, [](const ImportTableEntry&) { return true; }),
            QStringList{"StiffenerTypes: it holds a value longer than 1 MB, more than any rule part or table cell holds."});
  EXPECT_EQ(sqlite3(path("MirelDetails").toStdString(), "SELECT count(*) FROM StiffenerTypes"), "0");
}

// A declared type is copied only in its plain form, one word with an optional size; anything
// the file added to it (constraints, defaults, references, a computed value) is dropped.
TEST(ExchangeFileTest, DeclaredTypesAreCopiedOnlyInTheirPlainForm) {
  const struct {
    const char* declared;
    const char* copied;
  } cases[] = {{"VARCHAR(32)", "VARCHAR(32)"},
               {"DECIMAL(10, 2)", "DECIMAL(10, 2)"},
               {"DOUBLE", "DOUBLE"},
               {"INTEGER NOT NULL DEFAULT 7", ""},
               {"VARCHAR UNIQUE ON CONFLICT REPLACE", ""},
               {"INT REFERENCES Bolts(Id)", ""},
               {"INT AS (1)", ""},
               {"INT CHECK (0)", ""},
               {"TEXT COLLATE NOCASE", ""},
               // One word that SQLite reads as a constraint, not as a type.
               {"UNIQUE", ""},
               {"CHECK(0)", ""},
               {"AS(1)", ""},
               {"DEFAULT(5)", ""},
               {"PRIMARY", ""},
               {"memo", "memo"},
               {"Double", "Double"},
               {"VARCHAR (255)", "VARCHAR (255)"}};
  testing_support::TempDir dir;
  QStringList columns;
  for (size_t i = 0; i < std::size(cases); ++i) columns.append(QStringLiteral("c%1 \"%2\"").arg(i).arg(cases[i].declared));
  Connection source = Connection::create(dir / "source.rul");
  source.execute(QStringLiteral("CREATE TABLE Hostile (%1)").arg(columns.join(", ")));
  Connection target = Connection::create(dir / "target.mdb");
  writeTableDefinition(source, target, "Hostile", "Hostile");
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(target.scalar("SELECT type FROM pragma_table_info('Hostile') WHERE name = ?", {QStringLiteral("c%1").arg(i)}).toString(),
              cases[i].copied)
        << cases[i].declared;
  // No NOT NULL, no reference, nothing computed, no check, no unique value.
  for (int i = 0; i < 2; ++i) target.execute("INSERT INTO Hostile (c0, c9) VALUES ('x', 1)");
  EXPECT_EQ(target.scalar("SELECT count(*) FROM Hostile WHERE c3 IS NULL AND c6 IS NULL AND c11 IS NULL AND c12 IS NULL").toInt(), 2);
}

// Names that only look like the program's own tables, or hide characters, are refused with the
// reason and the name as it is (its blanks and invisible characters shown); an import given one
// all the same writes nothing.
TEST_F(ImportTest, LookAlikeTableNamesAreRefused) {
  const struct {
    QString name;
    QString refusal;
  } cases[] = {
      {"RulesNew ", "\"RulesNew \": the name begins or ends with a blank."},
      {" Bolts", "\" Bolts\": the name begins or ends with a blank."},
      {QString::fromUtf8("Rules\u200BNew"), "\"RulesU+200BNew\": the name holds the invisible character U+200B."},
      {QString::fromUtf8("Bolts\x07"), "\"BoltsU+0007\": the name holds the invisible character U+0007."},
      {QString::fromUtf8("\uFF32\uFF55\uFF4C\uFF45\uFF53\uFF2E\uFF45\uFF57"),
       QString::fromUtf8("\"U+FF32U+FF55U+FF4CU+FF45U+FF53U+FF2EU+FF45U+FF57\": the name reads as \"RulesNew\", one of the program's own tables, which an import never replaces.")},
      {QString::fromUtf8("RULES2\uFF2E\uFF24"), QString::fromUtf8("\"RULES2U+FF2EU+FF24\": the name reads as \"RULES2ND\", one of the program's own tables, which an import never replaces.")},
      {"vlkversion", "\"vlkversion\": the program's own tables are never replaced by an import."},
      {QString::fromUtf8("\u0301\u0301"), "\"U+0301U+0301\": the name begins with the combining mark U+0301."},
      {QString::fromUtf8("\u20DD"), "\"U+20DD\": the name begins with the combining mark U+20DD."},
      {QString::fromUtf8("StiffenerT\u0301ypes"), "\"StiffenerTU+0301ypes\": the name looks like \"StiffenerTypes\", another table of this file."},
      // Made before the plainly spelt table it looks like, which is offered all the same.
      {QString::fromUtf8("Weld\u0301Symbols"), "\"WeldU+0301Symbols\": the name looks like \"WeldSymbols\", another table of this file."},
      {QString::fromUtf8("\U0001D5B6eldSymbols"),
       QString::fromUtf8("\"U+1D5B6eldSymbols\": the name looks like \"WeldSymbols\", another table of this file.")},
      {QString::fromUtf8("W\u0435ldSymbols"), QString::fromUtf8("\"WU+0435ldSymbols\": the name looks like \"WeldSymbols\", another table of this file.")},
      // The last ones only the home database tells.
      {QString::fromUtf8("JointBolt\u0301Sizes"), "\"JointBoltU+0301Sizes\": the name looks like \"JointBoltSizes\", a table of MirelRules."},
      {QString::fromUtf8("J\u03BFintBoltSizes"), QString::fromUtf8("\"JU+03BFintBoltSizes\": the name looks like \"JointBoltSizes\", a table of MirelRules.")},
  };
  const qsizetype toldByHome = 2;
  Connection hostile = Connection::openFile(file());
  for (const auto& c : cases) {
    hostile.execute(QStringLiteral("CREATE TABLE %1 (a)").arg(platform::db::quoteIdentifier(c.name)));
    hostile.execute("INSERT INTO PozitionOfExpTable VALUES (?, 'MirelRules')", {c.name});
  }
  hostile.execute("CREATE TABLE WeldSymbols (a)");
  hostile.execute("INSERT INTO PozitionOfExpTable VALUES ('WeldSymbols', 'MirelDetails')");
  QStringList refused;
  const auto databasePath = [this](const QString& n) { return path(n); };
  const QList<ImportTableEntry> entries = readImportTables(fileName(), databasePath, {"MirelRules", "MirelDetails"}, refused);
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].table, "StiffenerTypes");
  EXPECT_EQ(entries[1].table, "WeldSymbols");
  QStringList expected;
  for (const auto& c : cases) expected.append(c.refusal);
  EXPECT_EQ(refused, expected);

  const QString before = sqlite3(path("MirelRules").toStdString(), "SELECT name FROM sqlite_master ORDER BY name");
  QList<ImportTableEntry> forced;
  for (const auto& c : cases) forced.append({c.name, "MirelRules", false});
  EXPECT_EQ(importTables(fileName(), forced, databasePath, [](const ImportTableEntry&) { return true; }), expected.mid(expected.size() - toldByHome));
  EXPECT_EQ(sqlite3(path("MirelRules").toStdString(), "SELECT name FROM sqlite_master ORDER BY name"), before);
}

// A file that is no exchange file is called so; a damaged one is called damaged, an empty one
// empty.
TEST_F(ImportTest, FilesThatAreNoExchangeFilesAreRefusedClearly) {
  const fs::path noTables = out.path() / "no tables.db";
  sqlite3(noTables, "PRAGMA user_version = 1");
  QFile noTablesFile(QString::fromStdString(noTables.string()));
  noTablesFile.open(QIODevice::ReadOnly);
  const struct {
    const char* what;
    QByteArray content;
    const char* told;
  } cases[] = {{"text", "not a database at all", " is not a rule exchange file: "},
               {"empty SQLite", noTablesFile.readAll(), " is not a rule exchange file: it has no table RulesNew."},
               {"empty", QByteArray(), " cannot be read: it is empty."},
               {"truncated", QByteArray(), " cannot be read: it is damaged."}};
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
      EXPECT_TRUE(e.message().startsWith(QString::fromStdString(bad.string()) + c.told)) << c.what << ": " << e.message().toStdString();
    }
  }
}


// A valid exchange file that cannot be read now is told by what keeps it, in the user's terms:
// another program holds it (told after the wait for its lock), an unfinished write lies beside
// it, or its schema cannot be read; never by a statement of the reader.
TEST_F(ImportTest, FilesThatCannotBeReadNowAreToldWhy) {
  const fs::path broken = out.path() / "broken.rul";
  fs::copy_file(file(), broken);
  sqlite3(broken, "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = 'CREATE TABLE RulesNew (' WHERE name = 'RulesNew';");
  const fs::path walFile = out.path() / "wal.rul";
  fs::copy_file(file(), walFile);
  sqlite3(walFile, "PRAGMA journal_mode = WAL;");
  const QString unfinished = " cannot be read: an unfinished write lies beside it, left by the program that wrote it.";
  const struct {
    const char* what;
    fs::path file;
    QString told;
  } cases[] = {
      {"held by another program", file(), " cannot be read: it is in use by another program."},
      {"unfinished write", testing_support::copyWithUnfinishedWrite(file(), out.path() / "unfinished"), unfinished},
      {"unfolded log", testing_support::copyWithUnfoldedLog(walFile, out.path() / "unfolded"), unfinished},
      {"schema SQLite cannot read", broken, " cannot be read: it is damaged."},
  };
  for (const auto& c : cases) {
    std::optional<testing_support::HeldDatabase> held;
    if (c.file == file()) held.emplace(c.file);
    const QString name = QString::fromStdString(c.file.string());
    try {
      readImportRules(name, base, lookup()("MirelRules"), {});
      ADD_FAILURE() << c.what;
    } catch (const ImportError& e) {
      EXPECT_EQ(e.message(), name + c.told) << c.what;
    }
  }
}

// Reading an exchange file in write-ahead-log mode, from any folder or from read-only media,
// leaves nothing beside it and the file as it was, through every step of an import.
TEST_F(ImportTest, AFileInWriteAheadLogModeIsReadLeavingNothingBesideIt) {
  sqlite3(file(), "PRAGMA journal_mode = WAL;");
  ASSERT_EQ(sqlite3(file(), "PRAGMA journal_mode;"), "wal");
  QFile original(fileName());
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray bytes = original.readAll();
  original.close();
  const auto databasePath = [this](const QString& n) { return path(n); };
  for (const bool readOnlyMedia : {false, true}) {
    std::optional<testing_support::ReadOnlyDatabase> media;
    if (readOnlyMedia) media.emplace(file(), testing_support::ReadOnlyDatabase::Media::Whole);
    EXPECT_EQ(read().size(), 3) << readOnlyMedia;
    QStringList refused;
    const QList<ImportTableEntry> entries = readImportTables(fileName(), databasePath, {"MirelDetails"}, refused);
    EXPECT_EQ(entries.size(), 1) << readOnlyMedia;
    EXPECT_TRUE(importTables(fileName(), entries, databasePath, [](const ImportTableEntry&) { return true; }).isEmpty()) << readOnlyMedia;
    EXPECT_TRUE(importMessages(fileName(), path("MirelControlStructure")).isEmpty()) << readOnlyMedia;
    EXPECT_TRUE(importSubtypes(fileName(), path("MirelRules")).isEmpty()) << readOnlyMedia;
    QStringList beside;
    for (const auto& entry : fs::directory_iterator(out.path())) beside.append(QString::fromStdString(entry.path().filename().string()));
    EXPECT_EQ(beside, QStringList{"in.rul"}) << readOnlyMedia;
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), bytes) << readOnlyMedia;
    original.close();
  }
}


// Characters that show nothing, whatever their Unicode class: format characters, Unicode's
// default-ignorable ones and symbols drawn as a blank. Each is refused in a table name, a new
// category and a rule id, and named by its code; letters of other scripts are not.
TEST(ImportNames, InvisibleCharactersAreRefusedInTableNamesCategoriesAndRuleIds) {
  for (const char32_t c : {U'\u034F', U'\uFE0F', U'\u3164', U'\uFFA0', U'\u17B4', U'\u2800', U'\u115F', U'\u1160', U'\u200B',
                           U'\u202E', U'\u00AD', U'\u180E', U'\U0001D159', U'\U000E0041', U'\U00016FE4'}) {
    const QString character = QString::fromUcs4(&c, 1);
    const QString code = QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
    EXPECT_EQ(tableNameProblem("Rules" + character + "New"), "the name holds the invisible character " + code + ".") << code.toStdString();
    EXPECT_EQ(categoryNameProblem(character), "the name holds the invisible character " + code + ".") << code.toStdString();
    EXPECT_EQ(categoryNameProblem("Beams" + character), "the name holds the invisible character " + code + ".") << code.toStdString();
    EXPECT_EQ(ruleIdProblem("BC_EndPlate" + character), "the id holds the invisible character " + code) << code.toStdString();
    EXPECT_EQ(shownName("a" + character), "\"a" + code + "\"");
  }
  for (const QString& name : {QString::fromUtf8("Балки"), QString::fromUtf8("BC_Stirnplatte_\u00DF"), QString("BC_EndPlate2"),
                              QString::fromUtf8("Knoten_Tra\u0308ger"), QString::fromUtf8("\u0411\u0430\u043B\u043A\u0438\u0301")}) {
    EXPECT_EQ(tableNameProblem(name), "") << name.toStdString();
    EXPECT_EQ(categoryNameProblem(name), "") << name.toStdString();
    EXPECT_EQ(ruleIdProblem(name), "") << name.toStdString();
  }
}

// A name cannot begin with a combining mark, which has nothing to sit on and shows as a speck.
TEST(ImportNames, NamesBeginningWithACombiningMarkAreRefused) {
  for (const auto& [name, code] : {std::pair{"\u0301\u0301", "U+0301"}, {"\u20DD", "U+20DD"}, {"\u0903Beams", "U+0903"}}) {
    const QString text = QString::fromUtf8(name);
    EXPECT_EQ(tableNameProblem(text), QStringLiteral("the name begins with the combining mark %1.").arg(code)) << code;
    EXPECT_EQ(categoryNameProblem(text), QStringLiteral("the name begins with the combining mark %1.").arg(code)) << code;
    EXPECT_EQ(ruleIdProblem(text), QStringLiteral("the id begins with the combining mark %1").arg(code)) << code;
  }
}

// Ids that read as another rule's, of the rule base or of the file, are refused naming it:
// other Unicode spellings, compatibility letters, combining marks that compose with nothing and
// letters of another script drawn alike. Of two look-alikes in the file the plainly spelt one is
// kept, whichever comes first; accented, Greek and Cyrillic ids in one script are stored, and so
// are Beam1 and Beaml side by side. The store keeps to this by itself too.
TEST_F(ImportTest, RuleIdsThatLookLikeOthersAreRefusedNamingThem) {
  const struct {
    QString id;
    QString problem;  // empty: stored
  } cases[] = {
      {QString::fromUtf8("Knoten_Tra\u0308ger"), QString::fromUtf8("the id looks like \"Knoten_Tr\u00E4ger\", another rule of this file")},
      {QString::fromUtf8("Knoten_Tr\u00E4ger"), ""},
      {QString::fromUtf8("BC_End\u0301Plate"), "the id looks like \"BC_EndPlate\", a rule of the rule base"},
      {QString::fromUtf8("\u0301\u0301"), "the id begins with the combining mark U+0301"},
      {QString::fromUtf8("BC_\u0423\u0437\u0435\u043B"), ""},
      {QString::fromUtf8("Tr\u00E4ger_BC"), ""},
      {QString::fromUtf8("\U0001D5A1\U0001D5A2_EndPlate"), "the id looks like \"BC_EndPlate\", a rule of the rule base"},
      {QString::fromUtf8("\uFF22\uFF23_FinPlate"), "the id looks like \"BC_FinPlate\", a rule of the rule base"},
      {QString::fromUtf8("BC_\uFB01nPlate"), "the id looks like \"BC_FinPlate\", a rule of the rule base"},
      {QString::fromUtf8("\u0392C_Haunch"), "the id looks like \"BC_Haunch\", a rule of the rule base"},
      {QString::fromUtf8("B\u0421_Haunch"), "the id looks like \"BC_Haunch\", a rule of the rule base"},
      {"Beam1", ""},
      {"Beaml", ""},  // confusable with Beam1 only within one script: both stored
      {QString::fromUtf8("Be\u0430m1"), "the id looks like \"Beam1\", another rule of this file"},
      {QString::fromUtf8("\u0394\u03BF\u03BA\u03CC\u03C2_1"), ""},
  };
  {
    Connection exchange = Connection::openFile(file());
    for (const auto& c : cases)
      exchange.execute("INSERT INTO RulesNew (JointID, Subtypename, P, Q) SELECT ?, Subtypename, P, Q FROM RulesNew WHERE JointID = 'BC_EndPlate'",
                       {c.id});
  }
  const QList<ImportRow> rows = read();
  ASSERT_EQ(rows.size(), 3 + std::size(cases));
  QList<const ImportRow*> all;
  QStringList refused, stored{"BC_EndPlate", "SUB_EndPlate", "BB_Notched"};
  for (qsizetype i = 0; i < rows.size(); ++i) {
    all.append(&rows[i]);
    if (i < 3) continue;
    const auto& c = cases[i - 3];
    EXPECT_EQ(rows[i].idProblem, c.problem) << c.id.toStdString();
    if (c.problem.isEmpty()) stored.append(c.id);
    else refused.append(shownName(c.id) + ": " + c.problem);
  }
  const StoreResult result = storeImportedRules(all, lookup()("MirelRules"), base);
  EXPECT_EQ(result.failures, refused);
  EXPECT_EQ(result.stored, stored);
  EXPECT_EQ(sqlite3(path("MirelRules").toStdString(), "SELECT count(*) FROM RulesNew WHERE JointID GLOB '*[^ -~]*'"), "4");

  // Renamed in the dialog to the other spelling of a rule stored now.
  ImportRow renamed = rows[5];
  renamed.newName = QString::fromUtf8("knoten_tra\u0308ger");
  EXPECT_EQ(storeImportedRules({&renamed}, lookup()("MirelRules"), base).failures,
            QStringList{QString::fromUtf8("\"knoten_traU+0308ger\": the id looks like \"Knoten_Tr\u00E4ger\", a rule of the rule base")});
}

// Ids that read as a rule of the rule base but hold a character that shows nothing are refused
// with the reason, as an id of 33 characters is: never ticked, never stored.
TEST_F(ImportTest, RuleIdsHoldingInvisibleCharactersAreRefusedWithTheReason) {
  const QStringList planted{QString::fromUtf8("BC_EndPlate\u200B"), QString::fromUtf8("BC_EndPlate\u202E"),
                            QString::fromUtf8("BC_EndPlate\u00AD"), QString::fromUtf8("BC_Planted\u3164"), QString(33, 'x')};
  {
    Connection exchange = Connection::openFile(file());
    for (const QString& id : planted)
      exchange.execute("INSERT INTO RulesNew (JointID, Subtypename, P, Q) SELECT ?, Subtypename, P, Q FROM RulesNew WHERE JointID = 'BC_EndPlate'",
                       {id});
  }
  const QList<ImportRow> rows = read();
  const ImportList rules = list();
  ASSERT_EQ(rows.size(), 3 + planted.size());
  const QStringList reasons{"the id holds the invisible character U+200B", "the id holds the invisible character U+202E",
                            "the id holds the invisible character U+00AD", "the id holds the invisible character U+3164",
                            "the id is longer than 32 characters"};
  QList<const ImportRow*> all;
  QStringList refused;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    all.append(&rows[i]);
    if (i < 3) continue;
    EXPECT_EQ(rows[i].idProblem, reasons[i - 3]);
    EXPECT_FALSE(rules.openByDefault(i));
    EXPECT_EQ(rules.idProblem(i), reasons[i - 3]);
    refused.append(shownName(planted[i - 3]) + ": " + reasons[i - 3]);
  }
  const StoreResult result = storeImportedRules(all, lookup()("MirelRules"), base);
  EXPECT_EQ(result.failures, refused);
  EXPECT_EQ(result.stored, (QStringList{"BC_EndPlate", "SUB_EndPlate", "BB_Notched"}));
  EXPECT_EQ(sqlite3(path("MirelRules").toStdString(), "SELECT count(*) FROM RulesNew WHERE JointID LIKE 'BC_EndPlate_%' OR JointID LIKE 'BC_Planted%'"), "0");
}

}  // namespace
}  // namespace zelmo::exchange

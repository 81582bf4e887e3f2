// Saving a rule window against a fixture rule database: the branches of the save, the rows
// written, a refused write in the middle of a save, rename and delete, and a round trip
// through the loader.
#include "zelmo/saving/save_rule.h"

#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "tests/support/database_states.h"
#include "tests/support/failing_disk.h"
#include "tests/support/qt_printers.h"
#include "tests/support/temp_dir.h"
#include "zelmo/rulebase/rule_base_loader.h"
#include "zelmo/rulebase/stored_rule.h"
#include "zelmo/saving/rule_writer.h"
#include "zelmo/saving/save_checks.h"

#include <cerrno>

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace zelmo::saving {
namespace {

using platform::db::Connection;

QString schema() {
  QFile f(QString::fromStdString(
      (testing_support::sourceDir() / "samples/databases/Tavrina/Data/MirelRules.mdb/10-zelmo-schema.sql").string()));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("missing schema");
  return QString::fromUtf8(f.readAll());
}

// Answers as scripted and records what it was asked; `whileAsking` runs as each box is up.
struct ScriptedQuestions : SaveQuestions {
  std::optional<Naming> naming;
  std::optional<QString> saveAs;
  SaveAnswer answer = SaveAnswer::Yes;
  bool despite = true;
  QStringList asked;
  std::function<void(const QString& question)> whileAsking = [](const QString&) {};
  std::optional<Naming> nameNewRule(const WindowRule&) override {
    ask("NewRule");
    return naming;
  }
  std::optional<QString> saveAsName(const WindowRule&) override {
    ask("SaveAs");
    return saveAs;
  }
  SaveAnswer askSave(const QString& id, bool) override {
    ask("Save " + id);
    return answer;
  }
  bool saveDespiteCategory(const QString& category) override {
    ask("Category " + category);
    return despite;
  }
  bool overwrite = true;
  bool overwriteStored(const QString& id, StoredChange change) override {
    ask(QStringLiteral("Overwrite %1 %2")
            .arg(id, change == StoredChange::Changed   ? "changed"
                     : change == StoredChange::Deleted ? "deleted"
                                                       : "added"));
    return overwrite;
  }
  void tell(const QString& text) override {
    told << text;
    ask("Told: " + text.section(u'\n', 0, 0));
  }
  QStringList told;
  void ask(const QString& question) {
    asked << question;
    whileAsking(question);
  }
};

class SaveRuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_ / ("MirelRules" + std::to_string(++fixtures_) + ".mdb");
    Connection::create(file_).executeScript(schema() + R"(
      INSERT INTO RulesSubtypes VALUES ('Alpha','-'), ('Subrules','-');
      INSERT INTO Rules2nd VALUES ('Beam','beam 2nd','Alpha'), ('Leaf','leaf 2nd','Subrules');
      INSERT INTO RulesNew (JointID,JointName,Contents,Subtypename,Version,P,Q,OwnerText,BitmapKey) VALUES
        ('Beam','short','long','Alpha',1,'i1 fA','p1 i1 fA','Owner',7),
        ('Leaf',' ',' ','Subrules',0,'i2 fA',NULL,' ',0);
    )");
    lookup_ = [this](const QString&) { return "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=" + path(); };
    reload();
  }
  QString path() const { return QString::fromStdString(file_.string()); }
  void reload() {
    base_ = {};
    rulebase::RuleBaseLoader loader(lookup_, base_);
    loader.loadCategories();
    loader.loadRuleIndex();
    loader.loadRuleParts();
    loader.classifyRules();
  }
  WindowRule beam() {
    WindowRule rule;
    rule.id = "Beam";
    rule.category = "Alpha";
    rule.modified = true;
    rule.parts[0] = "i1\r\nfAAX";
    rule.parts[1] = "p1 i1 fA";
    rule.version = "2";
    rule.bitmapKey = "12.9";
    rule.jointName = "short";
    rule.contents = "long";
    rule.jointName2nd = "beam 2nd";
    rule.storedStamp = rulebase::readRuleStamp(lookup_, "Beam");  // as a window that read it now
    return rule;
  }
  // A window of a rule the database does not hold, with Beam's text.
  WindowRule newRule(const QString& id) {
    WindowRule rule = beam();
    rule.id = id;
    rule.storedStamp.clear();
    return rule;
  }
  // The sub rule Leaf with part P changed.
  WindowRule leaf() {
    WindowRule rule;
    rule.complete = false;
    rule.id = "Leaf";
    rule.category = "Subrules";
    rule.modified = true;
    rule.parts[0] = "i9 fA";
    rule.jointName2nd = "leaf 2nd";
    rule.storedStamp = rulebase::readRuleStamp(lookup_, "Leaf");
    return rule;
  }
  // A complete-rule window never named.
  static WindowRule untitled() {
    WindowRule rule;
    rule.id = "UntitledC1";
    rule.neverNamed = true;
    rule.category = "Untitled";
    rule.modified = true;
    return rule;
  }
  SaveReport save(const WindowRule& rule, SaveCall call) {
    SaveContext context{lookup_, base_, {}};
    return saveRuleWindow(context, rule, call, questions_);
  }
  QStringList rows(const QString& sql) {
    Connection connection(path());
    platform::db::Reader reader(connection, sql);
    QStringList out;
    while (reader.next()) {
      QStringList fields;
      for (int i = 0; i < reader.columnCount(); ++i) fields << (reader.isNull(i) ? "NULL" : reader.text(i));
      out << fields.join(u'|');
    }
    return out;
  }
  // Save All of Beam, the new Girder in a new category, Joist unlike its category and Leaf,
  // whose Rules2nd row is refused after its RulesNew row was written: the pass is made again
  // without Leaf.
  QList<SaveReport> saveAllWithLeafRefused() {
    Connection(path()).execute("CREATE TRIGGER refuse BEFORE UPDATE ON Rules2nd WHEN old.JointID = 'Leaf' "
                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    base_.categoryTable[base_.findCategory("Alpha")].rules << "Other";  // Alpha's signature now counts
    WindowRule fresh = newRule("Girder");
    fresh.category = "Beta";  // a new category, written in the same transaction
    WindowRule odd = newRule("Joist");
    odd.parts[1] = "p2 d1 fB";  // unlike Alpha's signature: asked once, kept for the second pass
    WindowRule leaf = this->leaf();
    leaf.category = "Alpha";  // moved to another category, which its refused save must not do
    SaveContext context{lookup_, base_, {}};
    return saveRuleWindows(context, {beam(), fresh, odd, leaf}, SaveCall::SaveAll, questions_);
  }
  // A query's rows as the sqlite3 program prints them, columns joined by "|".
  QString sqlite3(const QString& sql) const {
    QProcess p;
    p.start("sqlite3", {path(), sql});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  QStringList rulesNew() { return rows("select JointID,P,Q,Version,BitmapKey,Subtypename from RulesNew order by JointID"); }
  QStringList rules2nd() { return rows("select JointID,JointName,Subtypename from Rules2nd order by JointID"); }

  testing_support::TempDir dir_;
  std::filesystem::path file_;
  int fixtures_ = 0;
  ConnectionStringLookup lookup_;
  rulebase::RuleBase base_;
  ScriptedQuestions questions_;
};

TEST_F(SaveRuleTest, SaveOfAKnownRuleUpdatesBothRows) {
  for (SaveCall call : {SaveCall::Save, SaveCall::SaveAll}) {
    const SaveReport report = save(beam(), call);
    EXPECT_EQ(report.result, SaveResult::Saved);
  }
  EXPECT_EQ(questions_.asked, QStringList{"Save Beam"});  // the Save command asks, Save All does not
  EXPECT_EQ(rulesNew(), QStringList({"Beam|i1 fAX|p1 i1 fA|2|12|Alpha", "Leaf|i2 fA|NULL|0|0|Subrules"}));
  EXPECT_EQ(rules2nd(), QStringList({"Beam|beam 2nd|Alpha", "Leaf|leaf 2nd|Subrules"}));
}

// A part whose tokens the window left as they were is written back as the row held it, blanks,
// tabs and doubled function letters included; a part whose tokens changed takes the stored form.
TEST_F(SaveRuleTest, PartsWithTheirStoredTokensKeepTheirStoredText) {
  const QString storedQ = "p1  i1 fAAX s\"two words\" i0";
  Connection(path()).execute("update RulesNew set Q = ?, D = ? where JointID = 'Beam'", {storedQ, "i1\ti2"});
  reload();
  WindowRule rule = beam();  // part P changed
  rule.parts[1] = "  p1\r\n  i1 fAAX\r\n  s\"two words\"\r\n  i0";  // Q and D as the editors show them
  rule.parts[2] = "  i1 i2";
  const SaveReport saved = save(rule, SaveCall::SaveAll);
  ASSERT_EQ(saved.result, SaveResult::Saved);
  EXPECT_EQ(rows("select P, Q, D from RulesNew where JointID = 'Beam'"), QStringList{"i1 fAX|" + storedQ + "|i1\ti2"});
  rule.storedStamp = saved.stamp;

  rule.parts[1] = "  p1\r\n  i2 fAAX\r\n  s\"two words\"\r\n  i0";
  ASSERT_EQ(save(rule, SaveCall::SaveAll).result, SaveResult::Saved);
  EXPECT_EQ(rows("select Q, D from RulesNew where JointID = 'Beam'"), QStringList{"p1 i2 fAX s\"two words\" i0|i1\ti2"});
}

TEST_F(SaveRuleTest, BranchesByCallAndAnswer) {
  struct Case {
    const char* name;
    SaveCall call;
    bool modified;
    SaveAnswer answer;
    std::optional<QString> saveAs;
    SaveResult result;
    QStringList asked;
    bool written;
  } cases[] = {
      {"unmodified save", SaveCall::Save, false, SaveAnswer::Yes, {}, SaveResult::NotSaved, {}, false},
      {"save, yes", SaveCall::Save, true, SaveAnswer::Yes, {}, SaveResult::Saved, {"Save Beam"}, true},
      {"save, no", SaveCall::Save, true, SaveAnswer::No, {}, SaveResult::NotSaved, {"Save Beam"}, false},
      {"close, yes", SaveCall::Closing, true, SaveAnswer::Yes, {}, SaveResult::Saved, {"Save Beam"}, true},
      {"close, no", SaveCall::Closing, true, SaveAnswer::No, {}, SaveResult::NotSaved, {"Save Beam"}, false},
      {"close, cancel", SaveCall::Closing, true, SaveAnswer::Cancel, {}, SaveResult::Cancelled, {"Save Beam"}, false},
      {"save as cancelled", SaveCall::SaveAs, false, SaveAnswer::Yes, std::nullopt, SaveResult::NotSaved, {"SaveAs"}, false},
      {"save as taken", SaveCall::SaveAs, false, SaveAnswer::Yes, QString("LEAF"), SaveResult::Failed,
       {"SaveAs", "Told: This Rule existing !"}, false},
  };
  for (const Case& c : cases) {
    SetUp();
    questions_ = ScriptedQuestions();
    questions_.answer = c.answer;
    questions_.saveAs = c.saveAs;
    WindowRule rule = beam();
    rule.modified = c.modified;
    EXPECT_EQ(save(rule, c.call).result, c.result) << c.name;
    EXPECT_EQ(questions_.asked, c.asked) << c.name;
    EXPECT_EQ(rulesNew().first().startsWith("Beam|i1 fAX"), c.written) << c.name;
  }
}

TEST_F(SaveRuleTest, SaveAsWritesANewRuleAndKeepsTheOldOne) {
  questions_.saveAs = "Girder";
  const SaveReport report = save(beam(), SaveCall::SaveAs);
  EXPECT_EQ(report.result, SaveResult::Saved);
  EXPECT_EQ(report.id, "Girder");
  EXPECT_EQ(rulesNew().size(), 3);
  EXPECT_EQ(rules2nd(), QStringList({"Beam|beam 2nd|Alpha", "Girder|beam 2nd|Alpha", "Leaf|leaf 2nd|Subrules"}));
  ASSERT_GE(base_.findRule("Girder"), 0);
  EXPECT_EQ(base_.ruleTable[base_.findRule("Girder")].jointName, "short");
  EXPECT_TRUE(base_.categoryTable[base_.findCategory("Alpha")].rules.contains("Girder"));
}

TEST_F(SaveRuleTest, ANeverNamedWindowIsNamedFirstAndItsNewCategoryIsCreated) {
  WindowRule rule = untitled();
  rule.parts[1] = "p1 d1 fA";
  EXPECT_EQ(save(rule, SaveCall::Save).result, SaveResult::Failed);  // naming cancelled
  EXPECT_EQ(questions_.asked.last(), "Told: Rule have not name !");
  questions_.naming = SaveQuestions::Naming{"Column", "Posts"};
  const SaveReport report = save(rule, SaveCall::Save);
  EXPECT_EQ(report.result, SaveResult::Saved);
  EXPECT_EQ(report.category, "Posts");
  EXPECT_EQ(rows("select Subtypename, Description from RulesSubtypes where Subtypename = 'Posts'"),
            QStringList{"Posts|nothing"});
  EXPECT_TRUE(rules2nd().contains("Column| |Posts"));
  reload();
  EXPECT_GE(base_.findRule("Column"), 0);
}

// A save does not add a category that looks like one the rule base has (another Unicode
// spelling, a mark that composes with nothing, a compatibility letter, a letter of another
// script) or that an import would refuse: it names the reason in the import's words and writes
// nothing, for a rule of the rule base and for a window named now.
TEST_F(SaveRuleTest, ACategoryThatLooksLikeAnotherIsNotAdded) {
  const struct {
    const char* category;
    const char* told;
  } cases[] = {
      {"Alpha\u20DD", "Told: \"AlphaU+20DD\": the name looks like the category \"Alpha\"."},
      {"\U0001D5A0lpha", "Told: \"U+1D5A0lpha\": the name looks like the category \"Alpha\"."},
      {"\u0391lpha", "Told: \"U+0391lpha\": the name looks like the category \"Alpha\"."},
      {"\u0301Beta", "Told: \"U+0301Beta\": the name begins with the combining mark U+0301."},
      {"Be\u200Bta", "Told: \"BeU+200Bta\": the name holds the invisible character U+200B."},
  };
  const auto state = [this] { return rows("select * from RulesSubtypes") + rows("select * from RulesNew"); };
  const QStringList before = state();
  const qsizetype categories = base_.categoryTable.size();
  for (const auto& c : cases) {
    WindowRule rule = beam();
    rule.category = QString::fromUtf8(c.category);
    EXPECT_EQ(save(rule, SaveCall::Save).result, SaveResult::Failed) << c.category;
    EXPECT_EQ(questions_.asked.last(), QString::fromUtf8(c.told));
    questions_.naming = SaveQuestions::Naming{"Column", QString::fromUtf8(c.category)};
    WindowRule unnamed = untitled();
    unnamed.parts[1] = "p1 d1 fA";
    EXPECT_EQ(save(unnamed, SaveCall::Save).result, SaveResult::Failed) << c.category;
    EXPECT_EQ(questions_.asked.last(), QString::fromUtf8(c.told));
  }
  EXPECT_EQ(state(), before);
  EXPECT_EQ(base_.categoryTable.size(), categories);
}

// Save All weighs each new name and category against those the rules before it take, which the
// rule base holds only once they are written: one category "Gamma" is added, not three.
TEST_F(SaveRuleTest, SaveAllRefusesNamesPassingForOnesAnEarlierRuleOfItTakes) {
  const struct {
    const char* id;
    const char* category;
    const char* told;  // empty: saved
  } windows[] = {
      {"Girder", "Gamma", ""},
      {"Joist", "\uFF27amma", "\"U+FF27amma\": the name looks like the category \"Gamma\"."},
      {"Purlin", "G\u0430mma", "\"GU+0430mma\": the name looks like the category \"Gamma\"."},
      {"Gird\u0435r", "Alpha", "\"GirdU+0435r\": the id looks like \"Girder\", another rule of this save"},
      {"Rafter", "gamma", ""},
  };
  QList<WindowRule> rules;
  QStringList told, saved{"Beam", "Leaf"};
  for (const auto& w : windows) {
    WindowRule rule = newRule(QString::fromUtf8(w.id));
    rule.category = QString::fromUtf8(w.category);
    rules << rule;
    if (*w.told) told << QString::fromUtf8(w.told) + "\nRule was not Save !";
    else saved << rule.id;
  }
  SaveContext context{lookup_, base_, {}};
  const QList<SaveReport> reports = saveRuleWindows(context, rules, SaveCall::SaveAll, questions_);
  for (qsizetype i = 0; i < reports.size(); ++i)
    EXPECT_EQ(reports[i].result, *windows[i].told ? SaveResult::Failed : SaveResult::Saved) << windows[i].id;
  EXPECT_EQ(questions_.told, told);
  saved.sort();
  EXPECT_EQ(rows("select JointID from RulesNew order by JointID"), saved);
  EXPECT_EQ(rows("select Subtypename from RulesSubtypes order by Subtypename"), (QStringList{"Alpha", "Gamma", "Subrules"}));
  EXPECT_EQ(reports[4].category, "Gamma");
}

TEST_F(SaveRuleTest, AnEmptiedRuleKeepsOnlyItsRules2ndRowAndANewEmptyRuleGetsOnlyThat) {
  WindowRule rule = beam();
  rule.parts = {};
  EXPECT_EQ(save(rule, SaveCall::Save).result, SaveResult::Saved);
  EXPECT_EQ(rulesNew(), QStringList({"Leaf|i2 fA|NULL|0|0|Subrules"}));
  EXPECT_EQ(rules2nd().first(), "Beam|beam 2nd|Alpha");
  EXPECT_EQ(writeRule(lookup_, "Nothing", "Alpha", {}, WriteMode::New), RowChange::None);
  EXPECT_EQ(rules2nd().size(), 3);
}

TEST_F(SaveRuleTest, QDifferingFromTheCategoryIsSavedOnlyAfterYes) {
  // Beam is not the category's only rule once a second rule joins it.
  base_.categoryTable[base_.findCategory("Alpha")].rules << "Other";
  WindowRule rule = beam();
  rule.parts[1] = "p1 d1 d2 fA";
  questions_.despite = false;
  EXPECT_EQ(save(rule, SaveCall::Save).result, SaveResult::NotSaved);
  EXPECT_EQ(rulesNew().first(), "Beam|i1 fA|p1 i1 fA|1|7|Alpha");
  questions_.despite = true;
  EXPECT_EQ(save(rule, SaveCall::Save).result, SaveResult::Saved);
  EXPECT_EQ(rulesNew().first(), "Beam|i1 fAX|p1 d1 d2 fA|2|12|Alpha");
}

// A new rule joins its category before part Q is checked: the first rule of an empty category
// sets its signature without a question; a second rule unlike the first is asked about and
// marks the category.
TEST_F(SaveRuleTest, ANewRuleJoinsItsCategoryBeforePartQIsChecked) {
  Connection(path()).execute("INSERT INTO RulesSubtypes VALUES ('Gamma','-')");
  reload();
  WindowRule rule = untitled();
  rule.parts[0] = "i1 fA";
  rule.parts[1] = "p1 d1 fA";
  questions_.naming = SaveQuestions::Naming{"Column", "Gamma"};
  EXPECT_EQ(save(rule, SaveCall::Save).result, SaveResult::Saved);
  EXPECT_EQ(questions_.asked, QStringList{"NewRule"});
  const rulebase::CategoryRecord& gamma = base_.categoryTable[base_.findCategory("Gamma")];
  EXPECT_EQ(gamma.rules, QStringList{"Column"});
  EXPECT_EQ(gamma.qSignature, qSignatureOf("p1 d1 fA"));

  questions_ = ScriptedQuestions();
  questions_.saveAs = "Girder";
  questions_.despite = false;  // Alpha holds Beam alone; Girder's part Q is unlike Beam's
  WindowRule unlike = beam();
  unlike.parts[1] = "p1 d1 d2 fA";
  EXPECT_EQ(save(unlike, SaveCall::SaveAs).result, SaveResult::NotSaved);
  EXPECT_EQ(questions_.asked, QStringList({"SaveAs", "Category Alpha"}));
  EXPECT_EQ(base_.findRule("Girder"), -1);  // not saved: not in the rule base either
  EXPECT_EQ(base_.categoryTable[base_.findCategory("Alpha")].status, "OK");
  questions_.despite = true;
  EXPECT_EQ(save(unlike, SaveCall::SaveAs).result, SaveResult::Saved);
  EXPECT_NE(base_.findRule("Girder"), -1);
  EXPECT_EQ(base_.categoryTable[base_.findCategory("Alpha")].status, "ERROR");
  EXPECT_TRUE(rulesNew().contains("Girder|i1 fAX|p1 d1 d2 fA|2|12|Alpha"));
}

TEST_F(SaveRuleTest, APartTooLongIsToldAndNothingIsWritten) {
  WindowRule rule = beam();
  rule.parts[3] = u's' + QString(40000, u'x');
  EXPECT_EQ(save(rule, SaveCall::Closing).result, SaveResult::Failed);
  EXPECT_EQ(questions_.asked.last(), "Told: Part A is too long: its last 1 rows do not fit.");
  EXPECT_EQ(rulesNew().first(), "Beam|i1 fA|p1 i1 fA|1|7|Alpha");
}

// A Key of Bitmap or a Version the rule's row cannot hold is told, and nothing is written.
TEST_F(SaveRuleTest, AKeyOrVersionThatDoesNotFitIsToldAndNothingIsWritten) {
  const struct {
    const char* key;
    const char* version;
    const char* told;
  } cases[] = {
      {"99999999999", "2",
       "Told: Key of Bitmap 99999999999 is no picture key: a key is a whole number up to 2147483647."},
      {"-99999999999", "2",
       "Told: Key of Bitmap -99999999999 is no picture key: a key is a whole number up to 2147483647."},
      {"7", "1e999", "Told: Version 1e999 is no whole number from -2147483648 to 2147483647."},
      {"7", "3e9", "Told: Version 3e9 is no whole number from -2147483648 to 2147483647."},
      {"7", "4.5", "Told: Version 4.5 is no whole number from -2147483648 to 2147483647."},
  };
  for (const auto& c : cases) {
    WindowRule rule = beam();
    rule.bitmapKey = c.key;
    rule.version = c.version;
    EXPECT_EQ(save(rule, SaveCall::Save).result, SaveResult::Failed) << c.key;
    EXPECT_EQ(questions_.asked.last(), c.told);
    EXPECT_EQ(sqlite3("select P, Q, Version, BitmapKey from RulesNew where JointID = 'Beam'"),
              "i1 fA|p1 i1 fA|1.0|7\n");
  }
  WindowRule rule = beam();
  rule.bitmapKey = "2147483647";  // the largest key
  EXPECT_EQ(save(rule, SaveCall::Save).result, SaveResult::Saved);
  EXPECT_EQ(sqlite3("select BitmapKey from RulesNew where JointID = 'Beam'"), "2147483647\n");
}

// A part stored with lone line breaks between its tokens, which the editors show as CR LF
// pairs, is written back byte for byte by a save that did not change it.
TEST_F(SaveRuleTest, LoneLineBreaksOfAnUntouchedPartAreKept) {
  Connection(path()).execute("update RulesNew set Q = ?, NF = ? where JointID = 'Beam'", {"d1.\nd2.", "i5\ri6"});
  reload();
  WindowRule rule = beam();  // part P changed
  rule.parts[1] = "  d1.\r\n  d2.";
  rule.parts[9] = "  i5\r\n  i6";
  ASSERT_EQ(save(rule, SaveCall::Save).result, SaveResult::Saved);
  EXPECT_EQ(sqlite3("select P, hex(Q), hex(NF) from RulesNew where JointID = 'Beam'"),
            "i1 fAX|" + QString(QByteArray("d1.\nd2.").toHex().toUpper()) + "|" +
                QString(QByteArray("i5\ri6").toHex().toUpper()) + "\n");
}

TEST_F(SaveRuleTest, ARefusedWriteInTheMiddleLeavesDatabaseAndRuleBaseUnchanged) {
  Connection(path()).execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON Rules2nd BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  const QStringList before = rulesNew();
  questions_.saveAs = "Girder";  // RulesNew gets its row first, then Rules2nd refuses
  const SaveReport report = save(beam(), SaveCall::SaveAs);
  EXPECT_EQ(report.result, SaveResult::Failed);
  EXPECT_TRUE(questions_.asked.last().startsWith("Told: The rule database refused the save"));
  EXPECT_EQ(rulesNew(), before);
  EXPECT_EQ(base_.findRule("Girder"), -1);
}

// A rule database that cannot be written is told as such, by its file, never by a statement.
TEST_F(SaveRuleTest, ASaveIntoAReadOnlyRuleDatabaseIsToldAsSuch) {
  const QStringList before = rulesNew();
  {
    testing_support::ReadOnlyDatabase readOnly(file_, testing_support::ReadOnlyDatabase::Media::File);
    EXPECT_EQ(save(beam(), SaveCall::SaveAll).result, SaveResult::Failed);
  }
  EXPECT_EQ(questions_.told, QStringList{"The rule database refused the save:\ncannot write to database " + path() +
                                         ": it is read-only\nRule was not Save !"});
  EXPECT_EQ(rulesNew(), before);
}

TEST_F(SaveRuleTest, SaveAllUndoesARefusedRuleAloneAndKeepsTheOthersSaves) {
  const QList<SaveReport> reports = saveAllWithLeafRefused();
  ASSERT_EQ(reports.size(), 4);
  EXPECT_EQ(reports[0].result, SaveResult::Saved);
  EXPECT_EQ(reports[1].result, SaveResult::Saved);
  EXPECT_EQ(reports[2].result, SaveResult::Saved);
  EXPECT_EQ(reports[3].result, SaveResult::Failed);
  EXPECT_EQ(questions_.asked.filter("Told: The rule database refused the save").size(), 1);
  EXPECT_EQ(questions_.asked.filter("Category Alpha").size(), 2);  // Joist, and Leaf's empty part Q
  EXPECT_EQ(rulesNew(), QStringList({"Beam|i1 fAX|p1 i1 fA|2|12|Alpha", "Girder|i1 fAX|p1 i1 fA|2|12|Beta",
                                     "Joist|i1 fAX|p2 d1 fB|2|12|Alpha", "Leaf|i2 fA|NULL|0|0|Subrules"}));
  EXPECT_EQ(rows("select Subtypename from RulesSubtypes where Subtypename = 'Beta'"), QStringList{"Beta"});
  EXPECT_NE(base_.findRule("Girder"), -1);
  EXPECT_NE(base_.findRule("Joist"), -1);
  EXPECT_NE(base_.findCategory("Beta"), -1);
  EXPECT_EQ(base_.ruleTable[base_.findRule("Leaf")].subtypename, "Subrules");
  EXPECT_FALSE(base_.categoryTable[base_.findCategory("Alpha")].rules.contains("Leaf"));
}

TEST_F(SaveRuleTest, NoQuestionWaitsWhileTheRuleDatabaseIsLocked) {
  // While a box is up, another program must be able to write the rule database.
  QStringList askedWhileLocked;
  questions_.whileAsking = [&](const QString& question) {
    try {
      Connection other(path());
      other.begin();
      other.rollback();
    } catch (const platform::db::DbError&) {
      askedWhileLocked << question;
    }
  };
  saveAllWithLeafRefused();
  EXPECT_EQ(questions_.asked, QStringList({"Category Alpha", "Category Alpha", "Told: The rule database refused the save:"}));
  EXPECT_EQ(askedWhileLocked, QStringList());
}

TEST_F(SaveRuleTest, SaveAllWhoseCommitFailsSavesNoneAndLeavesTheRuleBase) {
  // Another connection holds the write lock: the transaction cannot begin (after the busy wait).
  Connection other(path());
  other.begin();
  WindowRule fresh = newRule("Girder");
  fresh.category = "Beta";
  SaveContext context{lookup_, base_, {}};
  const QList<SaveReport> reports = saveRuleWindows(context, {beam(), fresh}, SaveCall::SaveAll, questions_);
  other.rollback();
  EXPECT_EQ(reports[0].result, SaveResult::Failed);
  EXPECT_EQ(reports[1].result, SaveResult::Failed);
  EXPECT_EQ(base_.findRule("Girder"), -1);
  EXPECT_EQ(base_.findCategory("Beta"), -1);
  EXPECT_EQ(rulesNew().size(), 2);
}

// Two programs show rule Beam, each with a rule base of its own on the one file. The first
// saves Version 30; the second, saving Version 20, is asked before it overwrites that: No keeps
// the first's text and says so, Yes overwrites it. The first window, which keeps the stamp of
// its own save, saves again without a question, unless the second has overwritten it since.
TEST_F(SaveRuleTest, ASaveAsksBeforeItOverwritesAnotherProgramsChange) {
  for (const bool overwrite : {false, true}) {
    SetUp();
    questions_ = ScriptedQuestions();
    questions_.overwrite = overwrite;
    rulebase::RuleBase secondBase = base_;
    SaveContext first{lookup_, base_, {}}, second{lookup_, secondBase, {}};
    WindowRule firstWindow = beam(), secondWindow = beam();  // both read Beam as it is stored now
    firstWindow.version = "30";
    secondWindow.version = "20";
    for (int save = 0; save < 2; ++save) {
      const SaveReport report = saveRuleWindow(first, firstWindow, SaveCall::SaveAll, questions_);
      ASSERT_EQ(report.result, SaveResult::Saved);
      firstWindow.storedStamp = report.stamp;
    }
    EXPECT_EQ(questions_.asked, QStringList());
    EXPECT_EQ(saveRuleWindow(second, secondWindow, SaveCall::SaveAll, questions_).result,
              overwrite ? SaveResult::Saved : SaveResult::NotSaved);
    QStringList asked{"Overwrite Beam changed"};
    if (!overwrite) asked << "Told: The rule database keeps rule Beam as the other program left it.";
    EXPECT_EQ(questions_.asked, asked);
    EXPECT_EQ(sqlite3("select Version from RulesNew where JointID = 'Beam'"), overwrite ? "20.0\n" : "30.0\n");

    questions_.asked.clear();
    firstWindow.version = "31";
    EXPECT_EQ(saveRuleWindow(first, firstWindow, SaveCall::SaveAll, questions_).result, SaveResult::Saved);
    EXPECT_EQ(questions_.asked, overwrite ? QStringList{"Overwrite Beam changed"} : QStringList());
  }
}

// The stamp a save gives its window is the one the rule then reads back with, whatever the
// write was: a window saves again without a question.
TEST_F(SaveRuleTest, TheStampOfASaveIsTheStampOfWhatItStored) {
  const auto emptied = [this](WindowRule rule) {
    rule.parts = {};
    return rule;
  };
  const struct {
    const char* what;
    std::function<WindowRule()> rule;  // as a window reads it right before the save
    SaveCall call;
  } cases[] = {
      {"an update, its whole version in a real column", [this] { return beam(); }, SaveCall::SaveAll},
      {"a new rule", [this] { return beam(); }, SaveCall::SaveAs},
      {"a sub rule", [this] { return leaf(); }, SaveCall::SaveAll},
      {"a rule emptied", [&] { return emptied(beam()); }, SaveCall::SaveAll},
      {"a new empty rule", [&] { return emptied(newRule("Hollow")); }, SaveCall::SaveAll},
  };
  questions_.saveAs = "Girder";
  for (const auto& c : cases) {
    WindowRule rule = c.rule();
    const SaveReport report = save(rule, c.call);
    ASSERT_EQ(report.result, SaveResult::Saved) << c.what;
    EXPECT_FALSE(report.stamp.isEmpty()) << c.what;
    rule.id = report.id;  // the window after the save
    rule.storedStamp = report.stamp;
    EXPECT_EQ(save(rule, SaveCall::SaveAll).result, SaveResult::Saved) << c.what;
  }
  EXPECT_EQ(questions_.asked.filter("Overwrite"), QStringList());
}

// A rule another program deleted since the window read it, and a rule it saved under the name a
// Save As or a first save gives, are asked about as what they are; No writes nothing.
TEST_F(SaveRuleTest, ARuleAnotherProgramDeletedOrSavedUnderTheNewNameIsAskedAbout) {
  questions_.overwrite = false;
  const WindowRule read = beam();
  deleteRuleRows(lookup_, "Beam");
  EXPECT_EQ(save(read, SaveCall::SaveAll).result, SaveResult::NotSaved);
  EXPECT_EQ(rows("select count(*) from Rules2nd where JointID = 'Beam'"), QStringList{"0"});

  Connection(path()).execute("insert into Rules2nd values ('Girder', 'theirs', 'Alpha')");
  questions_.saveAs = "Girder";
  EXPECT_EQ(save(read, SaveCall::SaveAs).result, SaveResult::NotSaved);
  questions_.naming = SaveQuestions::Naming{"Girder", "Alpha"};
  EXPECT_EQ(save(untitled(), SaveCall::Save).result, SaveResult::NotSaved);
  EXPECT_EQ(rules2nd().filter("Girder"), QStringList{"Girder|theirs|Alpha"});
  EXPECT_EQ(base_.findRule("Girder"), -1);
  EXPECT_EQ(questions_.asked.filter("Overwrite"),
            QStringList({"Overwrite Beam deleted", "Overwrite Girder added", "Overwrite Girder added"}));

  questions_.overwrite = true;
  EXPECT_EQ(save(untitled(), SaveCall::Save).result, SaveResult::Saved);
  EXPECT_EQ(rules2nd().filter("Girder"), QStringList{"Girder| |Alpha"});
}

// The compare and the write are one transaction, and no question waits with the rule database
// locked: a change another program makes while the question is up is asked about again, and a
// Yes overwrites only what the user was asked about. Save All saves the other rules with it.
TEST_F(SaveRuleTest, AChangeMadeWhileTheQuestionIsUpIsAskedAboutAgain) {
  const WindowRule read = beam();
  Connection(path()).execute("update RulesNew set Version = 30 where JointID = 'Beam'");
  int version = 30;
  questions_.whileAsking = [&](const QString& question) {
    if (question.startsWith("Overwrite") && version < 40)
      Connection(path()).execute("update RulesNew set Version = ? where JointID = 'Beam'", {version += 10});
  };
  SaveContext context{lookup_, base_, {}};
  const QList<SaveReport> reports = saveRuleWindows(context, {read, leaf()}, SaveCall::SaveAll, questions_);
  EXPECT_EQ(reports[0].result, SaveResult::Saved);
  EXPECT_EQ(reports[1].result, SaveResult::Saved);
  EXPECT_EQ(questions_.asked, QStringList({"Overwrite Beam changed", "Overwrite Beam changed"}));
  EXPECT_EQ(rulesNew(), QStringList({"Beam|i1 fAX|p1 i1 fA|2|12|Alpha", "Leaf|i9 fA|NULL|0|0|Subrules"}));
}

// A commit whose change is in the file, but whose sync the disk failed, is a save: Save and Save
// All tell it saved with the disk's warning in one box, and the rule base keeps what was saved.
TEST_F(SaveRuleTest, ACommitTheDiskCouldNotMakeDurableIsASaveWithAWarning) {
  for (const bool all : {false, true}) {
    SetUp();
    questions_ = ScriptedQuestions();
    WindowRule fresh = newRule("Girder");
    fresh.category = "Beta";
    QList<SaveReport> reports;
    {
      testing_support::FailingDisk disk;
      disk.failFolderSyncs(EIO);
      SaveContext context{lookup_, base_, {}};
      reports = all ? saveRuleWindows(context, {beam(), fresh}, SaveCall::SaveAll, questions_)
                    : QList<SaveReport>{saveRuleWindow(context, beam(), SaveCall::Save, questions_)};
      EXPECT_EQ(disk.failures(), 1);
    }
    for (const SaveReport& report : reports) EXPECT_EQ(report.result, SaveResult::Saved) << report.id.toStdString();
    ASSERT_EQ(questions_.told.size(), 1);
    EXPECT_TRUE(questions_.told[0].startsWith(
        all ? "2 rules were saved, but the disk reported an error while making it durable. "
            : "Rule Beam was saved, but the disk reported an error while making it durable. "))
        << questions_.told[0].toStdString();
    EXPECT_EQ(rulesNew().filter("i1 fAX").size(), all ? 2 : 1);
    EXPECT_EQ(base_.findRule("Girder") >= 0, all);
    EXPECT_EQ(base_.findCategory("Beta") >= 0, all);
  }
}

TEST_F(SaveRuleTest, RenameCopiesBeforeItDeletesAndDeleteIgnoresCase) {
  const rulebase::RuleStamp beam = rulebase::readRuleStamp(lookup_, "Beam");
  EXPECT_EQ(renameRuleRows(lookup_, "beam", "Girder").outcome, RenameResult::Renamed);
  EXPECT_EQ(rulebase::readRuleStamp(lookup_, "Girder"), beam);  // a window of the rule keeps its stamp
  EXPECT_EQ(rulesNew(), QStringList({"Girder|i1 fA|p1 i1 fA|1|7|Alpha", "Leaf|i2 fA|NULL|0|0|Subrules"}));
  EXPECT_EQ(rows("select JointName, Contents, OwnerText from RulesNew where JointID = 'Girder'"),
            QStringList{"short|long|Owner"});
  EXPECT_EQ(rules2nd(), QStringList({"Girder|beam 2nd|Alpha", "Leaf|leaf 2nd|Subrules"}));
  EXPECT_EQ(renameRuleRows(lookup_, "Nowhere", "Else").outcome, RenameResult::NoSuchRule);
  Connection(path()).execute("CREATE TRIGGER refuse BEFORE DELETE ON Rules2nd BEGIN SELECT RAISE(ABORT, 'no'); END");
  EXPECT_THROW(renameRuleRows(lookup_, "Girder", "Joist"), platform::db::DbError);
  EXPECT_EQ(rulesNew().first(), "Girder|i1 fA|p1 i1 fA|1|7|Alpha");
  Connection(path()).execute("DROP TRIGGER refuse");
  EXPECT_EQ(deleteRuleRows(lookup_, "LEAF"), 1);
  EXPECT_EQ(rules2nd(), QStringList({"Girder|beam 2nd|Alpha"}));
}

TEST_F(SaveRuleTest, RoundTripThroughTheLoader) {
  WindowRule rule = beam();
  rule.parts[2] = "d1\r\nd2";
  ASSERT_EQ(save(rule, SaveCall::Save).result, SaveResult::Saved);
  reload();
  const auto stored = rulebase::readStoredRule(lookup_, "Beam");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->parts[0], "i1 fAX");
  EXPECT_EQ(stored->parts[2], "d1 d2");
  EXPECT_EQ(stored->version, "2");
  EXPECT_EQ(stored->jointName2nd, "beam 2nd");
  EXPECT_TRUE(base_.ruleTable[base_.findRule("Beam")].has[rulebase::D]);
}

}  // namespace
}  // namespace zelmo::saving

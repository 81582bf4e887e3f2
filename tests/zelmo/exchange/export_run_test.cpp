// The export run end to end on the sample rule base, with the dialogs answered by the test.
#include "zelmo/exchange/export_run.h"

#include "platform/db/db.h"
#include "tests/support/qt_printers.h"
#include "tests/zelmo/exchange/sample_databases.h"
#include "zelmo/rulebase/rule_base_loader.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace zelmo::exchange {
namespace {

namespace fs = std::filesystem;
using testing::sqlite3;

// Drives exportRules and RuleReader against the sample databases, with callbacks in
// ExportEnvironment in place of the dialogs. The constructor loads the rule base and fills env,
// and a test then replaces the callbacks or changes the rule database before it exports. What the
// run offers for confirmation is kept in shown and what it tells the user in told; tests check
// these and then query the written file with sqlite3. env points to base and lists and its
// callbacks capture the fixture, so both must stay in place while a run goes on.
class ExportRunTest : public ::testing::Test {
 protected:
  ExportRunTest() : lists(lookup()) {
    rulebase::RuleBaseLoader(lookup(), base).loadAll();
    env.ruleBase = &base;
    env.referenceLists = &lists;
    env.connectionString = lookup();
    env.databasePath = [this](const QString& name) {
      return platform::db::databasePathFromConnectionString(lookup()(name));
    };
    env.chooseFile = [this] { return std::optional<QString>(QString::fromStdString((out.path() / "rules.rul").string())); };
    // shown is copied before messages is set, so it holds the choice as the run offered it. The
    // tick for messages then makes the run write the ErrorMessages rows that a test counts.
    env.confirm = [this](ExportChoice& choice) {
      shown = choice;
      choice.messages = true;
      return true;
    };
    env.showProgress = [](int, int, int) {};
    env.setProgress = [](int, int) {};
    env.hideProgress = [] {};
    env.inform = [this](const QString& text) { told.append(text); };
    // Only 11 and 12 get real words, for the sentence that reports success. Another number comes
    // back as itself, so a test can tell which message was used, such as "text 13".
    env.messageText = [](int n) { return n == 11 ? QString("File") : n == 12 ? QString("was saved !") : QString("text %1").arg(n); };
  }

  ConnectionStringLookup lookup() const { return testing::sampleDatabases(sample); }
  // The prefix puts each rule's kind beside its id, so one list comparison checks order, kind and
  // spelling together.
  QStringList shownRules() const {
    QStringList ids;
    for (const ExportRecord& r : shown.rules) ids.append((r.isSubRule() ? "SR - " : "CR - ") + r.jointId());
    return ids;
  }

  // Must stay declared before lists: members are built in this order, and the initializer of lists
  // calls lookup(), which reads sample.
  testing_support::SampleInstallation sample;
  testing_support::TempDir out;
  rulebase::RuleBase base;
  language::ReferenceLists lists;
  ExportEnvironment env;
  ExportChoice shown;
  QStringList told;
};

TEST_F(ExportRunTest, SelectionCarriesItsSubRulesMessagesAndTables) {
  // The first id is asked for in lower case, yet the list shows it as stored. The two chosen rules
  // come first, in the order asked, and the seven sub-rules they lead to follow.
  const std::optional<QString> file = exportRules(ExportMode::Select, std::nullopt, {"bc_endplate", "BB_Notched"}, env);
  ASSERT_TRUE(file) << told.join("\n").toStdString();
  EXPECT_EQ(shownRules(), (QStringList{"CR - BC_EndPlate", "CR - BB_Notched", "SR - SUB_EndPlate", "SR - SUB_Stiffener",
                                       "SR - SUB_Notch", "SR - SUB_BoltGroup", "SR - SUB_Welds", "SR - SUB_BoltRow",
                                       "SR - SUB_Hole"}));
  // The success message is the only one: a skipped rule or another warning would make the list
  // longer.
  EXPECT_EQ(told, QStringList{"File " + *file + " was saved !"});
  const fs::path path = file->toStdString();
  EXPECT_EQ(sqlite3(path, "SELECT count(*) FROM RulesNew"), QString::number(shown.rules.size()));
  EXPECT_EQ(sqlite3(path, "SELECT count(*) FROM Rules2nd"), QString::number(shown.rules.size()));
  EXPECT_NE(sqlite3(path, "SELECT count(*) FROM ErrorMessages"), "0");
}

TEST_F(ExportRunTest, ActiveWindowRuleTakesEditorTextsAndOpenSubRules) {
  ExportRecord active;
  active.setText(ExportRecord::JointId, "Mine");
  active.setPart(0, "sSUB_Hole fMRVSUB1");
  active.setPart(1, "i1");
  // Plays the open editor windows: only SUB_Hole has one, and nullopt sends the run to the stored
  // rule for other ids.
  env.openWindowRule = [](const QString& id) -> std::optional<ExportRecord> {
    if (id.compare("sub_hole", Qt::CaseInsensitive) != 0) return std::nullopt;
    ExportRecord edited;
    edited.setText(ExportRecord::JointId, "SUB_Hole");
    edited.setPart(0, "i99 fAIDOUBLE");  // unsaved text in its window
    return edited;
  };
  const std::optional<QString> file = exportRules(ExportMode::Actual, active, {}, env);
  ASSERT_TRUE(file);
  // The active rule gets the first Key. SUB_Hole comes along because part 0 of Mine calls it, and
  // its P is the window's text, not the one in the database.
  EXPECT_EQ(sqlite3(file->toStdString(), "SELECT JointID, P FROM RulesNew ORDER BY Key"), "Mine|sSUB_Hole fMRVSUB1\nSUB_Hole|i99 fAIDOUBLE");
}

TEST_F(ExportRunTest, RuleGoneFromTheDatabaseIsSkippedAndNamed) {
  // The rule goes after the constructor has loaded base, so memory still lists BB_Cleat while the
  // database no longer has it.
  platform::db::Connection(lookup()("MirelRules")).execute("DELETE FROM RulesNew WHERE JointID = 'BB_Cleat'");
  const std::optional<QString> file = exportRules(ExportMode::Select, std::nullopt, {"BB_Cleat", "BP_Simple"}, env);
  ASSERT_TRUE(file);
  EXPECT_FALSE(shownRules().join(",").contains("BB_Cleat"));
  EXPECT_TRUE(told.first().contains("BB_Cleat")) << told.join("\n").toStdString();
}

TEST_F(ExportRunTest, CancelledDialogsWriteNothing) {
  env.confirm = [](ExportChoice&) { return false; };
  EXPECT_FALSE(exportRules(ExportMode::Select, std::nullopt, {"BC_EndPlate"}, env));
  env.chooseFile = [] { return std::optional<QString>(); };
  EXPECT_FALSE(exportRules(ExportMode::Select, std::nullopt, {"BC_EndPlate"}, env));
  // told gathers over both runs, so the two cancelled exports together give just this one message.
  EXPECT_EQ(told, QStringList{"text 13"});
  EXPECT_TRUE(fs::is_empty(out.path()));
}

TEST_F(ExportRunTest, RulesAreFoundIgnoringLetterCaseCyrillicIncluded) {
  // SQLite's own case folding covers ASCII letters only, so a Cyrillic id shows whether the reader
  // does more than that.
  platform::db::Connection(lookup()("MirelRules"))
      .execute("INSERT INTO RulesNew (JointID, Subtypename, P, Q) VALUES ('Балка_1', 'BeamBeam', 'i1 fAIDOUBLE', 'i2')");
  RuleReader reader(lookup()("MirelRules"));
  const struct {
    const char* asked;
    const char* found;
  } cases[] = {{"БАЛКА_1", "Балка_1"}, {"bc_endplate", "BC_EndPlate"}, {"Балка", nullptr}};
  // "Балка" is only the beginning of a stored id and must find nothing. A missing rule and a null
  // found both become an empty string, so they compare equal.
  for (const auto& c : cases) {
    const std::optional<ExportRecord> rule = reader.read(c.asked, false);
    EXPECT_EQ(rule ? rule->jointId() : QString(), c.found ? QString(c.found) : QString()) << c.asked;
  }
}

// A version stored as no whole 32-bit number (by another tool, or before saves refused one) is
// not cut to one by the export, nor wrapped: the export names the rule and writes nothing.
TEST_F(ExportRunTest, AStoredVersionThatIsNoWholeNumberIsNamedAndNothingIsWritten) {
  // 4.5 has a fraction, and 3e9 is 3000000000, above the largest 32-bit number, 2147483647.
  for (const char* stored : {"4.5", "3e9"}) {
    SCOPED_TRACE(stored);
    platform::db::Connection(lookup()("MirelRules")).execute(QStringLiteral("UPDATE RulesNew SET Version = %1 WHERE JointID = 'BC_Haunch'").arg(stored));
    told.clear();
    // BC_EndPlate has nothing wrong with it, but one refused rule stops the whole export.
    EXPECT_FALSE(exportRules(ExportMode::Select, std::nullopt, {"BC_EndPlate", "BC_Haunch"}, env));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith("BC_Haunch: Version ")) << told.first().toStdString();
    EXPECT_TRUE(told.first().contains("is no whole number from -2147483648 to 2147483647.")) << told.first().toStdString();
    EXPECT_TRUE(fs::is_empty(out.path()));
  }
}

// The fin plate reads its bolt sizes through ATSETTABLE: its export carries that table, so it
// runs on another installation. The file's rule columns hold what FORMAT.md says.
TEST_F(ExportRunTest, TheFinPlateCarriesTheTableItReadsAndItsNumbers) {
  const std::optional<QString> file = exportRules(ExportMode::Select, std::nullopt, {"BC_FinPlate"}, env);
  ASSERT_TRUE(file) << told.join("\n").toStdString();
  EXPECT_TRUE(shown.tables.contains("JointBoltSizes")) << shown.tables.join(",").toStdString();
  const fs::path path = file->toStdString();
  // PozitionOfExpTable names the database a table comes from, which the import reads to know where
  // to put it.
  EXPECT_EQ(sqlite3(path, "SELECT ODBCTable FROM PozitionOfExpTable WHERE NameTable = 'JointBoltSizes'"), "MirelRules");
  EXPECT_EQ(sqlite3(path, "SELECT count(*) FROM JointBoltSizes"), "3");
  // typeof shows the storage class as well as the value: BitmapKey is an integer, while the whole
  // number 3 in Version is kept as a real.
  EXPECT_EQ(sqlite3(path, "SELECT typeof(BitmapKey), BitmapKey, typeof(Version), Version FROM RulesNew "
                          "WHERE JointID = 'BC_FinPlate'"),
            "integer|1002|real|3.0");
}

}  // namespace
}  // namespace zelmo::exchange

// Export from the rule windows: the rules a window's unsaved text calls are found in the open
// windows whatever the letter case of the call.
#include "tests/support/modal_answer.h"
#include "tests/zelmo/windows/main_window_fixture.h"

#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "tests/support/temp_dir.h"

#include <QAction>
#include <QLineEdit>
#include <QDialog>

namespace zelmo::shell {
namespace {

// The export has to follow two calls: BC_Haunch calls ssub_notch, which must find the open window
// SUB_Notch despite its case, and that window's unsaved text calls SUB_Hole. Had the stored
// SUB_Notch been taken instead, SUB_BoltGroup would be in the file.
TEST_F(RuleWindowsTest, ExportTakesTheOpenWindowOfASubRuleCalledInAnotherCase) {
  editor::RuleWindow* sub = windows().openSubRule("SUB_Notch");
  ASSERT_NE(sub, nullptr);
  sub->editor(0)->setRuleText("sSUB_Hole fMRVSUB1");  // unsaved: stored, it calls SUB_BoltGroup
  editor::RuleWindow* rule = windows().openCompleteRule("BC_Haunch");
  ASSERT_NE(rule, nullptr);
  rule->editor(rulebase::P)->setRuleText("ssub_notch fMRVSUB1");
  // The export starts from the active window, so the complete rule is opened last.
  ASSERT_EQ(windows().active(), rule);

  testing_support::TempDir dir;
  const QString file = QString::fromStdString((dir / "rules.rul").string());
  ui_->answerText(file);
  testing_support::whenModalShown("SavListTXT", [](QWidget& dialog) { qobject_cast<QDialog*>(&dialog)->accept(); });
  window_->menuCommand("mnuSaveTXT")->trigger();

  platform::db::Connection exported(file);
  platform::db::Reader rows(exported, "SELECT JointID, P FROM RulesNew ORDER BY JointID");
  QHash<QString, QString> written;
  while (rows.next()) written.insert(rows.text(0), rows.text(1));
  // The row carries the window's text under the rule's own spelling, not under the lower-case
  // spelling of the call.
  EXPECT_EQ(written.value("SUB_Notch"), QStringLiteral("sSUB_Hole fMRVSUB1"));
  EXPECT_TRUE(written.contains("SUB_Hole"));
  EXPECT_FALSE(written.contains("SUB_BoltGroup"));  // only the stored text calls it
}

// The window's Key of Bitmap and Version boxes are exported as whole numbers; one that holds no
// 32-bit number exports nothing and says so, rather than a key the box does not show.
TEST_F(RuleWindowsTest, ExportOfABoxThatHoldsNoWholeNumberIsRefused) {
  editor::RuleWindow* rule = windows().openCompleteRule("BC_Haunch");
  ASSERT_NE(rule, nullptr);
  // In each row one box is wrong and the other is good, so the message can be about one box alone.
  // The first key is far above 2147483647, the second one below -2147483648; 1e999 is beyond what
  // a double holds, and 4.7 has a fraction.
  const struct {
    const char* key;
    const char* version;
    const char* told;
  } cases[] = {
      {"99999999999", "3", "Key of Bitmap 99999999999 is no picture key"},
      {"-2147483649", "3", "Key of Bitmap -2147483649 is no picture key"},
      {"1001", "1e999", "Version 1e999 is no whole number"},
      {"1001", "4.7", "Version 4.7 is no whole number"},
  };
  testing_support::TempDir dir;
  const QString file = QString::fromStdString((dir / "rules.rul").string());
  for (const auto& c : cases) {
    rule->bitmapKeyBox()->setText(c.key);
    rule->versionBox()->setText(c.version);
    // Dropping the earlier boxes makes the count below that of this case alone.
    ui_->clear();
    window_->menuCommand("mnuSaveTXT")->trigger();
    ASSERT_EQ(ui_->shown().size(), 1u) << c.key;
    EXPECT_TRUE(ui_->shown().front().text.startsWith(c.told)) << ui_->shown().front().text.toStdString();
    // A refusal must come before the file is created, not leave an empty one behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "rules.rul")) << c.key;
  }

  // Text after the leading number is ignored: "2147483647x" is exported as 2147483647, the largest
  // key that fits 32 bits, and "4x" as 4.
  rule->bitmapKeyBox()->setText("2147483647x");
  rule->versionBox()->setText("4x");
  ui_->answerText(file);
  testing_support::whenModalShown("SavListTXT", [](QWidget& dialog) { qobject_cast<QDialog*>(&dialog)->accept(); });
  window_->menuCommand("mnuSaveTXT")->trigger();
  platform::db::Connection exported(file);
  platform::db::Reader rows(exported, "SELECT BitmapKey, Version FROM RulesNew WHERE JointID = 'BC_Haunch'");
  ASSERT_TRUE(rows.next());
  EXPECT_EQ(rows.integer(0), 2147483647);
  EXPECT_EQ(rows.integer(1), 4);
}

// Save and export take the Version box alike: what the save stores the export writes unchanged,
// and what the export cannot write the save refuses, in the export's words.
TEST_F(RuleWindowsTest, SaveAndExportAgreeOnTheVersion) {
  editor::RuleWindow* rule = windows().openCompleteRule("BC_Haunch");
  ASSERT_NE(rule, nullptr);
  testing_support::TempDir dir;
  const QString file = QString::fromStdString((dir / "rules.rul").string());
  const std::filesystem::path rules = sample_.hostRoot() / "Tavrina" / "Data" / "MirelRules.mdb";
  // A new read-only connection for each call reads what is committed in the file, not what the
  // program holds in memory.
  const auto storedVersion = [&] {
    platform::db::Connection db = platform::db::Connection::openReadOnly(QString::fromStdString(rules.string()));
    return db.scalar("SELECT Version FROM RulesNew WHERE JointID = 'BC_Haunch'");
  };
  const QVariant before = storedVersion();
  // Three ways not to be a whole 32-bit number: 3e9 is 3000000000 and too large, 4.5 has a
  // fraction, and -2147483649 is one below the smallest.
  for (const char* box : {"3e9", "4.5", "-2147483649"}) {
    SCOPED_TRACE(box);
    rule->versionBox()->setText(box);
    ui_->clear();
    window_->menuCommand("mnuSaveTXT")->trigger();
    ASSERT_EQ(ui_->shown().size(), 1u);
    // Copied before the next clear() empties the list it comes from.
    const QString exportSays = ui_->shown().front().text;
    EXPECT_TRUE(exportSays.startsWith(QStringLiteral("Version %1 is no whole number from -2147483648 to 2147483647.\n").arg(box)))
        << exportSays.toStdString();
    ui_->clear();
    // The save has its own question, which must be answered Yes for the version check to be what
    // stops it.
    testing_support::clickInNextModal("SaveDeleteYesNoCancel", "btnYes");
    window_->menuCommand("mnuSaveDB")->trigger();
    ASSERT_FALSE(ui_->shown().empty());
    const QString saveSays = ui_->shown().front().text;
    // The first line gives the reason and must be the same in both; the lines after it are not
    // compared.
    EXPECT_EQ(saveSays.section(u'\n', 0, 0), exportSays.section(u'\n', 0, 0));
    EXPECT_EQ(storedVersion(), before);
    // The refused text stays in the box for the user to correct.
    EXPECT_EQ(rule->versionBox()->text(), box);
  }

  // An exponent is accepted when its value is whole and in range: 3e3 is stored as 3000, and after
  // the save the box shows "3000" instead of what was typed.
  rule->versionBox()->setText("3e3");
  testing_support::clickInNextModal("SaveDeleteYesNoCancel", "btnYes");
  window_->menuCommand("mnuSaveDB")->trigger();
  EXPECT_EQ(storedVersion().toDouble(), 3000.0);
  EXPECT_EQ(rule->versionBox()->text(), "3000");
  ui_->answerText(file);
  testing_support::whenModalShown("SavListTXT", [](QWidget& dialog) { qobject_cast<QDialog*>(&dialog)->accept(); });
  window_->menuCommand("mnuSaveTXT")->trigger();
  platform::db::Connection exported(file);
  EXPECT_EQ(exported.scalar("SELECT Version FROM RulesNew WHERE JointID = 'BC_Haunch'").toDouble(), 3000.0);
}

}  // namespace
}  // namespace zelmo::shell

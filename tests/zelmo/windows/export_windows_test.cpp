// Export from the rule windows: the rules a window's unsaved text calls are found in the open
// windows whatever the letter case of the call.
#include "tests/support/modal_answer.h"
#include "tests/zelmo/windows/main_window_fixture.h"

#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "tests/support/temp_dir.h"

#include <QAction>
#include <QDialog>

namespace zelmo::shell {
namespace {

TEST_F(RuleWindowsTest, ExportTakesTheOpenWindowOfASubRuleCalledInAnotherCase) {
  editor::RuleWindow* sub = windows().openSubRule("SUB_Notch");
  ASSERT_NE(sub, nullptr);
  sub->editor(0)->setRuleText("sSUB_Hole fMRVSUB1");  // unsaved: stored, it calls SUB_BoltGroup
  editor::RuleWindow* rule = windows().openCompleteRule("BC_Haunch");
  ASSERT_NE(rule, nullptr);
  rule->editor(rulebase::P)->setRuleText("ssub_notch fMRVSUB1");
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
  EXPECT_EQ(written.value("SUB_Notch"), QStringLiteral("sSUB_Hole fMRVSUB1"));
  EXPECT_TRUE(written.contains("SUB_Hole"));
  EXPECT_FALSE(written.contains("SUB_BoltGroup"));  // only the stored text calls it
}

}  // namespace
}  // namespace zelmo::shell

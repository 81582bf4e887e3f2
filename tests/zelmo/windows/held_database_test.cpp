// Commands into a rule database that another program holds: each waits once, says so in one
// box, and stores nothing of what it keeps whole.
#include "tests/support/modal_answer.h"
#include "tests/zelmo/windows/main_window_fixture.h"

#include "platform/db/db.h"
#include "platform/db/transaction.h"
#include "tests/support/database_states.h"
#include "tests/support/temp_dir.h"
#include "zelmo/editor/rule_window.h"
#include "zelmo/language/host_databases.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace zelmo::shell {
namespace {

using editor::RuleWindow;

// Another program holding the rule database's write lock, and the waits for it counted.
class HeldRules {
 public:
  // Begins a transaction on a connection of its own and keeps it open. The hook counts into this
  // object's waits, so the count starts at zero with the object and covers the commands run while
  // it lives.
  explicit HeldRules(ZelmoContext& context)
      : file_(platform::db::databasePathFromConnectionString(context.connections.get(db_names::kRules))), other_(file_) {
    platform::db::setLockWaitHooks({[this] { ++waits; }, {}, {}});
    other_.begin();
  }
  // The hook holds a pointer to this object and has to be taken out before the object is gone.
  ~HeldRules() {
    other_.rollback();
    platform::db::setLockWaitHooks({});
  }
  // Ends the hold early, while waits can still be read.
  void letGo() { other_.rollback(); }
  // Counts through a new connection, and so sees committed rows only; it also works during the
  // hold, which keeps out writers but not readers. The table name is pasted into the SQL, so pass
  // a plain name.
  QString count(const QString& table) { return platform::db::Connection(file_).scalar("SELECT count(*) FROM " + table).toString(); }

  int waits = 0;

 private:
  // Must stay declared before other_, which is opened from it: members are initialised in the
  // order of their declaration.
  QString file_;
  platform::db::Connection other_;
};

// The boxes that tell (questions left out).
QStringList messageBoxes(const platform::ui::ScriptedUi& ui) {
  QStringList boxes;
  // A box with Ok as its only choice tells something; other button sets ask.
  for (const auto& shown : ui.shown())
    if (shown.kind == platform::ui::ScriptedUi::Kind::Message && shown.buttons == platform::ui::Buttons::Ok) boxes.append(shown.text);
  return boxes;
}

// Five rules in five new categories make ten rows to store. An import that tried each of them
// against the lock would wait up to ten times and could report as often; one wait and one box show
// that it gives up at the first.
TEST_F(RuleWindowsTest, AnImportIntoAHeldRuleDatabaseWaitsOnceAndStoresNoCategoryNorRule) {
  testing_support::TempDir dir;
  const QString file = QString::fromStdString((dir / "held.rul").string());
  {
    // The block closes this connection before the import opens the same file.
    platform::db::Connection exchange = platform::db::Connection::create(dir / "held.rul");
    exchange.execute("CREATE TABLE RulesSubtypes (Subtypename, Description)");
    exchange.execute("CREATE TABLE RulesNew (JointID, Subtypename, JointName, P, Q, D, A, T, TPQ, TPG, TPS, Convert, NF, Contents,"
                     " OwnerText, BitmapKey, Version)");
    for (int i = 0; i < 5; ++i) {
      exchange.execute("INSERT INTO RulesSubtypes VALUES (?, 'new')", {QStringLiteral("Heldcat%1").arg(i)});
      exchange.execute("INSERT INTO RulesNew (JointID, Subtypename, P, Q) VALUES (?, ?, 'i1 fAIDOUBLE', 'i1')",
                       {QStringLiteral("Held%1").arg(i), QStringLiteral("Heldcat%1").arg(i)});
    }
  }
  HeldRules held(context_);
  // Taken during the hold, as the numbers that must still be there after it.
  const QString categories = held.count("RulesSubtypes"), rules = held.count("RulesNew");
  ui_->answerText(file);
  testing_support::whenModalShown("OpenListTXT", [](QWidget& dialog) {
    auto* list = dialog.findChild<QTableView*>();
    // A tick set in one row spreads to the selected rows, so all are selected first.
    list->selectAll();
    list->model()->setData(list->model()->index(0, 1), Qt::Checked, Qt::CheckStateRole);  // Open, spread to every row
    list->model()->setData(list->model()->index(0, 2), Qt::Checked, Qt::CheckStateRole);  // Save
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == "OK") button->click();
  });
  window_->menuCommand("mnuOpen")->trigger();

  EXPECT_EQ(held.waits, 1);
  const QStringList boxes = messageBoxes(*ui_);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].startsWith("The import stopped: cannot write to database ")) << boxes[0].toStdString();
  EXPECT_TRUE(boxes[0].contains("MirelRules.mdb: it is in use by another program.\r\nNothing from there on was imported"))
      << boxes[0].toStdString();
  // The counts are compared after the release, when nothing the import wrote could still be
  // pending behind the lock.
  held.letGo();
  EXPECT_EQ(held.count("RulesSubtypes"), categories);
  EXPECT_EQ(held.count("RulesNew"), rules);
}

TEST_F(RuleWindowsTest, SaveAllIntoAHeldRuleDatabaseWaitsOnceForAllWindowsAndSaysSoOnce) {
  // These windows have never been saved and have no name, so Save All brings up NewRule for each
  // of the three.
  for (int i = 0; i < 3; ++i) {
    window_->menuCommand("mnuCompletRule")->trigger();
    windows().active()->editor(0)->insert("i1 fAIDOUBLE");
  }
  testing_support::whenModalShown("SaveAll", [](QWidget& dialog) { dialog.findChild<QAbstractButton*>("btnOK")->click(); });
  int named = 0;
  // The handler registers itself again before it clicks OK, because the next NewRule comes up once
  // this one has closed. It does so at named 1 and 2 and stops at 3; a handler left over would
  // have no dialog to answer.
  std::function<void(QWidget&)> name = [&](QWidget& dialog) {
    if (++named < 3) testing_support::whenModalShown("NewRule", name);
    dialog.findChild<QLineEdit*>("txtNameR")->setText(QStringLiteral("Held%1").arg(named));
    dialog.findChild<QAbstractButton*>("btnOK")->click();
  };
  testing_support::whenModalShown("NewRule", name);
  // The hold begins after the windows are set up, so the waits counted are those of Save All.
  HeldRules held(context_);
  const QString rules = held.count("RulesNew");
  ui_->clear();
  window_->menuCommand("mnuSaveAllDB")->trigger();

  EXPECT_EQ(named, 3);
  EXPECT_EQ(held.waits, 1);
  const QStringList boxes = messageBoxes(*ui_);
  ASSERT_EQ(boxes.size(), 1) << boxes.join("\n--\n").toStdString();
  EXPECT_TRUE(boxes[0].contains("it is in use by another program")) << boxes[0].toStdString();
  EXPECT_TRUE(boxes[0].contains("These rules were not saved:")) << boxes[0].toStdString();
  held.letGo();
  EXPECT_EQ(held.count("RulesNew"), rules);
  // A window whose rule was not stored must keep its mark, or closing it would lose the text
  // without a question.
  for (RuleWindow* w : windows().openWindows()) EXPECT_TRUE(w->isModified());
}

// Opening a rule from the tree while another program holds the whole rule database (in the middle
// of its commit): one wait, one box that says so, and no window that stands for the rule.
TEST_F(RuleWindowsTest, OpeningARuleFromAHeldRuleDatabaseWaitsOnceAndOpensNoWindow) {
  const QString file = platform::db::databasePathFromConnectionString(context_.connections.get(db_names::kRules));
  const auto open = windows().openWindows().size();
  int waits = 0;
  // The hook counts into a local variable and is therefore removed again before any check can
  // leave the test.
  platform::db::setLockWaitHooks({[&waits] { ++waits; }, {}, {}});
  {
    // Unlike HeldRules, this hold keeps readers out too, which is what opening a rule needs to run
    // into. It ends with the block.
    testing_support::HeldDatabase held(file.toStdString());
    // Sends the single click and then the double click, as a user's double click does; the two
    // together may cause one wait.
    click(window_->treePane()->trees().comRul, "ComRul_BC_FinPlate", true);
  }
  platform::db::setLockWaitHooks({});
  EXPECT_EQ(waits, 1);
  const QStringList boxes = messageBoxes(*ui_);
  ASSERT_EQ(boxes.size(), 1) << boxes.join("\n--\n").toStdString();
  EXPECT_TRUE(boxes[0].contains("MirelRules.mdb: it is in use by another program")) << boxes[0].toStdString();
  EXPECT_EQ(boxes[0].count("MirelRules.mdb"), 1) << boxes[0].toStdString();
  EXPECT_EQ(windows().openWindows().size(), open);
  EXPECT_EQ(windows().findOpen(editor::WindowKind::Complete, "BC_FinPlate"), nullptr);
}

}  // namespace
}  // namespace zelmo::shell

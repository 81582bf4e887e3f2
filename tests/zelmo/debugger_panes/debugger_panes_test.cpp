// A joint of the sample installation run through the main window's debugger: the toolbar
// starts it, the listing and the stacks panes follow the steps, the branch boxes and the
// comparison form take the answers, a step back and cancel end it.
#include "platform/db/db.h"
#include "platform/ui/scripted_ui.h"
#include "tests/support/modal_answer.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sample_installation.h"
#include "zelmo/shell/debug_controller.h"
#include "zelmo/shell/debug_dialogs.h"
#include "zelmo/shell/main_window.h"
#include "zelmo/shell/panes.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/splash_window.h"
#include "zelmo/shell/startup.h"
#include "zelmo/shell/text_tables.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QWindow>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace zelmo::shell {
namespace {

using platform::registry::Registry;

QStringList column(const QTreeWidget* view) {
  QStringList rows;
  for (int i = 0; i < view->topLevelItemCount(); ++i)
    rows.append(view->topLevelItem(i)->text(0) + ":" + view->topLevelItem(i)->text(1));
  return rows;
}

// Every row of a stack list shows whole: each column is as wide as its widest text.
void expectRowsWhole(const QTreeWidget* view) {
  for (int c = 0; c < 2; ++c)
    EXPECT_GE(view->header()->sectionSize(c), static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c))
        << view->objectName().toStdString() << " column " << c << ", list " << view->width() << " wide";
}

// Zelmo on screen at a desktop's size, with BC_FinPlate started in the debugger.
std::unique_ptr<MainWindow> startFinPlateShown(ZelmoContext& context) {
  std::unique_ptr<MainWindow> window = starting::startUp(context, nullptr);
  if (!window) return window;
  window->resize(1400, 900);
  window->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window->ruleWindows().openCompleteRule("BC_FinPlate");
  window->toolbarButton(7, "P")->trigger();
  return window;
}

class DebuggerPanesTest : public ::testing::Test {
 protected:
  DebuggerPanesTest() : dataHome_("XDG_DATA_HOME", (dataDir_ / "data").string()) {}

  // Answers the questions of the run as they come: the first branch box offered, and True in
  // the comparison form.
  void answerQuestions(MainWindow& window) {
    auto* answerer = new QTimer(&window);
    QObject::connect(answerer, &QTimer::timeout, &window, [&window] {
      DebugPane* pane = window.debugPane();
      if (pane->ifTrue()->isVisible()) pane->ifTrue()->setChecked(true);
      if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->objectName() == u"Ifing_Prepare")
        static_cast<QDialog*>(modal)->accept();
    });
    answerer->start(10);
  }

  testing_support::TempDir dataDir_;
  testing_support::ScopedEnv dataHome_;
  testing_support::SampleInstallation sample_;
};

TEST_F(DebuggerPanesTest, FinPlateRunsThroughThePanes) {
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
  ZelmoContext context(Registry::fromEnvironment());
  SplashWindow splash;
  std::unique_ptr<MainWindow> window = starting::startUp(context, &splash);
  ASSERT_TRUE(window);
  DebugPane* pane = window->debugPane();
  StackPane* stacks = window->stackPane();
  EXPECT_FALSE(window->toolbarButton(7, "1plus")->isEnabled());

  window->resize(1400, 900);  // room for the listing's rows beside the stacks
  window->ruleWindows().openCompleteRule("BC_FinPlate");
  window->toolbarButton(7, "P")->trigger();
  ASSERT_TRUE(pane->isVisible());
  EXPECT_TRUE(stacks->isVisible());
  // The pane opens as wide as the listing's rows need (it may take half the window).
  EXPECT_GE(pane->listing()->viewport()->width(), pane->listing()->sizeHintForColumn(0))
      << "pane " << pane->width() << " of " << window->width();
  const int rows = pane->listing()->count();
  ASSERT_GT(rows, 60);
  EXPECT_EQ(pane->listing()->item(0)->text(), "**** Start Com Rule ** BC_FinPlate **");
  EXPECT_EQ(pane->syntax()->count(), rows);
  EXPECT_TRUE(pane->syntax()->findItems("Error", Qt::MatchExactly).isEmpty());
  const QList<QListWidgetItem*> marks = pane->marks()->findItems(">", Qt::MatchExactly);
  ASSERT_EQ(marks.size(), 1);
  const int breakRow = pane->marks()->row(marks[0]);
  EXPECT_EQ(pane->listing()->item(breakRow)->text().trimmed(), "rBreak");
  EXPECT_EQ(column(stacks->cf()).size(), 4);
  EXPECT_TRUE(window->toolbarButton(7, "1plus")->isEnabled());

  // Part Q: the values of its first items.
  for (int k = 0; k < 5; ++k) window->toolbarButton(7, "1plus")->trigger();
  EXPECT_EQ(pane->listing()->currentRow(), 5);
  EXPECT_EQ(pane->marks()->currentRow(), 5);
  EXPECT_EQ(column(stacks->stack()),
            (QStringList{"IntegerR:3", "Double:160.", "Double:10."}));
  // The statements' list holds the values, the result list nothing yet.
  expectRowsWhole(stacks->stack());

  answerQuestions(*window);
  // Nothing can start while the run waits for an answer or runs on after it.
  bool startEnabledDuringRun = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, window.get(),
                   [&] { startEnabledDuringRun |= window->toolbarButton(7, "P")->isEnabled(); });
  watch.start(5);
  window->toolbarButton(7, "Mark")->trigger();
  watch.stop();
  EXPECT_FALSE(startEnabledDuringRun);
  EXPECT_EQ(pane->listing()->currentRow(), breakRow);
  EXPECT_EQ(column(stacks->result()),
            (QStringList{"ZS Object:Notch 30. deep, 50. long", "ZS Object:Fillet weld a=6.", "ZS Object:Hole d=22.",
                         "ZS Object:Bolt d=20.", "ZS Object:Bolt d=20."}));
  EXPECT_FALSE(pane->ifTrue()->isVisible());
  EXPECT_TRUE(window->toolbarButton(7, "1plus")->isEnabled());

  window->toolbarButton(7, "1minus")->trigger();  // the ELSE that jumped over its branch
  EXPECT_EQ(pane->listing()->currentItem()->text().trimmed(), "fCT_ELSE");
  window->toolbarButton(7, "10plus")->trigger();  // to the end: the object created last is fetched
  EXPECT_EQ(column(stacks->stack()).first(), "ZS Object:Notch 30. deep, 50. long");
  window->grab().save(QString::fromStdString((testing_support::binaryDir() / "zelmo_debugger_panes.png").string()));

  window->toolbarButton(7, "Cancel")->trigger();
  EXPECT_FALSE(pane->isVisible());
  EXPECT_EQ(pane->listing()->count(), 0);
  EXPECT_FALSE(window->toolbarButton(7, "1plus")->isEnabled());
  EXPECT_TRUE(window->toolbarButton(7, "P")->isEnabled());
  // The run left no database open, so the exit can compact the rule database.
  EXPECT_NO_THROW(platform::db::compactDatabase(sample_.hostRoot() / "Tavrina" / "Data" / "MirelRules.mdb"));
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "Next command is not existing");
}

// A value longer than its list has room for: the statements' list gives it the room its type
// column does not need, the lists reach the pane's right edge, and what is still cut short shows
// whole in its tooltip. The bolt size read from the table comes back once four objects exist.
TEST_F(DebuggerPanesTest, ALongStackValueTakesTheTypeColumnsSpareRoomAndShowsWholeInItsTooltip) {
  platform::ui::ScriptedUi::install();
  ZelmoContext context(Registry::fromEnvironment());
  std::unique_ptr<MainWindow> window = startFinPlateShown(context);
  ASSERT_TRUE(window);
  answerQuestions(*window);
  StackPane* stacks = window->stackPane();
  auto* list = stacks->stack();
  const QString value = "Item 3 from table JointBoltSizes";
  const auto reached = [&] {
    return list->topLevelItemCount() > 0 && list->topLevelItem(0)->text(1) == value && stacks->result()->topLevelItemCount() == 4;
  };
  for (int step = 0; step < 80 && !reached(); ++step) window->toolbarButton(7, "1plus")->trigger();
  ASSERT_TRUE(reached()) << column(list).join(", ").toStdString();
  QApplication::processEvents();

  const auto* view = static_cast<const QAbstractItemView*>(list);
  const int typeNeeds = std::max(view->sizeHintForColumn(0), list->header()->sectionSizeHint(0));
  const int valueNeeds = view->sizeHintForColumn(1);
  const int typeWidth = list->header()->sectionSize(0), valueWidth = list->header()->sectionSize(1);
  if (valueWidth < valueNeeds) {
    EXPECT_LE(typeWidth, typeNeeds) << "value " << valueWidth << " of " << valueNeeds;
  }
  EXPECT_GE(list->mapTo(stacks, QPoint(list->width(), 0)).x(), stacks->contentsRect().right())
      << "the statements' list ends left of the pane's edge";
  window->grab().save(QString::fromStdString((testing_support::binaryDir() / "zelmo_debugger_long_value.png").string()));

  const QRect cell = list->visualItemRect(list->topLevelItem(0)).adjusted(typeWidth, 0, 0, 0);
  QHelpEvent help(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
  QApplication::sendEvent(list->viewport(), &help);
  if (valueWidth < valueNeeds) {
    EXPECT_EQ(QToolTip::text(), value);
  } else {
    EXPECT_FALSE(QToolTip::isVisible()) << "a value shown whole has no tooltip";
  }
  window->toolbarButton(7, "Cancel")->trigger();
}

// A table that an import brings is known to the running Zelmo at once: BC_FinPlate, exported
// with its bolt-size table, is imported into an installation that lacks the table and runs in
// the debugger without a restart.
TEST_F(DebuggerPanesTest, ATableAnImportBringsRunsAtOnce) {
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
  const QString file = QString::fromStdString((dataDir_ / "finplate.rul").string());
  {
    ZelmoContext context(Registry::fromEnvironment());
    std::unique_ptr<MainWindow> window = starting::startUp(context, nullptr);
    ASSERT_TRUE(window);
    window->ruleWindows().openCompleteRule("BC_FinPlate");
    ui.answerText(file);
    testing_support::whenModalShown("SavListTXT", [](QWidget& dialog) { static_cast<QDialog&>(dialog).accept(); });
    window->menuCommand("mnuSaveTXT")->trigger();
  }
  const QString rules = QString::fromStdString((sample_.hostRoot() / "Tavrina" / "Data" / "MirelRules.mdb").string());
  platform::db::Connection(rules).execute("DROP TABLE JointBoltSizes");

  ZelmoContext context(Registry::fromEnvironment());
  std::unique_ptr<MainWindow> window = starting::startUp(context, nullptr);
  ASSERT_TRUE(window);
  ASSERT_FALSE(context.references.isKnownTable("JointBoltSizes"));
  ui.clear();
  ui.answerText(file);
  testing_support::whenModalShown("OpenListTXT", [](QWidget& dialog) { static_cast<QDialog&>(dialog).accept(); });
  window->menuCommand("mnuOpen")->trigger();
  ASSERT_EQ(platform::db::Connection(rules).scalar("SELECT count(*) FROM JointBoltSizes").toInt(), 3);

  window->resize(1400, 900);
  if (!window->ruleWindows().findOpen(editor::WindowKind::Complete, "BC_FinPlate"))
    window->ruleWindows().openCompleteRule("BC_FinPlate");
  window->toolbarButton(7, "P")->trigger();
  answerQuestions(*window);
  window->toolbarButton(7, "Mark")->trigger();
  EXPECT_EQ(column(window->stackPane()->result()).size(), 5);  // the run reached the mark
  for (const platform::ui::ScriptedUi::Shown& box : ui.shown())
    if (box.kind == platform::ui::ScriptedUi::Kind::Message)
      ADD_FAILURE() << box.title.toStdString() << ": " << box.text.toStdString();
  window->toolbarButton(7, "Cancel")->trigger();
}

TEST_F(DebuggerPanesTest, CancelEndsAnOpenBranchQuestion) {
  platform::ui::ScriptedUi::install();
  ZelmoContext context(Registry::fromEnvironment());
  std::unique_ptr<MainWindow> window = starting::startUp(context, nullptr);
  ASSERT_TRUE(window);
  window->ruleWindows().openCompleteRule("BC_FinPlate");
  window->toolbarButton(7, "P")->trigger();
  QAction* cancel = window->toolbarButton(7, "Cancel");
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, window.get(), [&] {
    if (!window->debugPane()->ifTrue()->isVisible()) return;
    poll.stop();
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_FALSE(window->toolbarButton(7, "1plus")->isEnabled());
    cancel->trigger();
  });
  poll.start(10);
  window->toolbarButton(7, "Mark")->trigger();  // waits at the bolt rows' IF
  EXPECT_FALSE(window->debugPane()->isVisible());
  EXPECT_EQ(window->debugPane()->listing()->count(), 0);
  EXPECT_FALSE(window->debugger().session().running());
}

// While a branch question waits, its boxes show their labels clear of the lists, and the user
// can drag the pane's edge. The step is clicked and the edge dragged as the window system
// delivers a user's mouse.
TEST_F(DebuggerPanesTest, AnOpenBranchQuestionIsLabelledAndLeavesThePaneEdgeFree) {
  platform::ui::ScriptedUi::install();
  ZelmoContext context(Registry::fromEnvironment());
  std::unique_ptr<MainWindow> window = startFinPlateShown(context);
  ASSERT_TRUE(window);
  DebugPane* pane = window->debugPane();
  auto* splitter = qobject_cast<QSplitter*>(pane->parentWidget());
  ASSERT_NE(splitter, nullptr);
  QWindow* screen = window->windowHandle();
  const auto at = [&](QWidget* w, QPoint p) { return w->mapTo(window.get(), p); };
  bool asked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, window.get(), [&] {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->objectName() == u"Ifing_Prepare")
      static_cast<QDialog*>(modal)->accept();
    if (asked || !pane->ifTrue()->isVisible()) return;
    asked = true;
    EXPECT_EQ(pane->ifTrue()->text(), capText(177));
    EXPECT_EQ(pane->ifFalse()->text(), capText(178));
    for (QCheckBox* box : {pane->ifTrue(), pane->ifFalse()})
      EXPECT_LE(box->geometry().right(), pane->marks()->geometry().left()) << box->objectName().toStdString();
    window->grab().save(QString::fromStdString((testing_support::binaryDir() / "zelmo_branch_question.png").string()));
    const int before = pane->width();
    QSplitterHandle* edge = splitter->handle(splitter->indexOf(pane));
    const QPoint grip = at(edge, edge->rect().center());
    QTest::mousePress(screen, Qt::LeftButton, {}, grip);
    QTest::mouseMove(screen, grip + QPoint(-60, 0));
    QTest::mouseRelease(screen, Qt::LeftButton, {}, grip + QPoint(-60, 0));
    EXPECT_GT(pane->width(), before);
    pane->ifTrue()->setChecked(true);
  });
  poll.start(10);
  QAction* mark = window->toolbarButton(7, "Mark");
  QWidget* button = nullptr;
  for (QWidget* w : mark->associatedObjects().isEmpty() ? QList<QWidget*>{} : window->findChildren<QWidget*>())
    if (auto* tool = qobject_cast<QToolButton*>(w); tool && tool->defaultAction() == mark && tool->isVisible()) button = tool;
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(screen, Qt::LeftButton, {}, at(button, button->rect().center()));
  poll.stop();
  EXPECT_TRUE(asked);
  window->toolbarButton(7, "Cancel")->trigger();
}

// A branch answer ticked (the box takes the focus, then hides) leaves the debugged rule in front,
// with the status bar naming it.
TEST_F(DebuggerPanesTest, ABranchAnswerLeavesTheDebuggedRuleInFront) {
  platform::ui::ScriptedUi::install();
  ZelmoContext context(Registry::fromEnvironment());
  std::unique_ptr<MainWindow> window = starting::startUp(context, nullptr);
  ASSERT_TRUE(window);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->ruleWindows().openCompleteRule("BC_EndPlate");
  editor::RuleWindow* debugged = window->ruleWindows().openCompleteRule("BC_FinPlate");
  window->toolbarButton(7, "P")->trigger();
  ASSERT_EQ(window->ruleWindows().active(), debugged);
  bool answered = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, window.get(), [&] {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->objectName() == u"Ifing_Prepare")
      static_cast<QDialog*>(modal)->accept();
    QCheckBox* yes = window->debugPane()->ifTrue();
    if (answered || !yes->isVisible()) return;
    answered = true;
    yes->setFocus();  // as a click ticks it
    yes->setChecked(true);
  });
  poll.start(10);
  window->toolbarButton(7, "Mark")->trigger();
  poll.stop();
  ASSERT_TRUE(answered);
  EXPECT_EQ(window->ruleWindows().active(), debugged);
  EXPECT_EQ(window->statusPanel(1)->text(), "Active Rule : BC_FinPlate");
  window->toolbarButton(7, "Cancel")->trigger();
}

TEST_F(DebuggerPanesTest, StartOnAnotherWindowIsRefused) {
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
  ZelmoContext context(Registry::fromEnvironment());
  std::unique_ptr<MainWindow> window = starting::startUp(context, nullptr);
  ASSERT_TRUE(window);
  window->ruleWindows().openSubRule("SUB_Hole");
  window->toolbarButton(7, "P")->trigger();
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "Rule for parsing is not Complete Rule\nor active window no contain Rule");
  EXPECT_EQ(ui.shown()[0].title, "Parsing");
  EXPECT_FALSE(window->toolbarButton(7, "1plus")->isEnabled());
}

TEST(DebuggerForms, NumberFormKeepsAskingUntilTheNumberFits) {
  platform::ui::ScriptedUi& ui = platform::ui::ScriptedUi::install();
  NumberDialog form("CRBOLTS", 0.5);
  EXPECT_EQ(form.windowTitle(), "Input Number - CRBOLTS");
  for (const char* refused : {"0", "-2", "two", "40000"}) {
    form.numberBox()->setText(refused);
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Rejected) << refused;
  }
  ASSERT_EQ(ui.shown().size(), 4u);
  EXPECT_EQ(ui.shown()[0].text, "Enter Number (Integer)!");
  form.numberBox()->setText(" 3.5 ");
  form.accept();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.number(), 4);

  ComparisonDialog comparison("AGISEQUAL");
  EXPECT_EQ(comparison.answer(), "1");
  comparison.findChild<QAbstractButton*>("optUnreco")->click();
  EXPECT_EQ(comparison.answer(), "Unrecognized");
}

}  // namespace
}  // namespace zelmo::shell

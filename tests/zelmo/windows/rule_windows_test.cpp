// Rule windows over the sample installation: opening from the trees at a tab, the open rule
// focused instead of opened twice, slots reused with their place, remembered and reloaded
// rules, and the close with its save question answered each way.
#include "zelmo/shell/rule_windows.h"

#include "tests/zelmo/windows/main_window_fixture.h"

#include "platform/ui/scripted_ui.h"
#include "tests/support/modal_answer.h"
#include "tests/support/sample_installation.h"
#include "zelmo/rulebase/stored_rule.h"
#include "platform/process/process.h"
#include "zelmo/shell/database_tool.h"
#include "zelmo/shell/function_help.h"
#include "zelmo/rulebase/rule_picking.h"
#include "zelmo/shell/main_window.h"
#include "zelmo/shell/pick_dialog.h"
#include "zelmo/shell/panes.h"
#include "zelmo/shell/rule_trees.h"
#include "zelmo/shell/startup.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QApplication>
#include <QTimer>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace zelmo::shell {
namespace {

using editor::RuleWindow;
using editor::WindowKind;
using platform::ui::MessageResult;

TEST_F(RuleWindowsTest, APartNodeOpensTheRuleAtItsTabAndASecondOpeningFocusesIt) {
  const RuleTreeSet& trees = window_->treePane()->trees();
  click(trees.comRul, "ComRul_BC_EndPlate");
  click(trees.comRul, "ComRulQ_BC_EndPlate");
  RuleWindow* opened = windows().active();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->caption(), QStringLiteral("C. Rule : BC_EndPlate"));
  EXPECT_EQ(opened->currentPart(), 1);
  EXPECT_TRUE(opened->editor(1)->ruleText().contains(QStringLiteral("  d15.\r\n  d200.\r\n  i4\r\n")))
      << opened->editor(1)->ruleText().toStdString();
  EXPECT_EQ(opened->versionBox()->text(), QStringLiteral("7"));
  EXPECT_EQ(opened->bitmapKeyBox()->text(), QStringLiteral("1001"));
  EXPECT_FALSE(opened->isModified());
  EXPECT_EQ(window_->statusPanel(1)->text(), QStringLiteral("Active Rule : BC_EndPlate"));
  EXPECT_EQ(window_->statusPanel(2)->text(), QStringLiteral("Categorie of Active Rule : BeamColumn"));
  const editor::RuleWindowState& state = windows().slotsOf(WindowKind::Complete).state(opened->slot());
  EXPECT_EQ(state.jointName, QStringLiteral("End plate beam to column flange"));
  EXPECT_EQ(state.ruleId, QStringLiteral("BC_EndPlate"));

  click(trees.comRul, "ComRulQ_BC_EndPlate", true);  // the double click finds it open
  EXPECT_EQ(windows().openWindows().size(), 1);
  ASSERT_EQ(ui_->shown().size(), 2u);
  EXPECT_EQ(ui_->shown()[0].text, QStringLiteral("Rule 'BC_EndPlate' is opened !"));

  // A Depends On entry opens the called sub rule in a sub-rule window.
  click(trees.comRul, "DEPSComRul_BC_EndPlate----SUB_Hole");
  ASSERT_NE(windows().active(), nullptr);
  EXPECT_EQ(windows().active()->caption(), QStringLiteral("SubRule : SUB_Hole"));
}

TEST_F(RuleWindowsTest, ClosingAsksAndFreesItsOwnSlotWhichTheNextWindowReuses) {
  RuleWindow* a = windows().openSubRule("SUB_Hole");
  RuleWindow* b = windows().openSubRule("SUB_Welds");
  RuleWindow* c = windows().openSubRule("SUB_Notch");
  EXPECT_EQ(c->slot(), 3);
  b->editor(0)->insert("i1 ");
  EXPECT_TRUE(b->isModified());
  QMdiSubWindow* frameB = qobject_cast<QMdiSubWindow*>(b->parentWidget());

  testing_support::clickInNextModal("SaveDeleteYesNoCancel", "btnCancel");
  EXPECT_FALSE(frameB->close());
  testing_support::clickInNextModal("SaveDeleteYesNoCancel", "btnYes");  // a known rule is saved without a further question
  EXPECT_TRUE(frameB->close());
  const auto stored = rulebase::readStoredRule(context_.lookup(), "SUB_Welds");
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->parts[0].startsWith(QStringLiteral("i1 "))) << stored->parts[0].toStdString();
  QCoreApplication::processEvents();
  EXPECT_FALSE(windows().slotsOf(WindowKind::Sub).inUse(2));

  RuleWindow* d = windows().openSubRule("SUB_BoltRow");
  EXPECT_EQ(d->slot(), 2);
  const int client = window_->mdiArea()->viewport()->width();
  EXPECT_EQ(d->parentWidget()->geometry().topLeft(), QPoint(client * 2 / 3 - 20, 20));
  EXPECT_EQ(windows().openWindows(), (QList<RuleWindow*>{a, d, c}));
}

TEST_F(RuleWindowsTest, AFailedOpeningLeavesNoWindowNoLockAndNoSlot) {
  const auto rules = sample_.hostRoot() / "Tavrina/Data/MirelRules.mdb";
  std::filesystem::rename(rules, rules.string() + ".away");
  std::filesystem::create_directory(rules);  // a folder where the database was: it cannot be opened
  EXPECT_THROW(windows().openFromTree("SubRul", "SUB_Hole", -1), std::exception);
  QCoreApplication::processEvents();
  EXPECT_TRUE(windows().openWindows().isEmpty());
  EXPECT_FALSE(window_->commandLock().locked());
  EXPECT_FALSE(windows().slotsOf(WindowKind::Sub).inUse(1));
}

TEST_F(RuleWindowsTest, NewWindowsRememberedRulesReloadAndTheExitList) {
  window_->menuCommand("mnuCompletRule")->trigger();
  RuleWindow* untitled = windows().active();
  ASSERT_NE(untitled, nullptr);
  EXPECT_EQ(untitled->caption(), QStringLiteral("C. Rule : UntitledC1"));
  EXPECT_EQ(untitled->parentWidget()->geometry().topLeft(), QPoint(0, 0));

  windows().openRemembered("SR-BC_EndPlate");  // a complete rule asked for as a sub rule
  ASSERT_EQ(ui_->shown().size(), 1u);
  EXPECT_EQ(ui_->shown()[0].text, QStringLiteral("Rule BC_EndPlate is not existing in DB"));
  windows().openRemembered("CR-BB_Notched");
  RuleWindow* notched = windows().active();
  ASSERT_NE(notched, nullptr);
  EXPECT_EQ(notched->slot(), 2);
  const QString stored = notched->editor(0)->ruleText();
  notched->editor(0)->selectAll();
  notched->editor(0)->removeSelectedText();
  EXPECT_TRUE(notched->isModified());
  window_->menuCommand("mnuReLoad")->trigger();
  EXPECT_EQ(notched->editor(0)->ruleText(), stored);
  EXPECT_FALSE(notched->isModified());

  // The exit asks about changed parts: Cancel, or a save that cannot happen, keeps Zelmo open.
  untitled->editor(3)->insert("i1");
  window_->setEndProgram([] {});
  ui_->clear();
  testing_support::whenModalShown("SaveAll", [](QWidget& dialog) {
    const auto* list = dialog.findChild<QListWidget*>("lstSaveAll");
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("CR - UntitledC1"));
    dialog.findChild<QAbstractButton*>("btnCancel")->click();
  });
  EXPECT_FALSE(window_->exitSequence());
  testing_support::clickInNextModal("SaveAll", "btnOK");  // the unnamed rule's naming dialog is cancelled
  testing_support::whenModalShown("NewRule", [](QWidget& dialog) { dialog.close(); });
  EXPECT_FALSE(window_->exitSequence());
  // No leaves the changes; the exit remembers named rules only, and closes nothing itself.
  testing_support::clickInNextModal("SaveAll", "btnNo");
  EXPECT_TRUE(window_->exitSequence());
  platform::settings::SettingsStore store(platform::registry::Registry::fromEnvironment());
  EXPECT_EQ(store.getSetting("Zelmo", "Rules", "Rule1"), QStringLiteral("CR-BB_Notched"));
  EXPECT_EQ(store.getSetting("Zelmo", "Rules", "Rule2"), QString());

  const QString artifacts = QString::fromStdString((testing_support::binaryDir() / "artifacts").string());
  QDir().mkpath(artifacts);
  window_->resize(1400, 900);
  EXPECT_TRUE(window_->grab().save(artifacts + "/zelmo-rule-windows.png"));
}

// Save All names every new rule before it writes: a name given to an earlier window of the same
// run is refused in the naming dialog, where the user can still type another.
TEST_F(RuleWindowsTest, SaveAllRefusesANameGivenEarlierInTheSameRun) {
  for (int i = 0; i < 2; ++i) {
    window_->menuCommand("mnuCompletRule")->trigger();
    windows().active()->editor(0)->insert("i1 fAIDOUBLE");
  }
  const auto name = [](QWidget& dialog, const QString& text) {
    dialog.findChild<QLineEdit*>("txtNameR")->setText(text);
    dialog.findChild<QAbstractButton*>("btnOK")->click();
  };
  testing_support::whenModalShown("SaveAll", [](QWidget& dialog) {
    EXPECT_FALSE(dialog.findChild<QAbstractButton*>("btnCancel")->isVisible());  // only the exit may cancel
    dialog.findChild<QAbstractButton*>("btnOK")->click();
  });
  testing_support::whenModalShown("NewRule", [&](QWidget& first) {
    name(first, "Twin");
    testing_support::whenModalShown("NewRule", [&](QWidget& second) {
      name(second, "twin");  // refused: the dialog stays
      name(second, "Twin2");
    });
  });
  ui_->clear();
  window_->menuCommand("mnuSaveAllDB")->trigger();
  ASSERT_FALSE(ui_->shown().empty());
  EXPECT_EQ(ui_->shown()[0].icon, platform::ui::Icon::Critical);
  QStringList saved;
  for (RuleWindow* w : windows().openWindows()) saved << w->ruleId();
  EXPECT_EQ(saved, (QStringList{"Twin", "Twin2"}));
}

TEST_F(RuleWindowsTest, PickDialogsListByKindAndSelectByTypedPrefix) {
  std::unique_ptr<RulePickDialog> list(RulePickDialog::openList(context_.ruleBase, 2, context_.settings, nullptr));
  EXPECT_EQ(list->windowTitle(), QStringLiteral("Open From ...Empty Rules"));
  ASSERT_EQ(list->list()->count(), 2);
  list->typed()->setText("bp_x");
  EXPECT_EQ(list->selectedName(), QStringLiteral("BP_Anchor"));
  list->typed()->setText("q");
  EXPECT_EQ(list->selectedName(), QString());
  list->reject();
  platform::settings::SettingsStore store(platform::registry::Registry::fromEnvironment());
  EXPECT_FALSE(store.getSetting("Zelmo", "Posicion", "NewListLeft").isEmpty());

  std::unique_ptr<RulePickDialog> toDo(RulePickDialog::openToDo(context_.ruleBase, context_.settings, nullptr));
  EXPECT_EQ(toDo->windowTitle(), QStringLiteral("Open ToDo Part D"));
  toDo->showToDo(rulebase::TPS);
  QStringList names;
  for (int i = 0; i < toDo->list()->count(); ++i) names.append(toDo->list()->item(i)->text());
  for (const rulebase::CompleteRuleRecord& r : context_.ruleBase.completeRuleList)
    EXPECT_EQ(names.contains(r.jointId), !r.has[rulebase::TPS]) << r.jointId.toStdString();
  EXPECT_FALSE(names.contains("BB_Cleat"));  // empty rules are never listed
}

TEST(RulePicking, LongerTypedBeginningsWinAndCapitalsSortFirst) {
  const QStringList names = {"Abc", "aBd"};
  EXPECT_EQ(rulebase::selectByPrefix(names, "ab"), 0);
  EXPECT_EQ(rulebase::selectByPrefix(names, "abx"), 0);
  EXPECT_EQ(rulebase::selectByPrefix(names, "abd"), 1);
  EXPECT_EQ(rulebase::selectByPrefix(names, "x"), -1);
  EXPECT_EQ(rulebase::selectByPrefix(names, ""), -1);
  rulebase::RuleBase base;
  for (const char* id : {"b", "B", "a"}) {
    base.subRuleList.append(rulebase::SubRuleRecord{});
    base.subRuleList.back().jointId = id;
  }
  EXPECT_EQ(rulebase::pickNames(base, 'S'), (QStringList{"B", "a", "b"}));
}

TEST_F(RuleWindowsTest, FunctionHelpFindsTheNameInItsExactCase) {
  EXPECT_EQ(loadFunctionHelp(context_.lookup(), "MRVSUB1").description,
            QStringLiteral("Runs the sub rule named by the string before it"));
  EXPECT_EQ(loadFunctionHelp(context_.lookup(), "mrvsub1").description, QString());
}

TEST_F(RuleWindowsTest, TheDatabaseToolReplacesTheInstanceItStartedBefore) {
  QAction* source = window_->menuCommand("mnuODBC1");
  ASSERT_NE(source, nullptr);
  const QString command = databaseToolCommand(context_.registry);
  source->trigger();
  ASSERT_EQ(ui_->shown().size(), 1u);
  EXPECT_EQ(ui_->shown()[0].text, "I cannot to find file '" + command + "'");
  platform::settings::SettingsStore store(platform::registry::Registry::fromEnvironment());
  EXPECT_EQ(store.getSetting("Dravik", "Position", "LastDB"), source->data().toString());
  EXPECT_EQ(store.getSetting("Dravik", "Position", "LastStart"), QStringLiteral("Db"));

  // A stand-in tool that notes its process id and waits.
  const QString pids = QString::fromStdString((dataDir_ / "pids").string());
  QDir().mkpath(QFileInfo(command).path());
  QFile tool(command);
  ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
  tool.write(("#!/bin/sh\necho $$ >> '" + pids + "'\nexec sleep 30\n").toUtf8());
  tool.close();
  tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner);
  QList<QByteArray> started;
  auto waitForStarts = [&](qsizetype count) {
    for (int wait = 0; wait < 100 && started.size() < count; ++wait) {
      QThread::msleep(50);
      QFile noted(pids);
      if (noted.open(QIODevice::ReadOnly)) started = noted.readAll().trimmed().split('\n');
    }
  };
  source->trigger();
  waitForStarts(1);
  source->trigger();
  waitForStarts(2);
  EXPECT_TRUE(window_->databaseTool().running());
  ASSERT_EQ(started.size(), 2);
  EXPECT_FALSE(platform::process::isProcessAlive(started[0].toLongLong()));
  EXPECT_TRUE(platform::process::isProcessAlive(started[1].toLongLong()));
}

// The rule in front stays in front, and the status bar names it, whatever happens around it: a
// rule opened from the tree takes the focus; when a box closes, or a pane with the focus inside,
// the focus goes back to that rule, never to whatever window comes first in the focus chain.
TEST_F(RuleWindowsTest, TheRuleInFrontStaysThereThroughABoxAndAClosingPane) {
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  const RuleTreeSet& trees = window_->treePane()->trees();
  trees.comRul->setFocus();
  click(trees.comRul, "ComRul_BC_EndPlate", true);
  trees.comRul->setFocus();
  click(trees.comRul, "ComRul_BC_FinPlate", true);
  RuleWindow* front = windows().findOpen(WindowKind::Complete, "BC_FinPlate");
  ASSERT_NE(front, nullptr);
  const auto expectFront = [&](const char* after) {
    EXPECT_EQ(windows().active(), front) << after;
    EXPECT_EQ(window_->statusPanel(1)->text(), QStringLiteral("Active Rule : BC_FinPlate")) << after;
  };
  expectFront("opening from the tree");
  EXPECT_TRUE(front->currentEditor()->hasFocus());

  // The user clicks in the tree, then a command whose box takes the focus and gives it back; the
  // command lock meanwhile took the focus from the tree.
  trees.comRul->setFocus();
  {
    commands::CommandLockGuard lock(window_->commandLock());
    QDialog box(window_.get());
    QPushButton ok("OK", &box);
    box.setModal(true);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &box; }));
    box.close();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window_.get(); }));
  }
  expectFront("a box");

  StackPane* stacks = window_->stackPane();
  window_->showStacksPane();
  stacks->stack()->setFocus();
  ASSERT_TRUE(stacks->stack()->hasFocus());
  stacks->closeButton()->click();
  ASSERT_FALSE(stacks->isVisible());
  expectFront("closing the stacks pane");
  EXPECT_TRUE(front->currentEditor()->hasFocus());
}

// The command keys reach their commands wherever the focus is: a part editor keeps only its own
// keys (F1, F7, F9 and the clipboard keys), never F3, Ctrl+U or the other shortcuts of the menus.
TEST_F(RuleWindowsTest, CommandKeysWorkWhileTheCaretIsInARuleEditor) {
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  RuleWindow* rule = windows().openSubRule("SUB_Hole");
  ASSERT_NE(rule, nullptr);
  editor::CodeEditor* editor = rule->editor(0);
  const QString opened = editor->ruleText();
  struct Key {
    const char* command;
    QKeyCombination key;
  };
  for (QWidget* focus : {static_cast<QWidget*>(editor), static_cast<QWidget*>(window_->treePane()->tabs())}) {
    focus->setFocus();
    for (const Key& k : {Key{"mnuWordNext", QKeyCombination(Qt::Key_F3)},
                         Key{"mnuUndo", QKeyCombination(Qt::ControlModifier, Qt::Key_U)}}) {
      int runs = 0;
      QAction* action = window_->menuCommand(QString::fromLatin1(k.command));
      ASSERT_NE(action, nullptr);
      const QMetaObject::Connection counting = QObject::connect(action, &QAction::triggered, [&runs] { ++runs; });
      editor->selectAll();  // the editor's own lower-casing of Ctrl+U must not run
      QTest::keyClick(focus, k.key.key(), k.key.keyboardModifiers());
      QObject::disconnect(counting);
      EXPECT_EQ(runs, 1) << k.command << " from " << focus->metaObject()->className();
    }
  }
  EXPECT_EQ(editor->ruleText(), opened);
  // The clipboard keys stay with the editor, which runs the clipboard commands itself.
  editor->setFocus();
  int copies = 0;
  QObject::connect(window_->menuCommand("mnuCopy"), &QAction::triggered, [&copies] { ++copies; });
  editor->selectRange(0, 3);
  QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(copies, 0);
  EXPECT_EQ(QApplication::clipboard()->text(), opened.left(3));
}

// Imported windows go down a diagonal 300 twips a step and start it over at the top left after
// max(10, client height / 300 twips) slots, or as soon as the next window would leave the client
// area: each lies wholly inside it on its diagonal, its caption in sight below the one before.
TEST_F(RuleWindowsTest, ImportedWindowsStartTheirDiagonalOverAndStayInTheClientArea) {
  window_->resize(1000, 560);
  window_->show();
  QCoreApplication::processEvents();
  const QSize client = window_->mdiArea()->viewport()->size();
  const int most = std::max(10, client.height() / 20);
  for (const WindowKind kind : {WindowKind::Complete, WindowKind::Sub}) {
    QList<RuleWindow*> opened;
    for (int i = 0; i <= most; ++i) opened.append(windows().newWindow(kind, true));
    const QPoint start = opened[0]->parentWidget()->geometry().topLeft();
    int restarts = 0;
    for (RuleWindow* w : opened) {
      const QRect frame = w->parentWidget()->geometry();
      EXPECT_TRUE(QRect(QPoint(0, 0), client).contains(frame)) << w->slot();
      const int step = frame.top();
      EXPECT_EQ(frame.left(), kind == WindowKind::Complete ? step : client.width() * 2 / 3 - step) << w->slot();
      if (w->slot() > 1 && frame.topLeft() == start) ++restarts;
    }
    EXPECT_GE(restarts, 1) << "the diagonal starts over among " << most + 1 << " windows";
    EXPECT_EQ(opened[1]->parentWidget()->geometry().top(), 20);
    windows().closeAll();
  }
}

// The main window keeps its least normal size; the tree pane stays within a quarter-window's
// least (2500 twips) and half the window while dragged, and the share stored after the drag is
// the one held; its four tabs all show.
TEST_F(RuleWindowsTest, TheMainWindowKeepsItsLimitsAndShowsAllTreeTabs) {
  EXPECT_EQ(window_->minimumSize(), QSize(13300 / 15, 5000 / 15));
  window_->resize(1200, 800);
  window_->show();
  QCoreApplication::processEvents();
  auto* splitter = qobject_cast<QSplitter*>(window_->treePane()->parentWidget());
  ASSERT_NE(splitter, nullptr);
  const QTabBar* tabs = window_->treePane()->tabs()->tabBar();
  const QRect last = tabs->tabRect(3);
  EXPECT_TRUE(tabs->rect().contains(last)) << "tree pane " << splitter->sizes()[0];
  // The user drags the tree pane's edge to x in the splitter and lets go.
  auto drag = [splitter](int x) {
    QSplitterHandle* handle = splitter->handle(1);
    const QPointF grip(1, 1);
    auto send = [&](QEvent::Type type, QPointF global, Qt::MouseButtons held) {
      QMouseEvent e(type, handle->mapFromGlobal(global), global, Qt::LeftButton, held, Qt::NoModifier);
      QCoreApplication::sendEvent(handle, &e);
    };
    send(QEvent::MouseButtonPress, handle->mapToGlobal(grip), Qt::LeftButton);
    send(QEvent::MouseMove, splitter->mapToGlobal(QPointF(x, 1)), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, splitter->mapToGlobal(QPointF(x, 1)), Qt::NoButton);
  };
  platform::settings::SettingsStore store(platform::registry::Registry::fromEnvironment());
  drag(1000);  // far past half the window
  EXPECT_LE(splitter->sizes()[0], window_->width() / 2);
  EXPECT_LE(store.getSetting("Zelmo", "Posicion", "TreeScaleMDIw").toDouble(), 0.5);
  drag(10);
  EXPECT_GE(splitter->sizes()[0], 2500 / 15);
  EXPECT_GE(store.getSetting("Zelmo", "Posicion", "TreeScaleMDIw").toDouble(), 2500.0 / 15 / window_->width() - 0.001);
}

}  // namespace
}  // namespace zelmo::shell

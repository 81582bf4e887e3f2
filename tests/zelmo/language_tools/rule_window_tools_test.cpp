// The language tools in Zelmo's rule windows over the sample installation: colouring with the
// checks, formatting, break marks, comments, the clipboard, undo and find, through the commands.
#include "zelmo/language_ui/language_commands.h"

#include "platform/db/db.h"
#include "platform/ui/scripted_ui.h"
#include "tests/support/modal_answer.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sample_installation.h"
#include "zelmo/language/colouring.h"
#include "zelmo/language/formatting.h"
#include "zelmo/language/setup_settings.h"
#include "zelmo/prompts/prompt_dialogs.h"
#include "zelmo/shell/main_window.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/startup.h"
#include "zelmo/shell/text_tables.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QDialog>
#include <QTableView>
#include <QPushButton>
#include <QRadioButton>
#include <QMdiSubWindow>
#include <QMdiArea>
#include <QKeyEvent>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QTreeWidget>
#include <QTest>
#include <QProcess>
#include <gtest/gtest.h>

#include <string_view>

namespace zelmo::language_ui {
namespace {

using editor::RuleWindow;

class RuleWindowToolsTest : public ::testing::Test {
 protected:
  RuleWindowToolsTest() : dataHome_("XDG_DATA_HOME", (dataDir_ / "data").string()) {
    ui_ = &platform::ui::ScriptedUi::install();
    window_ = shell::starting::startUp(context_, nullptr, {languageCommands()});
    QCoreApplication::processEvents();  // the tools join the windows
    rule_ = window_->ruleWindows().openCompleteRule("BC_EndPlate");
    QCoreApplication::processEvents();
  }
  void run(const char* command) { window_->menuCommand(command)->trigger(); }
  editor::CodeEditor& part(int n) {
    rule_->setCurrentPart(n);
    return *rule_->editor(n);
  }
  // Key by key, as the user types, each key's own handling done before the next.
  static void typeKeys(editor::CodeEditor& editor, QStringView text) {
    for (const QChar c : text) {
      QKeyEvent key(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(&editor, &key);
      QCoreApplication::processEvents();
    }
  }

  testing_support::TempDir dataDir_;
  testing_support::ScopedEnv dataHome_;
  testing_support::SampleInstallation sample_;
  shell::ZelmoContext context_{platform::registry::Registry::fromEnvironment()};
  platform::ui::ScriptedUi* ui_ = nullptr;
  std::unique_ptr<shell::MainWindow> window_;
  RuleWindow* rule_ = nullptr;
};

TEST_F(RuleWindowToolsTest, TypedTokensAreColouredAndCheckedByTheirPart) {
  ASSERT_NE(rule_, nullptr);
  editor::CodeEditor& p = part(0);
  p.setRuleText("fAIDOUBLE fNOPE i70000 p1001 p4");
  p.recolour();
  EXPECT_EQ(p.kindAt(1), int(language::TokenKind::Function));
  EXPECT_FALSE(p.badAt(1));
  for (const char* bad : {"fNOPE", "i70000", "p4"}) EXPECT_TRUE(p.badAt(p.ruleText().indexOf(bad) + 1)) << bad;
  EXPECT_FALSE(p.badAt(p.ruleText().indexOf("p1001") + 1));
}

// What the designer writes for a dialog without captions passes the checks: the title and page
// captions 0 of part D and the item captions 0 of part A (a check box, an image).
TEST_F(RuleWindowToolsTest, TheDesignersNoCaptionPlaceholdersAreNotMarked) {
  const struct {
    int part;
    const char* text;
  } written[] = {{2, "i0 i0 i-1"}, {3, "i0 i1 i0 i0 i50 i20 i1 sNone\r\ni0 i1 i0 i0 i0 i0 i-1 s0"}};
  for (const auto& w : written) {
    editor::CodeEditor& editor = part(w.part);
    editor.setRuleText(w.text);
    editor.recolour();
    for (const language::TokenSpan& token : language::tokenSpans(editor.ruleText()))
      EXPECT_FALSE(editor.badAt(token.start + 1)) << w.text << " @" << token.start;
  }
  part(3).setRuleText("i7 i1 i0 i0 i50 i20 i1 sNone");  // a caption that does not exist still is marked
  part(3).recolour();
  EXPECT_TRUE(part(3).badAt(1));
}

TEST_F(RuleWindowToolsTest, FormatLaysThePartOutByThePreferences) {
  editor::CodeEditor& p = part(0);
  p.setRuleText("i1 faidouble fCT_IF i2 fAIDOUBLE fCT_ENDIF");
  run("tlbFormat_Format");
  EXPECT_EQ(p.ruleText(), QStringLiteral("  i1 fAIDOUBLE\r\n  fCT_IF\r\n      i2 fAIDOUBLE\r\n  fCT_ENDIF"));
}

// A long typed row scrolls the editor sideways; once Format has broken it into short rows, the
// view shows them from their start.
TEST_F(RuleWindowToolsTest, FormatShowsTheRowsFromTheirStart) {
  editor::CodeEditor& p = part(0);
  rule_->writePart(0, QStringLiteral("d1. fAIDOUBLE ").repeated(40));
  p.setCaretPosition(p.ruleText().size());
  typeKeys(p, u"d2.");
  ASSERT_GT(p.SendScintilla(QsciScintilla::SCI_GETXOFFSET), 0) << "the typed row is wider than the editor";
  run("tlbFormat_Format");
  QCoreApplication::processEvents();
  ASSERT_TRUE(p.ruleText().startsWith(QStringLiteral("  d1. fAIDOUBLE\r\n"))) << p.ruleText().toStdString();
  EXPECT_EQ(p.SendScintilla(QsciScintilla::SCI_GETXOFFSET), 0);
}

// With the formatting switch off every token stays as the user typed or pasted it, through
// typing and through Format.
TEST_F(RuleWindowToolsTest, WithTheFormattingSwitchOffFormatReflowsOnly) {
  editor::CodeEditor& p = part(0);
  language::setupSettings().formating = 0;
  rule_->writePart(0, "i1 faidouble fct_if i2 ");
  p.setCaretPosition(p.ruleText().size());
  typeKeys(p, u"fct_endif");
  EXPECT_EQ(p.ruleText(), QStringLiteral("i1 faidouble fct_if i2 fct_endif"));
  p.setRuleText("i1 faidouble fct_if i2 fct_endif");  // as a paste writes it, the caret after it
  p.setCaretPosition(p.ruleText().size());
  run("tlbFormat_Format");
  QCoreApplication::processEvents();
  language::setupSettings().formating = 1;
  EXPECT_EQ(p.ruleText(), QStringLiteral("  i1 faidouble\r\n  fct_if\r\n      i2\r\n  fct_endif"));
}

// Formatting changes the layout only: a rule opened and formatted closes without a question.
TEST_F(RuleWindowToolsTest, FormatLeavesTheModifiedMarksAsTheyWere) {
  editor::CodeEditor& p = part(0);
  ASSERT_FALSE(rule_->isModified());
  rule_->writePart(0, "i1    faidouble\r\n\r\n i2");
  run("tlbFormat_Format");
  EXPECT_EQ(p.ruleText(), QStringLiteral("  i1 fAIDOUBLE\r\n  i2"));
  run("mnuFormating");
  ASSERT_FALSE(rule_->isModified());  // else closing would wait on the save question
  const size_t boxes = ui_->shown().size();
  EXPECT_TRUE(rule_->askClose());
  EXPECT_EQ(ui_->shown().size(), boxes);
}

TEST_F(RuleWindowToolsTest, ATypedFunctionNameTakesTheListedSpelling) {
  editor::CodeEditor& p = part(0);
  rule_->writePart(0, "i1 ");
  p.setCaretPosition(3);
  typeKeys(p, u"faidouble");
  EXPECT_EQ(p.ruleText(), QStringLiteral("i1 fAIDOUBLE"));
  EXPECT_EQ(p.caretPosition(), 12);
  EXPECT_TRUE(rule_->partModified(0));
}

TEST_F(RuleWindowToolsTest, AnUnreadablePromptTableIsToldOnceByFormat) {
  platform::db::Connection(context_.lookup()(db_names::kControlStructure))
      .execute("ALTER TABLE ErrorMessages RENAME TO ErrorMessagesGone");
  platform::ui::ScriptedUi& ui = *ui_;
  ui.clear();
  editor::CodeEditor& q = part(1);
  q.setRuleText("p1001 i5 p2");
  run("tlbFormat_Format");
  QCoreApplication::processEvents();
  q.setRuleText("p1001 p3");  // typing after it: the checks know, nothing more is told
  QCoreApplication::processEvents();
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].title, db_names::kControlStructure);
  EXPECT_TRUE(q.badAt(1));
}

// The category dialog previews a signature coloured and checked as part Q is.
TEST_F(RuleWindowToolsTest, TheCategoryPreviewIsColouredWithItsBadTokensMarked) {
  context_.ruleBase.categoryTable.append(
      {"Odd", language::formating::splitPart("p4242 d1. fAIDOUBLE", "Q", false), "OK", {"Someone"}});
  bool previewed = false;
  testing_support::whenModalShown("ActualCategorie", [&](QWidget& d) {
    d.findChild<QCheckBox*>("chAll")->setChecked(true);
    auto* list = d.findChild<QListWidget*>("lstCatU");
    emit list->itemClicked(list->findItems("Odd", Qt::MatchExactly).value(0));
    if (auto* preview = d.findChild<editor::CodeEditor*>("txtCatQ")) {
      const QString text = preview->ruleText();
      EXPECT_EQ(preview->kindAt(text.indexOf("p4242") + 1), int(language::TokenKind::Prompt));
      EXPECT_TRUE(preview->badAt(text.indexOf("p4242") + 1));
      EXPECT_EQ(preview->kindAt(text.indexOf("fAIDOUBLE") + 1), int(language::TokenKind::Function));
      EXPECT_FALSE(preview->badAt(text.indexOf("fAIDOUBLE") + 1));
      previewed = true;
    }
    d.findChild<QAbstractButton*>("btnCancel")->click();
  });
  run("mnucategorieForActualRule");
  EXPECT_TRUE(previewed);
}

TEST_F(RuleWindowToolsTest, BreakMarksAndComments) {
  editor::CodeEditor& p = part(0);
  p.setRuleText("i1 fAIDOUBLE");
  p.setCaretPosition(5);
  run("tlbEdit_BreakIn");
  EXPECT_EQ(p.ruleText(), QStringLiteral("i1 rBreak fAIDOUBLE"));
  run("tlbEdit_BreakOut");
  EXPECT_EQ(p.ruleText(), QStringLiteral("i1  fAIDOUBLE"));
  p.selectRange(0, 2);
  run("tlbEdit_CommentIn");
  EXPECT_EQ(p.ruleText(), QStringLiteral("ri1  fAIDOUBLE"));
}

TEST_F(RuleWindowToolsTest, CutWithoutSelectionKeepsTheClipboardAndUndoGoesBack) {
  editor::CodeEditor& p = part(0);
  const QString opened = p.ruleText();
  QApplication::clipboard()->setText("kept");
  p.setFocus();
  p.selectRange(0, 0);
  run("mnuCut");
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
  EXPECT_EQ(p.ruleText(), opened);
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  QCoreApplication::sendEvent(&p, &end);  // the first key takes the part's first snapshot
  p.replaceRange(0, p.ruleText().size(), "i1 fAIDOUBLE");
  run("mnuUndo");  // back to the text the rule was opened with
  EXPECT_EQ(p.ruleText(), opened);
}

// The keys as a user presses them in the editor: Ctrl+X cuts a line, Ctrl+U brings it back.
TEST_F(RuleWindowToolsTest, CtrlXThenCtrlUInTheEditorBringsTheCutLineBack) {
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  editor::CodeEditor& p = part(0);
  p.setFocus();
  const QString opened = p.ruleText();
  const qsizetype lineEnd = opened.indexOf(QLatin1String("\r\n"));
  ASSERT_GT(lineEnd, 0);
  p.selectRange(0, lineEnd + 2);
  QTest::keyClick(&p, Qt::Key_X, Qt::ControlModifier);
  ASSERT_EQ(p.ruleText(), opened.mid(lineEnd + 2));
  QTest::keyClick(&p, Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(p.ruleText(), opened);
}

// Whatever the first change of a part, Undo returns to the text it was opened (or reloaded) with.
TEST_F(RuleWindowToolsTest, UndoReturnsToTheOpenedTextWhateverTheFirstChangeWas) {
  const struct {
    const char* command;
    int part;
  } firstChanges[] = {{"mnuCut", 0}, {"mnuPaste", 0}, {"tlbEdit_CommentIn", 1}, {"tlbEdit_BreakIn", 2},
                      {"tlbFormat_Format", 3}, {"mnuReLoad", 0}};
  for (const auto& change : firstChanges) {
    editor::CodeEditor& p = part(change.part);
    p.setFocus();
    if (std::string_view(change.command) == "mnuReLoad") {
      p.replaceRange(0, 4, QString());
      run("mnuReLoad");  // the reloaded text is the new base
    } else if (std::string_view(change.command) == "tlbFormat_Format") {
      p.replaceRange(0, 0, "i1 fAIDOUBLE ");  // typed by code: no key, no snapshot
      run("mnuUndo");
    }
    const QString opened = p.ruleText();
    ASSERT_FALSE(opened.isEmpty()) << change.command;
    QApplication::clipboard()->setText("i7 ");
    p.selectRange(0, 5);
    run(std::string_view(change.command) == "mnuReLoad" ? "mnuCut" : change.command);
    if (std::string_view(change.command) == "tlbFormat_Format") p.replaceRange(0, 0, "i1 i2 ");
    ASSERT_NE(p.ruleText(), opened) << change.command;
    run("mnuUndo");
    EXPECT_EQ(p.ruleText(), opened) << change.command;
  }
}

// Runs a query with the sqlite3 program: rows as lines, columns joined by "|".
QString sqlite3(const std::filesystem::path& file, const QString& sql) {
  QProcess p;
  p.start("sqlite3", {QString::fromStdString(file.string()), sql});
  p.waitForFinished();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Typing in part P and taking it back, then Save: the rule database keeps every part byte for
// byte, part Q with its quoted text of two words included; no line of Q ends in a blank.
TEST_F(RuleWindowToolsTest, ASaveWritesBackTheUntouchedPartsAsStored) {
  rule_ = window_->ruleWindows().openCompleteRule("BC_AllItems");
  QCoreApplication::processEvents();
  const std::filesystem::path rules = sample_.hostRoot() / "Tavrina" / "Data" / "MirelRules.mdb";
  const QString query = "select P, Q, D, A, T from RulesNew where JointID = 'BC_AllItems'";
  const QString stored = sqlite3(rules, query);
  ASSERT_TRUE(stored.contains("s\"two words\" i0 i3")) << stored.toStdString();
  for (const QString& line : part(1).ruleText().split("\r\n")) EXPECT_FALSE(line.endsWith(u' ')) << line.toStdString();

  editor::CodeEditor& p = part(0);
  p.setCaretPosition(p.ruleText().size());
  typeKeys(p, u" i1");
  for (int k = 0; k < 3; ++k) {
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(&p, &backspace);
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(rule_->isModified());
  testing_support::clickInNextModal("SaveDeleteYesNoCancel", "btnYes");
  run("mnuSaveDB");
  ASSERT_FALSE(rule_->isModified());
  EXPECT_EQ(sqlite3(rules, query), stored);
}

// Undo goes on in a window whose rule took another name: after Save As, a Rename, and the first
// save of a new rule.
TEST_F(RuleWindowToolsTest, UndoFollowsTheWindowToItsNewName) {
  const auto nameIn = [](const char* dialog, const char* box, const char* name) {
    testing_support::whenModalShown(dialog, [box, name](QWidget& d) {
      d.findChild<QLineEdit*>(box)->setText(name);
      d.findChild<QAbstractButton*>("btnOK")->click();
    });
  };
  editor::CodeEditor& p = part(0);
  const QString opened = p.ruleText();
  nameIn("SaveAsDB", "txtSaveAs", "BC_EndPlate_SA");
  run("mnuSaveAsDB");
  ASSERT_EQ(rule_->ruleId(), QStringLiteral("BC_EndPlate_SA"));
  typeKeys(p, u"i9 ");
  ASSERT_NE(p.ruleText(), opened);
  run("mnuUndo");
  EXPECT_EQ(p.ruleText(), opened);
  nameIn("SaveAsDB", "txtSaveAs", "BC_EndPlate_RN");
  run("mnuRenamingRule");
  ASSERT_EQ(rule_->ruleId(), QStringLiteral("BC_EndPlate_RN"));
  typeKeys(p, u"i8 ");
  run("mnuUndo");
  EXPECT_EQ(p.ruleText(), opened);

  run("mnuCompletRule");
  RuleWindow* fresh = window_->ruleWindows().active();
  ASSERT_NE(fresh, rule_);
  QCoreApplication::processEvents();  // the tools join the new window
  editor::CodeEditor& q = *fresh->editor(0);
  typeKeys(q, u"i1 ");  // the first key takes the empty part's first snapshot
  nameIn("NewRule", "txtNameR", "BC_Fresh");
  run("mnuSaveDB");
  ASSERT_EQ(fresh->ruleId(), QStringLiteral("BC_Fresh"));
  typeKeys(q, u"i2 ");
  run("mnuUndo");
  EXPECT_EQ(q.ruleText(), QString());
}

// What an import brings is known at once: BC_FinPlate's exchange file brings back prompt 1002
// and category BeamColumn, deleted meanwhile; the checks of the open windows, an open prompt
// browser and the rule base follow.
TEST_F(RuleWindowToolsTest, WhatAnImportBringsIsKnownAtOnce) {
  ASSERT_NE(window_->ruleWindows().openCompleteRule("BC_FinPlate"), nullptr);
  const QString file = QString::fromStdString((dataDir_ / "finplate.rul").string());
  ui_->answerText(file);
  testing_support::whenModalShown("SavListTXT", [](QWidget& dialog) {
    dialog.findChild<QCheckBox*>()->setChecked(true);  // with the texts
    static_cast<QDialog&>(dialog).accept();
  });
  run("mnuSaveTXT");
  platform::db::Connection(context_.lookup()(db_names::kControlStructure))
      .execute("DELETE FROM ErrorMessages WHERE ErrorClass = 'GUI' AND ErrorNumber = 1002");
  run("tlbFormat_Format");  // the checks read the prompts afresh: 1002 is gone
  editor::CodeEditor& p = part(0);
  p.setRuleText("p1002 fAIGETVAR");
  ASSERT_TRUE(p.badAt(1));
  run("mnuPromptCaption");
  prompts::PromptBrowser* browser = nullptr;
  for (QMdiSubWindow* sub : window_->mdiArea()->subWindowList())
    if (auto* b = dynamic_cast<prompts::PromptBrowser*>(sub->widget())) browser = b;
  ASSERT_NE(browser, nullptr);
  const auto listed = [browser] {
    return !browser->grid()->model()->match(browser->grid()->model()->index(0, 0), Qt::DisplayRole, 1002, 1,
                                             Qt::MatchExactly).isEmpty();
  };
  ASSERT_FALSE(listed());

  platform::db::Connection(context_.lookup()(db_names::kRules))
      .execute("DELETE FROM RulesSubtypes WHERE Subtypename = 'BeamColumn'");
  run("mnuTreeS");
  ASSERT_EQ(context_.ruleBase.findCategory("BeamColumn"), -1);

  ui_->answerText(file);
  testing_support::whenModalShown("OpenListTXT", [](QWidget& dialog) {
    QAbstractItemModel* rules = dialog.findChild<QTableView*>()->model();  // the rules come first
    for (int row = 0; row < rules->rowCount(); ++row) rules->setData(rules->index(row, 1), Qt::Checked, Qt::CheckStateRole);  // opened
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == shell::capText(61)) button->click();
  });
  run("mnuOpen");
  EXPECT_FALSE(p.badAt(1));
  EXPECT_TRUE(listed());
  EXPECT_NE(context_.ruleBase.findCategory("BeamColumn"), -1);
}

// A caption the prompt browser adds is known at once: the open windows' checks take it, and
// a second browser on the captions lists it.
TEST_F(RuleWindowToolsTest, ACaptionTheBrowserAddsIsKnownAtOnce) {
  editor::CodeEditor& a = part(3);
  a.setRuleText("i298 i1 i0 i0 i50 i20 i1 sNone");
  a.recolour();
  ASSERT_TRUE(a.badAt(1)) << "the sample has caption 298";
  QList<prompts::PromptBrowser*> browsers;
  for (int i = 0; i < 2; ++i) {
    run("mnuPromptCaption");
    auto* shown = dynamic_cast<prompts::PromptBrowser*>(window_->mdiArea()->subWindowList().last()->widget());
    ASSERT_NE(shown, nullptr);
    browsers << shown;
    for (QRadioButton* option : shown->findChildren<QRadioButton*>())
      if (option->text() == shell::capText(133)) option->click();  // "Captions"
  }
  const auto lists298 = [](prompts::PromptBrowser* browser) {
    const QAbstractItemModel* rows = browser->grid()->model();
    return !rows->match(rows->index(0, 0), Qt::DisplayRole, 298, 1, Qt::MatchExactly).isEmpty();
  };
  ASSERT_FALSE(lists298(browsers[1]));

  testing_support::whenModalShown("frmChangePrompts", [](QWidget& dialog) {
    const QList<QLineEdit*> boxes = dialog.findChildren<QLineEdit*>();
    boxes[0]->setText("298");
    boxes[1]->setText("Stiffener");
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == shell::capText(61)) button->click();
  });
  for (QPushButton* button : browsers[0]->findChildren<QPushButton*>())
    if (button->text() == shell::capText(129)) button->click();  // "ADD"
  EXPECT_TRUE(lists298(browsers[0]));
  EXPECT_TRUE(lists298(browsers[1]));
  EXPECT_FALSE(a.badAt(1));
}

// Compare sets the window beside the stored rule's present parts; a rule the database does not
// hold has nothing to compare with.
TEST_F(RuleWindowToolsTest, CompareTakesTheStoredPartsTheRuleBaseMarksPresent) {
  auto& ui = static_cast<platform::ui::ScriptedUi&>(platform::ui::current());
  const int known = context_.ruleBase.findRule("BC_EndPlate");
  ASSERT_GE(known, 0);
  context_.ruleBase.ruleTable[known].has[rulebase::Q] = false;
  QStringList storedQ;
  testing_support::whenModalShown("frmCompare", [&storedQ](QWidget& dialog) {
    dialog.findChild<QAbstractButton*>("optP1")->click();
    const auto* rows = dialog.findChild<QTreeWidget*>("lsvCompare");
    for (int i = 0; i < rows->topLevelItemCount(); ++i) storedQ << rows->topLevelItem(i)->text(2);
    dialog.close();
  });
  run("tlbCompare_Compare");
  EXPECT_FALSE(rule_->editor(1)->ruleText().isEmpty());
  EXPECT_EQ(storedQ.join(QString()), QString()) << storedQ.join(u'|').toStdString();

  ui.clear();
  run("mnuCompletRule");
  run("tlbCompare_Compare");
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, QStringLiteral("Rule UntitledC2 is not existing in DB"));
  EXPECT_EQ(ui.shown()[0].title, QStringLiteral("Compare"));
}

TEST_F(RuleWindowToolsTest, ReformatOpenRulesUsesTheNewMargin) {
  editor::CodeEditor& q = part(1);
  language::setupSettings().margin = 0;
  window_->commandLock().lockCommands();
  window_->commandLock().unlockCommands();
  q.setRuleText("p1001 d15. c5 fAIDOUBLE");
  ASSERT_NE(window_->menuCommand("mnuFormating"), nullptr);
  run("mnuFormating");
  EXPECT_EQ(q.ruleText(), QStringLiteral("p1001\r\nd15. c5 fAIDOUBLE"));
  language::setupSettings().margin = 2;
}

}  // namespace
}  // namespace zelmo::language_ui

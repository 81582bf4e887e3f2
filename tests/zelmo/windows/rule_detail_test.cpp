// The dialogs on the active rule's details, driven through their commands over the sample
// installation: descriptions, author and category change the window only, Cancel changes
// nothing, and the save brings each to the rule database; the delete question.
#include "tests/support/modal_answer.h"
#include "tests/support/stranger_database.h"
#include "tests/zelmo/windows/main_window_fixture.h"

#include "platform/db/db.h"
#include "zelmo/shell/rule_windows.h"
#include "zelmo/shell/text_tables.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <filesystem>
#include <functional>

namespace zelmo::shell {
namespace {

using editor::RuleWindow;
using testing_support::clickInNextModal;
using testing_support::whenModalShown;

// Helpers to drive a dialog from inside its modal loop and to compare the three places a detail
// can be in: the window's state, the rule base in memory and the database file.
class RuleDetailTest : public RuleWindowsTest {
 protected:
  void run(const char* command) { window_->menuCommand(QString::fromLatin1(command))->trigger(); }
  // The Save command asks before it writes: Yes.
  void save() {
    // The answer is registered first, because the question comes up inside the command.
    clickInNextModal("SaveDeleteYesNoCancel", "btnYes");
    run("mnuSaveDB");
  }
  // Sends one key press per character, so the box's handling of single keys takes part, which
  // setText() would pass by. The key code is that of the capital letter, while the text keeps its
  // case: 'p' goes out as Key_P with the text "p".
  static void type(QWidget* box, const QString& keys) {
    for (const QChar c : keys) {
      QKeyEvent key(QEvent::KeyPress, c == u' ' ? int(Qt::Key_Space) : int(c.toUpper().unicode()), Qt::NoModifier, QString(c));
      QApplication::sendEvent(box, &key);
    }
  }
  // Opens a new connection for each query and so reads what was committed. The id is bound to the
  // query's one placeholder.
  QVariant stored(const QString& sql, const QString& id) {
    platform::db::Connection db(context_.connections.get("MirelRules"));
    return db.scalar(sql, {id});
  }
  // Returns a reference into the window's slot, which goes on changing with the window; copy it to
  // keep an earlier state.
  const editor::RuleWindowState& state(RuleWindow& w) { return windows().slotsOf(w.kind()).state(w.slot()); }
  // ASSERT_NE cannot be used in a function that returns a value, so a missing child is recorded as
  // a failure and null is returned.
  template <typename W>
  static W* child(QWidget& dialog, const char* name) {
    W* w = dialog.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Making an item current does not emit itemClicked, so the signal is sent as well, as a user's
  // click would do. The match is exact and case-sensitive.
  static void pick(QListWidget* list, const QString& text) {
    const auto items = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << text.toStdString();
    list->setCurrentItem(items.first());
    emit list->itemClicked(items.first());
  }
};

TEST_F(RuleDetailTest, DescriptionsCancelKeepsThemAndOkReachesTheDatabaseOnSave) {
  RuleWindow* w = windows().openCompleteRule("BC_FinPlate");
  ASSERT_NE(w, nullptr);
  // A copy, since the reference would show any change made by the dialog and be equal to itself.
  const editor::RuleWindowState before = state(*w);
  whenModalShown("DescriptRule", [](QWidget& d) {
    child<QLineEdit>(d, "txtDR1")->setText("changed");
    child<QAbstractButton>(d, "btnCancel")->click();
  });
  run("mnuInfo");
  EXPECT_EQ(state(*w).jointName, before.jointName);
  EXPECT_FALSE(w->isModified());

  // The three boxes go three ways: the first is kept as typed, the second loses its line break and
  // trailing blanks ("two\nlines  " becomes "two lines"), and the third keeps its leading blanks
  // but not its trailing ones.
  whenModalShown("DescriptRule", [](QWidget& d) {
    child<QLineEdit>(d, "txtDR1")->setText("Fin plate, short");
    child<QPlainTextEdit>(d, "txtDR2")->setPlainText("two\nlines  ");
    child<QLineEdit>(d, "txtDR3")->setText("  FIN PLATE  ");
    child<QAbstractButton>(d, "btnOK")->click();
  });
  run("mnuInfo");
  EXPECT_EQ(state(*w).contents, "two lines");
  // Changed descriptions count as a change of part Q, which is how the window comes to need a
  // save.
  EXPECT_TRUE(w->partModified(rulebase::Q));
  save();
  EXPECT_FALSE(w->isModified());
  EXPECT_EQ(stored("select JointName from RulesNew where JointID = ?", "BC_FinPlate").toString(), "Fin plate, short");
  EXPECT_EQ(stored("select Contents from RulesNew where JointID = ?", "BC_FinPlate").toString(), "two lines");
  // The third description is stored in Rules2nd, in a column that has the same name as the first
  // one's in RulesNew.
  EXPECT_EQ(stored("select JointName from Rules2nd where JointID = ?", "BC_FinPlate").toString(), "  FIN PLATE");
}

// The list and the status bar show the author's short name, while the window's state and the
// OwnerText column hold the longer text that belongs to it.
TEST_F(RuleDetailTest, TheAuthorIsChosenFromTheListAndSavedAsItsText) {
  RuleWindow* w = windows().openSubRule("SUB_Hole");
  ASSERT_NE(w, nullptr);
  whenModalShown("AuthorSet", [this](QWidget& d) {
    pick(child<QListWidget>(d, "lstAuthor"), "TAVRINA");
    EXPECT_EQ(child<QLabel>(d, "lblAuthor")->text(), "TAVRINA");
    child<QAbstractButton>(d, "cmdOK")->click();
  });
  run("tlbCompare_Author");
  EXPECT_EQ(state(*w).authorText, "Tavrina Steel Design");
  EXPECT_EQ(window_->statusPanel(3)->text(), "TAVRINA");
  // A sub rule's change is marked on part 0.
  EXPECT_TRUE(w->partModified(0));
  save();
  EXPECT_EQ(stored("select OwnerText from RulesNew where JointID = ?", "SUB_Hole").toString(), "Tavrina Steel Design");
}

TEST_F(RuleDetailTest, ACategoryMoveReachesTheDatabaseAndThenTheRuleBaseAndTreesOnSave) {
  RuleWindow* w = windows().openCompleteRule("BC_FinPlate");
  ASSERT_NE(w, nullptr);
  rulebase::RuleBase& base = context_.ruleBase;
  // A copy of the whole rule base, to compare with after Cancel.
  const rulebase::RuleBase before = base;
  whenModalShown("ActualCategorie", [](QWidget& d) {
    // Until chAll is ticked, the list begins with the rule's present category; ticking it brings
    // in Bracing.
    EXPECT_EQ(child<QListWidget>(d, "lstCatU")->item(0)->text(), "BeamColumn");
    child<QCheckBox>(d, "chAll")->setChecked(true);
    pick(child<QListWidget>(d, "lstCatU"), "Bracing");
    child<QAbstractButton>(d, "btnCancel")->click();
  });
  run("mnucategorieForActualRule");
  EXPECT_EQ(w->category(), "BeamColumn");
  // Neither the category's list of rules nor the window may have changed, although Bracing was
  // picked before Cancel.
  EXPECT_EQ(base.categoryTable[base.findCategory("Bracing")].rules, before.categoryTable[before.findCategory("Bracing")].rules);
  EXPECT_FALSE(w->isModified());

  whenModalShown("ActualCategorie", [](QWidget& d) {
    child<QCheckBox>(d, "chAll")->setChecked(true);
    pick(child<QListWidget>(d, "lstCatU"), "Bracing");
    EXPECT_EQ(child<QLineEdit>(d, "txtCat")->text(), "Bracing");
    child<QAbstractButton>(d, "btnOK")->click();
  });
  run("mnucategorieForActualRule");
  EXPECT_EQ(w->category(), "Bracing");
  // The move marks both P and T as modified, so the next save writes the rule with its new
  // category.
  EXPECT_TRUE(w->partModified(rulebase::P) && w->partModified(rulebase::T));
  // The rule base holds what the database holds until the save.
  EXPECT_EQ(base.ruleTable[base.findRule("BC_FinPlate")].subtypename, "BeamColumn");
  // The user accepts the save although the part Q differs from the category's.
  ui_->answer(platform::ui::MessageResult::Yes);
  // Two questions come up here: the save's own dialog, which save() answers, and the box about
  // part Q, whose Yes was queued above.
  save();
  EXPECT_FALSE(w->isModified());
  // After the save the rule base agrees with the database: the rule names its new category, is in
  // that category's list and is gone from the old one's.
  EXPECT_EQ(base.ruleTable[base.findRule("BC_FinPlate")].subtypename, "Bracing");
  EXPECT_TRUE(base.categoryTable[base.findCategory("Bracing")].rules.contains("BC_FinPlate"));
  EXPECT_FALSE(base.categoryTable[base.findCategory("BeamColumn")].rules.contains("BC_FinPlate"));
  const RuleTree* byCategory = window_->treePane()->trees().categorie;
  ASSERT_NE(byCategory->node("ComRul_BC_FinPlate"), nullptr);
  // The rule's node keeps its key and hangs under the node of the new category, whose key is "CAT"
  // and the category's name.
  EXPECT_EQ(byCategory->node("ComRul_BC_FinPlate")->parent(), byCategory->node("CATBracing"));
  // Both tables carry the category and must change together.
  EXPECT_EQ(stored("select Subtypename from RulesNew where JointID = ?", "BC_FinPlate").toString(), "Bracing");
  EXPECT_EQ(stored("select Subtypename from Rules2nd where JointID = ?", "BC_FinPlate").toString(), "Bracing");
}

TEST_F(RuleDetailTest, APlaceholderCategoryIsOfferedAndAMoveIntoItLastsAReload) {
  // "Display All categories" offers every category of the rule base, "None" and "Untitled"
  // included; a rule saved under one is found there again after the rule base is reloaded.
  RuleWindow* w = windows().openCompleteRule("BC_FinPlate");
  ASSERT_NE(w, nullptr);
  // The second round starts from the category the first one saved, so it also tests a move out of
  // "None".
  for (const QString target : {"None", "Untitled"}) {
    SCOPED_TRACE(target.toStdString());
    whenModalShown("ActualCategorie", [&](QWidget& d) {
      child<QCheckBox>(d, "chAll")->setChecked(true);
      pick(child<QListWidget>(d, "lstCatU"), target);
      child<QAbstractButton>(d, "btnOK")->click();
    });
    run("mnucategorieForActualRule");
    ui_->answer(platform::ui::MessageResult::Yes);  // part Q differs from the placeholder's
    save();
    EXPECT_EQ(stored("select Subtypename from Rules2nd where JointID = ?", "BC_FinPlate").toString(), target);
    // Reloads the rule base from the database, so the checks below cannot pass on what the save
    // left in memory.
    run("mnuTreeS");
    const rulebase::RuleBase& base = context_.ruleBase;
    EXPECT_EQ(base.ruleTable[base.findRule("BC_FinPlate")].subtypename, target);
    EXPECT_TRUE(base.categoryTable[base.findCategory(target)].rules.contains("BC_FinPlate"));
    const RuleTree* byCategory = window_->treePane()->trees().categorie;
    ASSERT_NE(byCategory->node("ComRul_BC_FinPlate"), nullptr);
    EXPECT_EQ(byCategory->node("ComRul_BC_FinPlate")->parent(), byCategory->node("CAT" + target));
  }
}

// btnOKQ takes over the category's part Q along with the category, unless that part is empty: then
// the category changes and the rule keeps its own Q.
TEST_F(RuleDetailTest, OkWithQTakesTheCategorysSignatureAndNeverAnEmptyOne) {
  RuleWindow* w = windows().openCompleteRule("BC_FinPlate");
  ASSERT_NE(w, nullptr);
  const QString ownQ = w->editor(rulebase::Q)->ruleText();
  // The category is added to the rule base in memory alone and has no rules, which leaves it
  // without a signature to hand over.
  context_.ruleBase.categoryTable.append({"Blank", {}, "OK", {}});
  whenModalShown("ActualCategorie", [](QWidget& d) {
    pick(child<QListWidget>(d, "lstCatN"), "Blank");
    child<QAbstractButton>(d, "btnOKQ")->click();
  });
  run("mnucategorieForActualRule");
  EXPECT_EQ(w->category(), "Blank");
  EXPECT_EQ(w->editor(rulebase::Q)->ruleText(), ownQ);
  EXPECT_TRUE(w->partModified(rulebase::P));  // the new category is saved with the rule

  whenModalShown("ActualCategorie", [](QWidget& d) {
    child<QCheckBox>(d, "chAll")->setChecked(true);
    pick(child<QListWidget>(d, "lstCatU"), "Bracing");
    child<QAbstractButton>(d, "btnOKQ")->click();
  });
  run("mnucategorieForActualRule");
  EXPECT_EQ(w->category(), "Bracing");
  // Now that the category has a signature, it replaces the rule's Q, leading blanks included.
  EXPECT_TRUE(w->editor(rulebase::Q)->ruleText().startsWith("  d12.")) << w->editor(rulebase::Q)->ruleText().toStdString();
  EXPECT_TRUE(w->partModified(rulebase::Q));
}

TEST_F(RuleDetailTest, TheDeleteQuestionIgnoresEscapeAndNoKeepsTheRule) {
  ASSERT_NE(windows().openSubRule("SUB_Notch"), nullptr);
  whenModalShown("SaveDeleteYesNoCancel", [](QWidget& d) {
    EXPECT_EQ(d.windowTitle(), "Delete rule");
    EXPECT_EQ(child<QLabel>(d, "lblQuestion")->text(), "Delete this rule from the database?");
    EXPECT_EQ(child<QLabel>(d, "lblNameRule")->text(), "SUB_Notch");
    // Yes and No are the question's only buttons.
    EXPECT_TRUE(child<QAbstractButton>(d, "btnYes")->isVisible());
    EXPECT_TRUE(child<QAbstractButton>(d, "btnNo")->isVisible());
    EXPECT_FALSE(child<QAbstractButton>(d, "btnCancel")->isVisible());
    // A QDialog closes on Escape by default; this one must stay open until Yes or No is chosen.
    // sendEvent() returns after the key was handled, so the next line sees the result.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&d, &escape);
    EXPECT_TRUE(d.isVisible());
    child<QAbstractButton>(d, "btnNo")->click();
  });
  run("mnuDeletingRule");
  // After No the row is still there; the same command answered Yes then removes it.
  EXPECT_EQ(stored("select count(*) from RulesNew where JointID = ?", "SUB_Notch").toInt(), 1);
  clickInNextModal("SaveDeleteYesNoCancel", "btnYes");
  run("mnuDeletingRule");
  EXPECT_EQ(stored("select count(*) from RulesNew where JointID = ?", "SUB_Notch").toInt(), 0);
}

// Save As and Rename keep the first 32 characters of a typed name, then take its blanks out;
// the status bar names the renamed rule.
TEST_F(RuleDetailTest, RenameCutsTheNameBeforeItTakesOutBlanksAndTheStatusBarFollows) {
  RuleWindow* w = windows().openCompleteRule("BC_FinPlate");
  ASSERT_NE(w, nullptr);
  whenModalShown("SaveAsDB", [](QWidget& d) {
    auto* box = child<QLineEdit>(d, "txtSaveAs");
    box->setFocus();
    // The first 32 of these 38 characters are "Fin plate renamed with a name to", which without
    // blanks gives the 26 characters expected. With the blanks taken out first, all 31 letters
    // would have fitted and "toolong" would have stayed.
    type(box, "Fin plate renamed with a name too long");
    // The name is cut and its blanks removed when editing finishes; no focus change follows the
    // sent keys, so the signal is emitted here.
    emit box->editingFinished();
    EXPECT_EQ(box->text(), "Finplaterenamedwithanameto");
    child<QAbstractButton>(d, "btnOK")->click();
    // A dialog that refused the name would keep its modal loop running and hang the test; it is
    // closed so that the checks below fail instead.
    if (d.isVisible()) qobject_cast<QDialog*>(&d)->reject();
  });
  run("mnuRenamingRule");
  EXPECT_EQ(w->ruleId(), "Finplaterenamedwithanameto");
  EXPECT_EQ(window_->statusPanel(1)->text(), msgText(126) + " Finplaterenamedwithanameto");
}

// The version and picture-key boxes show the numbers the save wrote, as the rule's next opening would.
TEST_F(RuleDetailTest, AfterASaveTheVersionAndKeyBoxesShowWhatWasStored) {
  RuleWindow* w = windows().openCompleteRule("BC_FinPlate");
  ASSERT_NE(w, nullptr);
  // Each row gives the text typed, the number stored and the text shown afterwards. Trailing
  // letters and blanks are ignored, an empty box counts as 0, and a negative key is stored as 0:
  // "-3" comes back as "0".
  const struct {
    const char* typed;
    double stored;
    const char* shown;
  } versions[] = {{"3x", 3, "3"}, {" 4.00 ", 4, "4"}, {"", 0, "0"}},
    keys[] = {{"5x", 5, "5"}, {"-3", 0, "0"}, {"", 0, "0"}};
  // Row i of both tables is saved together, so the two must keep the same number of rows.
  for (size_t i = 0; i < std::size(versions); ++i) {
    w->versionBox()->setText(versions[i].typed);
    w->bitmapKeyBox()->setText(keys[i].typed);
    save();
    EXPECT_EQ(stored("select Version from RulesNew where JointID = ?", "BC_FinPlate").toDouble(), versions[i].stored);
    EXPECT_EQ(stored("select BitmapKey from RulesNew where JointID = ?", "BC_FinPlate").toDouble(), keys[i].stored);
    EXPECT_EQ(w->versionBox()->text(), QString::fromLatin1(versions[i].shown)) << versions[i].typed;
    EXPECT_EQ(w->bitmapKeyBox()->text(), QString::fromLatin1(keys[i].shown)) << keys[i].typed;
    // Rewriting the boxes after the save must not mark the window as modified again.
    EXPECT_FALSE(w->isModified()) << versions[i].typed;
  }
}

// Save All saves windows behind the active one; the status bar goes on naming the active one.
TEST_F(RuleDetailTest, SaveAllLeavesTheActiveWindowsRuleInTheStatusBar) {
  RuleWindow* front = windows().openCompleteRule("BC_FinPlate");
  RuleWindow* behind = windows().openCompleteRule("BC_EndPlate");
  ASSERT_TRUE(front && behind);
  // Both windows need a change, or Save All would have nothing to save behind the active one.
  for (RuleWindow* w : {front, behind}) w->editor(0)->insert("i1 ");
  // The window opened last is the active one, so the first is brought back to the front. A rule
  // window sits inside its QMdiSubWindow, which is what the area activates.
  window_->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(front->parentWidget()));
  ASSERT_EQ(windows().active(), front);
  clickInNextModal("SaveAll", "btnOK");
  run("mnuSaveAllDB");
  EXPECT_FALSE(behind->isModified());
  EXPECT_EQ(window_->statusPanel(1)->text(), msgText(126) + " BC_FinPlate");
  // The category panel must stay with the active window as well, not just the rule's name.
  EXPECT_EQ(window_->statusPanel(2)->text(), msgText(127) + " BeamColumn");
}

// Save As of a rule never saved names it in NewRule, whose box keeps a typed name the same way.
TEST_F(RuleDetailTest, ANewRulesTypedNameIsCutBeforeItsBlanksAreTakenOut) {
  run("mnuCompletRule");
  windows().active()->editor(0)->insert("i1 ");
  whenModalShown("NewRule", [](QWidget& d) {
    auto* box = child<QLineEdit>(d, "txtNameR");
    box->setFocus();
    type(box, "Gusset saved as with a name too long");
    // All 36 characters stay in the box while typing goes on. Leaving it cuts them to "Gusset
    // saved as with a name too ", 32 with the last blank, and then takes the blanks out.
    EXPECT_EQ(box->text(), "Gusset saved as with a name too long");
    emit box->editingFinished();
    EXPECT_EQ(box->text(), "Gussetsavedaswithanametoo");
    child<QAbstractButton>(d, "btnOK")->click();
    // Ends the modal loop if the dialog is still open, so that a refused name shows as a failure
    // and not as a hang.
    if (d.isVisible()) qobject_cast<QDialog*>(&d)->reject();
  });
  run("mnuSaveAsDB");
  EXPECT_EQ(windows().active()->ruleId(), "Gussetsavedaswithanametoo");
}

// Unlike the rule name boxes, this one drops blanks and surplus characters as they are typed, so
// its text is right without editing being finished.
TEST_F(RuleDetailTest, TheNewCategoryDialogCutsNamesRefusesBlanksAndTellsAnExistingName) {
  whenModalShown("newCategorie", [this](QWidget& d) {
    EXPECT_EQ(d.windowTitle(), capText(93));
    bool notes = false;
    // The label has no name to look it up by here, so all labels are searched for the text.
    for (QLabel* label : d.findChildren<QLabel*>()) notes = notes || label->text() == capText(95);
    EXPECT_TRUE(notes);
    auto* name = child<QLineEdit>(d, "txtNCat");
    name->setFocus();
    // The blank is refused at its key press, and "Bra cing" reads "Bracing" at once.
    type(name, "Bra cing");
    EXPECT_EQ(name->text(), "Bracing");
    child<QAbstractButton>(d, "NCatOK")->click();  // an existing category: told, the dialog stays
    EXPECT_TRUE(d.isVisible());
    // Typing goes on behind "Bracing". The box holds 16 characters, so 9 more fit and
    // "Extraordinarily" ends as "Extraordi".
    type(name, "Extraordinarily");
    EXPECT_EQ(name->text(), "BracingExtraordi");
    child<QAbstractButton>(d, "NCatOK")->click();
    if (d.isVisible()) qobject_cast<QDialog*>(&d)->reject();
  });
  run("mnuCategorie");
  // One box for two presses of OK: the first, on the existing name, was told; the second added the
  // category silently.
  ASSERT_EQ(ui_->shown().size(), 1u);
  EXPECT_EQ(ui_->shown()[0].text, msgText(16));
  EXPECT_EQ(ui_->shown()[0].icon, platform::ui::Icon::Information);
  EXPECT_NE(context_.ruleBase.findCategory("BracingExtraordi"), -1);
}

// Save As, Rename and New Categorie refuse what an import refuses, in the import's words, and
// write nothing: invisible characters, compatibility letters and letters of another script
// that pass for a rule or a category of the rule base, which they name.
TEST_F(RuleDetailTest, NamesTypedInTheDialogsAreRefusedAsAnImportRefusesThem) {
  // What it takes to drive one name dialog: its menu command, object name, text box and OK button.
  struct Dialog {
    const char* command;
    const char* name;
    const char* box;
    const char* ok;
  };
  // Save As and Rename share one dialog and differ in the command alone.
  const Dialog saveAs{"mnuSaveAsDB", "SaveAsDB", "txtSaveAs", "btnOK"}, rename{"mnuRenamingRule", "SaveAsDB", "txtSaveAs", "btnOK"},
      newCategory{"mnuCategorie", "newCategorie", "txtNCat", "NCatOK"};
  // The expected messages write each unusual character as its U+ code, since the name itself would
  // look like an ordinary one: "BC_End", U+200B, "Plate" is displayed like BC_EndPlate. The cases
  // refer to the three dialogs above, which must outlive them.
  const struct {
    const Dialog& dialog;
    const char* typed;
    const char* told;
  } cases[] = {
      {saveAs, "BC_End\u200BPlate", "\"BC_EndU+200BPlate\": the id holds the invisible character U+200B"},
      {saveAs, "\U0001D5A1\U0001D5A2_EndPlate", "\"U+1D5A1U+1D5A2_EndPlate\": the id looks like \"BC_EndPlate\", a rule of the rule base"},
      {saveAs, "\uFF22\uFF23_FinPlate", "\"U+FF22U+FF23_FinPlate\": the id looks like \"BC_FinPlate\", a rule of the rule base"},
      {saveAs, "BC_\uFB01nPlate", "\"BC_U+FB01nPlate\": the id looks like \"BC_FinPlate\", a rule of the rule base"},
      {rename, "BB_\u200BDraft", "\"BB_U+200BDraft\": the id holds the invisible character U+200B"},
      {rename, "ZZ_\u202EAB", "\"ZZ_U+202EAB\": the id holds the invisible character U+202E"},
      {rename, "ZZ\U00016FE4", "\"ZZU+16FE4\": the id holds the invisible character U+16FE4"},
      {rename, "\u0392C_Haunch", "\"U+0392C_Haunch\": the id looks like \"BC_Haunch\", a rule of the rule base"},
      {rename, "B\u0421_Haunch", "\"BU+0421_Haunch\": the id looks like \"BC_Haunch\", a rule of the rule base"},
      {newCategory, "Brac\u200Bing", "\"BracU+200Bing\": the name holds the invisible character U+200B."},
      {newCategory, "\U0001D5A1eamBeam", "\"U+1D5A1eamBeam\": the name looks like the category \"BeamBeam\"."},
      {newCategory, "Br\u0430cing", "\"BrU+0430cing\": the name looks like the category \"Bracing\"."},
  };
  ASSERT_NE(windows().openCompleteRule("BB_Notched"), nullptr);
  // Joins the names of each of the three tables into one string, so a single comparison shows any
  // name added, removed or changed.
  const auto stored = [this] {
    platform::db::Connection db(context_.connections.get("MirelRules"));
    QStringList names;
    for (const char* sql : {"select group_concat(JointID) from RulesNew", "select group_concat(JointID) from Rules2nd",
                            "select group_concat(Subtypename) from RulesSubtypes"})
      names << db.scalar(QString::fromLatin1(sql)).toString();
    return names;
  };
  const QStringList before = stored();
  for (const auto& c : cases) {
    ui_->clear();
    // Noted inside the handler, because the dialog is gone by the time the command returns.
    bool stayed = false;
    whenModalShown(c.dialog.name, [&](QWidget& d) {
      // setText() puts the name in whole. Characters above U+FFFF, such as U+1D5A1, take two
      // QChars, which key presses sent one QChar at a time would split.
      child<QLineEdit>(d, c.dialog.box)->setText(QString::fromUtf8(c.typed));
      child<QAbstractButton>(d, c.dialog.ok)->click();
      stayed = d.isVisible();
      // A refusal leaves the dialog open for another try, so the test has to close it.
      if (stayed) qobject_cast<QDialog*>(&d)->reject();
    });
    run(c.dialog.command);
    EXPECT_TRUE(stayed) << c.typed;
    ASSERT_EQ(ui_->shown().size(), 1u) << c.typed;
    EXPECT_EQ(ui_->shown()[0].text, QString::fromUtf8(c.told));
    EXPECT_EQ(windows().active()->ruleId(), "BB_Notched");
  }
  EXPECT_EQ(stored(), before);
  // The refused category must be missing from the rule base in memory too, not just from the
  // tables.
  EXPECT_EQ(context_.ruleBase.findCategory(QString::fromUtf8("Brac\u200Bing")), -1);
}

// Another program's database moved into the place of MirelRules.mdb while Zelmo runs: Save and
// Rename say so in one box naming the file once, write nothing into it, and keep the window as it
// was.
TEST_F(RuleDetailTest, SaveAndRenameLeaveAStrangersDatabaseInThePlaceOfTheRulesAsTheyFoundIt) {
  // Both commands go through the same checks. The rename also answers its own dialog and closes it
  // if the refusal left it open.
  const struct {
    const char* what;
    std::function<void()> command;
  } cases[] = {
      {"save", [this] { save(); }},
      {"rename",
       [this] {
         whenModalShown("SaveAsDB", [](QWidget& d) {
           child<QLineEdit>(d, "txtSaveAs")->setText("Renamed");
           child<QAbstractButton>(d, "btnOK")->click();
           if (d.isVisible()) qobject_cast<QDialog*>(&d)->reject();
         });
         run("mnuRenamingRule");
       }},
  };
  const std::filesystem::path rules =
      platform::db::databasePathFromConnectionString(context_.connections.get("MirelRules")).toStdString();
  // A copy of the real rule database, from which it is put back after each case.
  const std::filesystem::path product = dataDir_ / "product.mdb";
  std::filesystem::copy_file(rules, product);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RuleWindow* w = windows().openCompleteRule("BC_FinPlate");
    ASSERT_NE(w, nullptr);
    w->editor(0)->insert("i1 ");
    ASSERT_TRUE(w->isModified());
    {
      // The other database stands in the file's place during this block. The window was opened and
      // edited before, so the command meets the change at the moment it writes.
      const testing_support::StrangerDatabase stranger(rules);
      ui_->clear();
      c.command();
      QStringList boxes;
      for (const auto& shown : ui_->shown())
        if (shown.kind == platform::ui::ScriptedUi::Kind::Message) boxes.append(shown.text);
      ASSERT_EQ(boxes.size(), 1) << boxes.join("\n--\n").toStdString();
      EXPECT_EQ(boxes[0].count("MirelRules.mdb"), 1) << boxes[0].toStdString();
      EXPECT_TRUE(boxes[0].contains(": it is not (or no longer) this program's database")) << boxes[0].toStdString();
      EXPECT_EQ(stranger.changes(), "");
      EXPECT_EQ(w->ruleId(), "BC_FinPlate");
      // The edit must still be marked as unsaved, or the user could close the window and lose it.
      EXPECT_TRUE(w->isModified());
    }
    // Puts the real database back once the stranger is gone, so that the next case and the end of
    // the test find the program's own file.
    std::filesystem::copy_file(product, rules, std::filesystem::copy_options::overwrite_existing);
  }
}

// Another program saves BC_EndPlate while its window is open here. Save asks before it
// overwrites that, in one question: No keeps the other's text and says so, Yes writes the
// window's. The window then keeps what it saved, and its next save asks nothing.
TEST_F(RuleDetailTest, ASaveOverAnotherProgramsChangeAsksFirst) {
  RuleWindow* w = windows().openCompleteRule("BC_EndPlate");
  ASSERT_NE(w, nullptr);
  w->editor(0)->insert("i1 ");
  // A separate connection plays the other program. It is a temporary and closes at the end of the
  // statement, so the save meets changed data and not a lock.
  platform::db::Connection(context_.connections.get("MirelRules"))
      .execute("UPDATE RulesNew SET Version = 20 WHERE JointID = 'BC_EndPlate'");
  const QString question =
      "Rule BC_EndPlate was changed in the rule database by another program since this window "
      "read it !\n" +
      msgText(23);
  // No has to come first: it leaves the difference in place, so the second save asks again. After
  // a Yes there would be nothing left to ask.
  for (const auto answer : {platform::ui::MessageResult::No, platform::ui::MessageResult::Yes}) {
    ui_->clear();
    ui_->answer(answer);
    save();
    ASSERT_FALSE(ui_->shown().empty());
    EXPECT_EQ(ui_->shown()[0].text, question);
    EXPECT_EQ(ui_->shown()[0].buttons, platform::ui::Buttons::YesNo);
    const bool yes = answer == platform::ui::MessageResult::Yes;
    // Yes shows the question alone; No adds a box that tells the rule was not saved.
    EXPECT_EQ(ui_->shown().size(), yes ? 1u : 2u);
    if (!yes) {
      EXPECT_EQ(ui_->shown()[1].text,
                "The rule database keeps rule BC_EndPlate as the other program left it.\nRule was not Save !");
    }
    // After No the other program's 20 remains; after Yes the number in the window's box has
    // replaced it.
    EXPECT_EQ(stored("SELECT Version FROM RulesNew WHERE JointID = ?", "BC_EndPlate").toInt(),
              yes ? w->versionBox()->text().toInt() : 20);
    EXPECT_EQ(w->isModified(), !yes);
  }
  // A further edit after the Yes shows that the window now takes its own save as the last known
  // state. The stored text then begins with both insertions, "i2 " ahead of "i1 ".
  w->editor(0)->insert("i2 ");
  ui_->clear();
  save();
  EXPECT_TRUE(ui_->shown().empty());
  EXPECT_TRUE(stored("SELECT P FROM RulesNew WHERE JointID = ?", "BC_EndPlate").toString().startsWith("i2 i1 "));
}

// A rename to a name another program saved a rule under meanwhile asks before it replaces that
// rule: No renames nothing and says so, Yes leaves one rule of that name, the renamed one.
TEST_F(RuleDetailTest, ARenameOntoARuleAnotherProgramSavedAsksFirst) {
  RuleWindow* w = windows().openCompleteRule("BC_FinPlate");
  ASSERT_NE(w, nullptr);
  // A rule has a row in RulesNew and one in Rules2nd, so the other program's rule is written to
  // both. The open program's rule base does not know of it, which is why the name passes the
  // dialog.
  platform::db::Connection(context_.connections.get("MirelRules"))
      .executeScript(
          "INSERT INTO RulesNew (JointID, Subtypename, JointName, P) VALUES ('BC_Theirs', 'BeamColumn', 'theirs', "
          "'i1');"
          "INSERT INTO Rules2nd VALUES ('BC_Theirs', 'THEIRS', 'BeamColumn');");
  // The description tells the two rules apart once they compete for one name.
  const QString finPlate = stored("SELECT JointName FROM RulesNew WHERE JointID = ?", "BC_FinPlate").toString();
  // No comes first, because it must leave both rules in place for the second round; Yes uses up
  // the old name.
  for (const auto answer : {platform::ui::MessageResult::No, platform::ui::MessageResult::Yes}) {
    ui_->clear();
    ui_->answer(answer);
    whenModalShown("SaveAsDB", [](QWidget& d) {
      child<QLineEdit>(d, "txtSaveAs")->setText("BC_Theirs");
      child<QAbstractButton>(d, "btnOK")->click();
    });
    run("mnuRenamingRule");
    ASSERT_FALSE(ui_->shown().empty());
    EXPECT_EQ(ui_->shown()[0].text,
              "Another program saved a rule BC_Theirs in the rule database meanwhile !\n"
              "You want replace it with rule BC_FinPlate ?");
    const bool yes = answer == platform::ui::MessageResult::Yes;
    // One row per table under either answer: after Yes the other program's rows must be replaced,
    // not joined by a second pair.
    EXPECT_EQ(stored("SELECT count(*) FROM RulesNew WHERE JointID = ?", "BC_Theirs").toInt(), 1);
    EXPECT_EQ(stored("SELECT count(*) FROM Rules2nd WHERE JointID = ?", "BC_Theirs").toInt(), 1);
    // The name alone does not tell whose rule it is; "theirs" means the other program's, the saved
    // description means the renamed one.
    EXPECT_EQ(stored("SELECT JointName FROM RulesNew WHERE JointID = ?", "BC_Theirs").toString(),
              yes ? finPlate : "theirs");
    // The old name goes with the rename and stays with the refusal, and the window's id follows
    // it.
    EXPECT_EQ(stored("SELECT count(*) FROM RulesNew WHERE JointID = ?", "BC_FinPlate").toInt(), yes ? 0 : 1);
    EXPECT_EQ(w->ruleId(), yes ? "BC_Theirs" : "BC_FinPlate");
    if (!yes) {
      EXPECT_EQ(
          ui_->shown().back().text,
          "The rule database keeps rule BC_Theirs as the other program left it.\nRule BC_FinPlate was not renamed !");
    }
  }
}

}  // namespace
}  // namespace zelmo::shell

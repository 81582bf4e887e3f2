// Every dialog of saving, describing and exchanging rules leaves its last place in the
// settings store: each is opened through its command, moved, closed, and its two keys read.
#include "tests/support/modal_answer.h"
#include "tests/zelmo/windows/main_window_fixture.h"

#include "platform/settings/settings.h"
#include "tests/support/temp_dir.h"

#include <QAction>
#include <QDialog>
#include <QPlainTextEdit>

#include <functional>

namespace zelmo::shell {
namespace {

using testing_support::whenModalShown;

// Adds to the started main window the two steps the cases share. A command's trigger() returns
// after its modal dialog has closed, so a handler for that dialog must be registered before the
// command runs.
class DialogPositionTest : public RuleWindowsTest {
 protected:
  void run(const char* command) { window_->menuCommand(QString::fromLatin1(command))->trigger(); }
  // Typing into part P makes the window modified, which gives Save All something to ask about. The
  // ASSERT leaves this helper alone, not the test that called it.
  void openEdited(const QString& id) {
    editor::RuleWindow* w = windows().openCompleteRule(id);
    ASSERT_NE(w, nullptr);
    w->editor(rulebase::P)->insert("i1 ");
  }
};

// A free function, so that the close steps can call it without capturing the fixture. A missing
// button is reported by name and not clicked.
void clickButton(QDialog& dialog, const char* name) {
  auto* button = dialog.findChild<QAbstractButton*>(QString::fromLatin1(name));
  ASSERT_NE(button, nullptr) << name;
  button->click();
}

// The cases share one started program and run in order: later ones act on the rule windows that
// earlier ones left open, and Import reads the file that Export wrote. Moving a case can therefore
// break those after it.
TEST_F(DialogPositionTest, EachDialogWritesWhereItWasWhenItClosed) {
  testing_support::TempDir dir;
  const QString exchangeFile = QString::fromStdString((dir / "rules.rul").string());
  struct Case {
    const char* key;     // the prefix of its two keys in "Posicion"
    const char* dialog;  // the dialog's object name
    std::function<void()> open;
    std::function<void(QDialog&)> close;
  };
  const Case cases[] = {
      {"NewRule", "NewRule",
       [&] {
         run("mnuCompletRule");
         windows().active()->editor(rulebase::P)->insert("i1 ");
         run("mnuSaveDB");
       },
       [](QDialog& d) { clickButton(d, "btnCancel"); }},
      {"SaveAs", "SaveAsDB",
       [&] {
         ASSERT_NE(windows().openCompleteRule("BC_EndPlate"), nullptr);
         run("mnuSaveAsDB");
       },
       [](QDialog& d) { clickButton(d, "btnCancel"); }},
      {"SaveAll", "SaveAll",
       [&] {
         openEdited("BC_EndPlate");
         run("mnuSaveAllDB");
       },
       [](QDialog& d) { clickButton(d, "btnNo"); }},
      {"DescriptRule", "DescriptRule", [&] { run("mnuInfo"); }, [](QDialog& d) { clickButton(d, "btnCancel"); }},
      {"Author", "AuthorSet", [&] { run("tlbCompare_Author"); }, [](QDialog& d) { clickButton(d, "cmdCancel"); }},
      {"Delete", "SaveDeleteYesNoCancel", [&] { run("mnuDeletingRule"); }, [](QDialog& d) { clickButton(d, "btnNo"); }},
      {"ExportSelect", "frmExportSelectRule", [&] { run("mnuExportAll"); }, [](QDialog& d) { d.reject(); }},
      {"Export", "SavListTXT",
       [&] {
         // The file name is queued first, because the prompt for it comes up inside the command.
         ui_->answerText(exchangeFile);
         run("mnuSaveTXT");
       },
       [](QDialog& d) { d.accept(); }},
      {"Import", "OpenListTXT",
       [&] {
         ui_->answerText(exchangeFile);
         run("mnuOpen");
       },
       [](QDialog& d) { d.reject(); }},
  };
  platform::settings::SettingsStore store(platform::registry::Registry::fromEnvironment());
  int shift = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Each case gets a place of its own, so a dialog that wrote under another's keys would not
    // pass: the first is moved to (40, 30), the second to (50, 50), the third to (60, 70).
    const QPoint place(40 + 10 * shift, 30 + 20 * shift);
    ++shift;
    bool shown = false;
    whenModalShown(c.dialog, [&](QWidget& dialog) {
      shown = true;
      dialog.move(place);
      c.close(static_cast<QDialog&>(dialog));
    });
    c.open();
    ASSERT_TRUE(shown);
    // The store holds pixels times 15 as text: the first case's (40, 30) is expected as "600" and
    // "450".
    EXPECT_EQ(store.getSetting("Zelmo", "Posicion", QString::fromLatin1(c.key) + "Left"),
              QString::number(place.x() * 15));
    EXPECT_EQ(store.getSetting("Zelmo", "Posicion", QString::fromLatin1(c.key) + "Top"),
              QString::number(place.y() * 15));
  }
}

}  // namespace
}  // namespace zelmo::shell

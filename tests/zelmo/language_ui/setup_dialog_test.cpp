// The Setup dialog driven through its widgets: boxes, colour and font pickers, OK and Cancel.
#include "zelmo/language_ui/setup_dialog.h"

#include "platform/settings/settings.h"
#include "tests/support/qt_printers.h"
#include "tests/support/temp_dir.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace zelmo::language_ui {
namespace {

using language::SetupSettings;

// Drives the Setup dialog with its outside services replaced by lambdas that answer at once, so no
// picker opens and nothing waits for a user. The dialog works on the fixture's record and store,
// which must outlive it. Changes made in the widgets reach both only through OK, and the tests
// read them back there. The reformat counter shows whether OK asked for the open rules to be laid
// out again.
class SetupDialogTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  platform::settings::SettingsStore store{platform::registry::Registry(dir.path())};
  SetupSettings record;
  int reformats = 0;
  QStringList colourTitles;
  // An empty value plays a cancelled picker. It is read at the click, through the captured
  // fixture, not when the dialog is opened.
  std::optional<QColor> nextColour = QColor(1, 2, 3);

  std::unique_ptr<SetupDialog> open() {
    SetupDialogServices services;
    services.caption = [](int n) { return QStringLiteral("C%1").arg(n); };
    // Message 129 gets a real text because the dialog joins it with a colour's name, as in
    // "Setting color of Integer"; the others show their number, such as "M132".
    services.message = [](int n) { return n == 129 ? QStringLiteral("Setting color of") : QStringLiteral("M%1").arg(n); };
    services.pickColour = [this](const QColor&, const QString& title) {
      colourTitles.append(title);
      return nextColour;
    };
    services.pickFont = [](const QFont&) { return std::optional<QFont>(QFont("DejaVu Sans", 13)); };
    services.reformatOpenRules = [this] { ++reformats; };
    return std::make_unique<SetupDialog>(record, store, services);
  }
  // A wrong object name or widget type is reported by name here, before the caller uses the
  // pointer.
  template <typename W>
  static W* child(QWidget& dialog, const char* name) {
    W* w = dialog.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
};

TEST_F(SetupDialogTest, MarginBoxKeepsTheWholeNumberAtItsStart) {
  auto dialog = open();
  auto* margin = child<QLineEdit>(*dialog, "txtMargin");
  EXPECT_EQ(margin->text(), QStringLiteral("2"));
  // Reading stops at the first character that does not belong to a whole number, so both "3.7" and
  // "3,7" give 3, and "x", with no digits at all, gives 0.
  for (const auto& [typed, shown] : {std::pair{"3.7", "3"}, {"x", "0"}, {"3,7", "3"}}) {
    margin->setText(typed);
    // setText does not raise this signal, which comes from Return or loss of focus, so the test
    // sends it by hand.
    emit margin->editingFinished();
    EXPECT_EQ(margin->text(), QString::fromLatin1(shown));
  }
}

TEST_F(SetupDialogTest, OkStoresEverythingAndReformatsWhenTheLookChanged) {
  auto dialog = open();
  child<QPushButton>(*dialog, "colour142")->click();  // integer colour
  EXPECT_EQ(colourTitles, QStringList{"Setting color of Integer"});
  EXPECT_EQ(child<QLabel>(*dialog, "sample_i1")->palette().color(QPalette::WindowText), QColor(1, 2, 3));
  child<QPushButton>(*dialog, "btnFont")->click();
  EXPECT_EQ(child<QLineEdit>(*dialog, "txtFont")->text(), QStringLiteral("DejaVu Sans"));
  child<QCheckBox>(*dialog, "chkBold")->click();
  child<QPushButton>(*dialog, "btnOK")->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // Colour, font and bold all changed, yet OK asks for one reformat, not one for each change.
  EXPECT_EQ(reformats, 1);
  // Colours are packed with red in the lowest byte: QColor(1, 2, 3) becomes 3 * 65536 + 2 * 256 +
  // 1 = 197121, and the store holds that number as decimal text.
  EXPECT_EQ(record.integerColour, 0x030201u);
  EXPECT_TRUE(record.badBold);
  EXPECT_EQ(store.getSetting("Zelmo", "Color", "Integer"), QString::number(0x030201));
  EXPECT_EQ(store.getSetting("Zelmo", "Format", "FontName"), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(store.getSetting("Zelmo", "Format", "FontSize"), QStringLiteral("13"));
}

TEST_F(SetupDialogTest, DesignerColoursAndSwitchesDoNotReformat) {
  auto dialog = open();
  child<QPushButton>(*dialog, "colour150")->click();
  child<QCheckBox>(*dialog, "chkUndoActive")->click();
  child<QPushButton>(*dialog, "btnOK")->click();
  EXPECT_EQ(reformats, 0);
  EXPECT_EQ(record.designerWrongBack, 0x030201u);
  EXPECT_EQ(record.undoActive, 0);
  // This picker's title is message 132 alone, without the "Setting color of" prefix.
  EXPECT_EQ(colourTitles, QStringList{"M132"});
}

TEST_F(SetupDialogTest, CancelChangesNeitherTheRecordNorTheStore) {
  auto dialog = open();
  auto* margin = child<QLineEdit>(*dialog, "txtMargin");
  margin->setText("7");
  emit margin->editingFinished();
  child<QCheckBox>(*dialog, "chkItalic")->click();
  child<QPushButton>(*dialog, "colour141")->click();
  child<QPushButton>(*dialog, "btnCancel")->click();
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(record.margin, 2);
  EXPECT_FALSE(record.badItalic);
  EXPECT_EQ(record.functionColour, 255u);
  // An entry that was not written reads back as empty text, so this shows that Cancel stored no
  // margin, not even the default 2.
  EXPECT_TRUE(store.getSetting("Zelmo", "Format", "Margin").isEmpty());
  EXPECT_EQ(reformats, 0);
}

TEST_F(SetupDialogTest, ACancelledColourPickerLeavesTheSample) {
  nextColour.reset();
  auto dialog = open();
  child<QPushButton>(*dialog, "colour147")->click();
  EXPECT_EQ(child<QLabel>(*dialog, "sample_rThis_is_wrong")->palette().color(QPalette::WindowText), QColor(Qt::black));
  // OK after the cancelled picker writes back the colour the sample still shows: black, packed as
  // 0.
  child<QPushButton>(*dialog, "btnOK")->click();
  EXPECT_EQ(record.commentColour, 0u);
}

}  // namespace
}  // namespace zelmo::language_ui

// Cut, Copy and Paste on the kinds of text control a rule window holds.
#include "zelmo/language_ui/clipboard_commands.h"

#include "tests/support/qt_printers.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace zelmo::language_ui {
namespace {

// Checks copyText, cutText and pasteText on a line edit, a text edit, a plain widget and a null
// pointer. The returned flag tells whether the call acted, and the expectations then compare the
// control's text with the clipboard's. The clipboard belongs to the whole application and outlives
// a test, so the tests that read it first put their own text there.
QClipboard& clipboard() { return *QApplication::clipboard(); }

TEST(ClipboardCommands, WithoutASelectionNothingChanges) {
  QLineEdit edit("i1 fA");
  clipboard().setText("kept");
  EXPECT_FALSE(copyText(&edit));
  EXPECT_FALSE(cutText(&edit));
  EXPECT_EQ(clipboard().text(), QStringLiteral("kept"));
  EXPECT_EQ(edit.text(), QStringLiteral("i1 fA"));
}

TEST(ClipboardCommands, CutThenPasteInALineEdit) {
  QLineEdit edit("i1 fA i2");
  // The arguments are start and length: 3 and 2 take "fA" out of "i1 fA i2", which leaves both
  // blanks standing.
  edit.setSelection(3, 2);
  EXPECT_TRUE(cutText(&edit));
  EXPECT_EQ(edit.text(), QStringLiteral("i1  i2"));
  EXPECT_EQ(clipboard().text(), QStringLiteral("fA"));
  edit.setCursorPosition(0);
  EXPECT_TRUE(pasteText(&edit));
  EXPECT_EQ(edit.text(), QStringLiteral("fAi1  i2"));
  EXPECT_EQ(edit.selectedText(), QStringLiteral("fA"));  // the pasted stretch is selected
  EXPECT_EQ(clipboard().text(), QStringLiteral("fA"));
}

TEST(ClipboardCommands, CopyAndPasteOverASelectionInATextEdit) {
  QPlainTextEdit edit("i1 fA\ni2 fB");
  QTextCursor cursor = edit.textCursor();
  cursor.setPosition(0);
  cursor.setPosition(5, QTextCursor::KeepAnchor);
  edit.setTextCursor(cursor);
  EXPECT_TRUE(copyText(&edit));
  EXPECT_EQ(clipboard().text(), QStringLiteral("i1 fA"));
  // Without KeepAnchor this drops the old selection. Position 6 lies just past the line break, so
  // 6 to 11 is the second row; the edit follows only after setTextCursor, as the cursor is a copy.
  cursor.setPosition(6);
  cursor.setPosition(11, QTextCursor::KeepAnchor);
  edit.setTextCursor(cursor);
  EXPECT_TRUE(pasteText(&edit));
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("i1 fA\ni1 fA"));
  EXPECT_EQ(edit.textCursor().selectedText(), QStringLiteral("i1 fA"));
}

TEST(ClipboardCommands, AWidgetWithoutTextIsLeftAlone) {
  QWidget other;
  EXPECT_FALSE(pasteText(&other));
  EXPECT_FALSE(copyText(nullptr));
}

}  // namespace
}  // namespace zelmo::language_ui

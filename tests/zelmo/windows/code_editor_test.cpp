// The rule text editor's adapter: CR LF positions over a UTF-8 document, colouring by spans,
// bad-token indicators, break marks and the rule window's key order.
#include "zelmo/editor/code_editor.h"
#include "zelmo/editor/part_layout.h"
#include "zelmo/editor/rule_window.h"

#include "zelmo/language/colouring.h"
#include "zelmo/language/setup_settings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace zelmo::editor {
namespace {

using language::ColourSpan;
using language::TokenKind;

TEST(CodeEditor, PositionsCountALineBreakAsTwoAndSurviveWideCharacters) {
  CodeEditor editor;
  editor.setRuleText("ab\ncd\rЖx");
  EXPECT_EQ(editor.ruleText(), QStringLiteral("ab\r\ncd\r\nЖx"));
  editor.selectRange(4, 1);
  EXPECT_EQ(editor.selectedText(), QStringLiteral("c"));
  editor.selectRange(8, 2);
  EXPECT_EQ(editor.selectedText(), QStringLiteral("Жx"));
  EXPECT_EQ(editor.selectionRange().start, 8);
  EXPECT_EQ(editor.selectionRange().length, 2);
  editor.replaceRange(8, 1, "Ёё");
  EXPECT_EQ(editor.ruleText(), QStringLiteral("ab\r\ncd\r\nЁёx"));
  editor.setCaretPosition(10);
  EXPECT_EQ(editor.caretPosition(), 10);
}

TEST(CodeEditor, ANewLineStartsAtTheIndentationOfTheLineBefore) {
  CodeEditor editor;
  editor.setRuleText("  fCT_IF\r\n      i2");
  editor.setCaretPosition(editor.ruleText().size());
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(&editor, &enter);
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_I, Qt::NoModifier, "i");
  QApplication::sendEvent(&editor, &typed);
  EXPECT_EQ(editor.ruleText(), QStringLiteral("  fCT_IF\r\n      i2\r\n      i"));
}

TEST(CodeEditor, PaintsTheSpansAndMarksBadTokensAndBreakLines) {
  CodeEditor editor;
  editor.setRuleText("Ж i1 fSin\r\nrBreak qq");
  editor.setColouring([](QStringView text) {
    std::vector<ColourSpan> spans{{2, 2, TokenKind::Integer}, {5, 4, TokenKind::Function}};
    spans.push_back({text.indexOf(u"qq"), 2, TokenKind::Plain, true});
    return spans;
  });
  EXPECT_EQ(editor.kindAt(3), int(TokenKind::Integer));
  EXPECT_EQ(editor.kindAt(6), int(TokenKind::Function));
  EXPECT_EQ(editor.kindAt(1), int(TokenKind::Plain));
  EXPECT_TRUE(editor.badAt(18));
  EXPECT_FALSE(editor.badAt(6));
  EXPECT_EQ(editor.breakMarkLines(), QList<int>{1});
}

// A bad token keeps its kind's colour under the bad style; the control tokens take the
// function colour.
TEST(CodeEditor, BadTokensKeepTheirKindsColourAndControlTokensTheFunctionColour) {
  language::SetupSettings settings;
  settings.integerColour = 0x0000C0;  // stored as Windows does: red in the low byte
  settings.functionColour = 0x00A000;
  settings.badBold = true;
  CodeEditor editor;
  editor.applyPreferences(settings);
  editor.setRuleText("i1 i2 fCT_IF fA");
  editor.setColouring([](QStringView) {
    return std::vector<ColourSpan>{{0, 2, TokenKind::Integer}, {3, 2, TokenKind::Integer, true},
                                   {6, 6, TokenKind::Control}, {13, 2, TokenKind::Function, true}};
  });
  EXPECT_EQ(editor.colourAt(0), QColor(0xC0, 0, 0));
  EXPECT_EQ(editor.colourAt(3), QColor(0xC0, 0, 0));
  EXPECT_EQ(editor.kindAt(3), int(TokenKind::Integer));
  EXPECT_TRUE(editor.badAt(3));
  EXPECT_TRUE(editor.boldAt(3));
  EXPECT_FALSE(editor.boldAt(0));
  EXPECT_EQ(editor.colourAt(6), QColor(0, 0xA0, 0));
  EXPECT_EQ(editor.colourAt(13), QColor(0, 0xA0, 0));
}

TEST(RuleWindowKeys, HelpBreakCommentAndClipboardKeysGoToTheServicesInOrder) {
  QStringList calls;
  RuleWindowServices services;
  services.saveUndoSnapshot = [&](RuleWindow&, int part) { calls << QStringLiteral("undo%1").arg(part); };
  services.functionHelp = [&](const QString& name) { calls << "help " + name; };
  services.breakMarks = [&](RuleWindow&, int, KeyMode m) { calls << QStringLiteral("break%1").arg(int(m)); };
  services.comments = [&](RuleWindow&, int, KeyMode m) { calls << QStringLiteral("comment%1").arg(int(m)); };
  services.clipboard = [&](RuleWindow&, ClipboardAction a) { calls << QStringLiteral("clip%1").arg(int(a)); };
  services.undoActive = [] { return true; };
  RuleWindow window(WindowKind::Complete, 1, services);
  window.setCurrentPart(2);
  CodeEditor* editor = window.editor(2);
  window.writePart(2, "i1 fSin d2.");
  editor->setCaretPosition(5);
  auto press = [&](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(editor, &e);
  };
  window.setUndoPending(2);
  press(Qt::Key_F1);
  press(Qt::Key_F9, Qt::ShiftModifier);
  press(Qt::Key_F7);
  press(Qt::Key_F7, Qt::ControlModifier);  // another modifier: nothing
  press(Qt::Key_Insert, Qt::ShiftModifier);
  press(Qt::Key_X, Qt::ControlModifier);
  press(Qt::Key_Z, Qt::ControlModifier);  // swallowed
  EXPECT_EQ(editor->ruleText(), QStringLiteral("i1 fSin d2."));
  press(Qt::Key_Delete);  // deletes, and the next key snapshots the text it left first
  press(Qt::Key_End);
  EXPECT_EQ(calls, (QStringList{"undo2", "help Sin", "break1", "comment0", "clip2", "clip1", "undo2"}));
  EXPECT_EQ(editor->ruleText(), QStringLiteral("i1 fSn d2."));
  EXPECT_TRUE(window.partModified(2));
}

TEST(RuleWindowMarks, TextAndBoxesMarkTheWindowAndWritingByCodeDoesNot) {
  RuleWindowServices services;
  RuleWindow window(WindowKind::Complete, 3, services);
  window.showUntitled();
  EXPECT_EQ(window.caption(), QStringLiteral("C. Rule : UntitledC3"));
  EXPECT_TRUE(window.neverNamed());
  window.writePart(4, "i1");
  EXPECT_FALSE(window.isModified());
  window.versionBox()->setText("2");
  EXPECT_TRUE(window.isModified());
  EXPECT_FALSE(window.partsModified());  // Save All lists only changed parts
  window.markSaved();
  window.editor(4)->insert("x");
  EXPECT_TRUE(window.partModified(4));
  window.showRule("UntitledC9", "Beams");  // a rule may carry that name and is still named
  EXPECT_FALSE(window.neverNamed());
}

// The plain layout of a stored part: a quoted string with a blank inside gains no blank, neither
// before the next token of its row nor at the end of its line.
TEST(RowLayout, QuotedStringsGainNoBlank) {
  EXPECT_EQ(rowLayout(QStringLiteral("i1 s\"two words\" i0"), "Q", 2), QStringLiteral("  i1\r\n  s\"two words\"\r\n  i0"));
  EXPECT_EQ(rowLayout(QStringLiteral("s\"a b\" fMRVSUB1 i1"), "P", 0), QStringLiteral("s\"a b\" fMRVSUB1\r\ni1"));
}

}  // namespace
}  // namespace zelmo::editor

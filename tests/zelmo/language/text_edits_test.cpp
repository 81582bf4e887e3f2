// Break marks, comments and paste as tables: text, caret and selection -> text.
#include "zelmo/language/text_edits.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

namespace zelmo::language::editing {
namespace {

enum class Edit { BreakIn, BreakOut, CommentIn, CommentOut };

struct EditCase {
  const char* name;
  Edit edit;
  const char16_t* text;
  // A length of 0 means a bare caret at start. BreakIn uses the start alone, and BreakOut works on
  // the whole text and uses neither.
  qsizetype start, length;
  const char16_t* result;
};

class EditTable : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditTable, GivesTheText) {
  const EditCase& c = GetParam();
  QString text = QString::fromUtf16(c.text);
  std::vector<TextChange> changes;
  switch (c.edit) {
    case Edit::BreakIn: changes = breakIn(text, c.start); break;
    case Edit::BreakOut: changes = breakOut(text); break;
    case Edit::CommentIn: changes = commentIn(text, c.start, c.length); break;
    case Edit::CommentOut: changes = commentOut(text, c.start, c.length); break;
  }
  // The edit functions return a list of changes, and the text becomes the new one only when the
  // list is applied here.
  applyChanges(text, changes);
  EXPECT_EQ(text, QString::fromUtf16(c.result));
}

// A caret inside a word or right after its last character belongs to that word, but between two
// blanks it belongs to none and nothing is inserted. A selection that ends where fBar begins
// leaves fBar alone, while a bare caret at that place takes it. CommentIn skips rOld, which
// already has its r, yet CommentOut strips it to Old, so the two do not undo each other. BreakOut
// matches whole words in exact case and leaves the blanks around them.
INSTANTIATE_TEST_SUITE_P(
    Edits, EditTable,
    ::testing::Values(
        EditCase{"BreakInBeforeTheWord", Edit::BreakIn, u"i1 fBar", 5, 0, u"i1 rBreak fBar"},
        EditCase{"BreakInJustAfterTheWord", Edit::BreakIn, u"i1 fBar", 7, 0, u"i1 rBreak fBar"},
        EditCase{"BreakInBetweenBlanks", Edit::BreakIn, u"i1  fBar", 3, 0, u"i1  fBar"},
        EditCase{"BreakInEmptyPart", Edit::BreakIn, u"", 0, 0, u""},
        EditCase{"BreakOutEveryMark", Edit::BreakOut, u"rBreak i1\r\nrBreak2 RBREAK rBreak", 0, 0,
                 u" i1\r\nrBreak2 RBREAK "},
        EditCase{"CommentInSelection", Edit::CommentIn, u"sFoo fBar rOld", 0, 14, u"rsFoo rfBar rOld"},
        EditCase{"CommentOutSelection", Edit::CommentOut, u"rsFoo rfBar rOld", 0, 16, u"sFoo fBar Old"},
        EditCase{"CommentInCaretBeforeWord", Edit::CommentIn, u"i1 fBar", 3, 0, u"i1 rfBar"},
        EditCase{"CommentInSelectionEndsBeforeWord", Edit::CommentIn, u"i1 fBar", 0, 3, u"ri1 fBar"},
        EditCase{"CommentOutOnlyLowerR", Edit::CommentOut, u"RX rY", 0, 5, u"RX Y"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(Clipboard, PasteSelectsWhatWasPasted) {
  // The selection covers fX at 3 and 4; afterwards it covers the four pasted characters from the
  // same start.
  const Pasted p = paste({3, 2}, QStringLiteral("fNew"));
  QString text = QStringLiteral("i1 fX i2");
  applyChanges(text, {p.change});
  EXPECT_EQ(text, QStringLiteral("i1 fNew i2"));
  EXPECT_EQ(p.selection.start, 3);
  EXPECT_EQ(p.selection.length, 4);
  // With nothing selected there is nothing to take.
  EXPECT_FALSE(clipboardTakes({3, 0}));
  EXPECT_TRUE(clipboardTakes({3, 1}));
}

}  // namespace
}  // namespace zelmo::language::editing

// Formatting as tables: text -> laid-out rows and indents, caret kept; the word helpers.
#include "zelmo/language/formatting.h"

#include "zelmo/language/token_checks.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

namespace zelmo::language::formating {
namespace {

using namespace Qt::StringLiterals;

// Input and expected output of one formatPart() call. The part name picks the rules by which
// tokens are split into rows.
struct LayoutCase {
  const char* name;
  const char* part;
  const char16_t* text;
  // The margin is the number of blanks before a row outside any fCT_IF, and step is what each open
  // fCT_IF adds for the rows inside it.
  int margin, step;
  const char16_t* laidOut;  // lines joined by "|"
};

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

// Line ends are turned into "|" to keep the expected text on one line, so no input may contain
// that character itself.
TEST_P(LayoutTable, GivesTheLinesAndIndents) {
  const LayoutCase& c = GetParam();
  const Layout layout = formatPart(QString::fromUtf16(c.text), QString::fromLatin1(c.part), c.margin, c.step, 0);
  EXPECT_EQ(QString(layout.text).replace(QStringLiteral("\r\n"), QStringLiteral("|")), QString::fromUtf16(c.laidOut));
}

// With margin 2 and step 4, fCT_IF stands at 2, its body at 6 and fCT_ELSE half a step in, at 4.
// With step 3 the half is rounded to the even number: 1.5 gives 2, and 4.5 one level deeper gives
// 4. Surplus fCT_ENDIF tokens take the indent below zero, which writes no blanks, and the rows
// after them lose the margin as well.
INSTANTIATE_TEST_SUITE_P(
    Parts, LayoutTable,
    ::testing::Values(
        LayoutCase{"BlanksOnlyGiveTheMargin", "P", u"   ", 2, 4, u"  "},
        LayoutCase{"IfElseEndif", "P", u"fCT_IF i1 fA fCT_ELSE i2 fB fCT_ENDIF i3 fC", 2, 4,
                   u"  fCT_IF|      i1 fA|    fCT_ELSE|      i2 fB|  fCT_ENDIF|  i3 fC"},
        LayoutCase{"ElseHalfStepRoundsToEven", "P", u"fCT_IF fCT_ELSE fCT_IF fCT_ELSE fCT_ENDIF fCT_ENDIF", 0, 3,
                   u"fCT_IF|  fCT_ELSE|   fCT_IF|    fCT_ELSE|   fCT_ENDIF|fCT_ENDIF"},
        LayoutCase{"MoreEndifsThanIfsWriteNoBlanks", "P", u"fCT_ENDIF fCT_ENDIF i1 fA", 2, 4, u"fCT_ENDIF|fCT_ENDIF|i1 fA"},
        LayoutCase{"LineBreaksReflowed", "Q", u"p1005\r\n\r\ni1 c203\nfAIDOUBLE", 2, 4, u"  p1005|  i1 c203 fAIDOUBLE"},
        LayoutCase{"QuotedStringKeepsItsBlanksAndAddsNone", "P", u"s\"a  b\" fX", 1, 4, u" s\"a  b\" fX"},
        LayoutCase{"QuotedStringEndsItsRowWithoutABlank", "Q", u"i1 s\"two words\" i0", 2, 4, u"  i1|  s\"two words\"|  i0"},
        LayoutCase{"UnterminatedStringEndsTheText", "P", u"i1 s\"a b", 0, 4, u"i1 s\"a b"},
        LayoutCase{"DIsOneRow", "D", u"i1\r\ni2   i3", 2, 4, u"  i1 i2 i3"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// Laying a part out again gives the same text: a quoted string with a blank inside gains none.
TEST(FormatPart, IsStableForQuotedStrings) {
  // These parts split rows by different rules, so the quoted strings land at the start, in the
  // middle and at the end of rows.
  for (const char* part : {"P", "Q", "A"}) {
    const QString once = formatPart(u"i1 s\"two words\" i0 s\"a b\" fX sNone"_s, part, 2, 4, 0).text;
    EXPECT_EQ(formatPart(once, part, 2, 4, 0).text, once) << part;
    for (const QString& line : once.split(u"\r\n"_s)) EXPECT_FALSE(line.endsWith(u' ')) << part << ": " << line.toStdString();
  }
}

// The blanks and line breaks around the words change, so the caret cannot keep its number. It is
// kept relative to its word: nine characters after the start of fAIDOUBLE, both before and after.
TEST(FormatPart, TheCaretStaysAfterTheSameWord) {
  const QString text = QStringLiteral("i1   c203\r\n fAIDOUBLE   i2 fB");
  const qsizetype caret = text.indexOf(u"fAIDOUBLE") + 9;  // after the third word
  const Layout layout = formatPart(text, "P", 2, 4, caret);
  EXPECT_EQ(layout.text, QStringLiteral("  i1 c203 fAIDOUBLE\r\n  i2 fB"));
  EXPECT_EQ(layout.caret, layout.text.indexOf(u"fAIDOUBLE") + 9);
  // A caret before the first word stays at 0, even though the margin now puts two blanks in front
  // of that word.
  EXPECT_EQ(formatPart(text, "P", 2, 4, 0).caret, 0);
}

// The list holds the name without its f. A listed name takes the list's spelling, while fUnlisted
// keeps the one it was typed in.
TEST(FormatPart, RespellsListedFunctionsWhereTheyAreValid) {
  CheckLists lists({"AIDOUBLE"}, {}, {});
  PromptCatalogue prompts([](PromptClass) { return QSet<int>{}; }, nullptr);
  TokenChecker checker(lists, prompts);
  EXPECT_EQ(formatPart("i1 faidouble fUnlisted", "P", 0, 4, 0, &checker).text, QStringLiteral("i1 fAIDOUBLE|fUnlisted").replace("|", "\r\n"));
  EXPECT_EQ(formatPart("i1 faidouble", "D", 0, 4, 0, &checker, u"\n").text, QStringLiteral("i1 fAIDOUBLE"));
}

// The ends of spans are exclusive: "ab" is {2, 4}, and carets 2 to 4 touch it. The gap before "cd"
// starts at 4, where "ab" ends.
TEST(WordAtCaret, InsideBesideAndBetween) {
  const QString text = QStringLiteral("  ab  cd");
  EXPECT_EQ(wordAtCaret(text, 3)->word, (WordSpan{2, 4}));   // inside
  EXPECT_EQ(wordAtCaret(text, 2)->word, (WordSpan{2, 4}));   // just before
  EXPECT_EQ(wordAtCaret(text, 4)->word, (WordSpan{2, 4}));   // just after
  EXPECT_EQ(wordAtCaret(text, 6)->gapStart, 4);
  EXPECT_FALSE(wordAtCaret(text, 5));  // between two blanks
  EXPECT_FALSE(wordAtCaret(text, 9));  // past the end
  // Counts the words that begin before the caret: at 3 "ab" has begun, at 2 it has not.
  EXPECT_EQ(wordIndexAt(text, 3), 1);
  EXPECT_EQ(wordIndexAt(text, 2), 0);
}

// The arguments are start and length. 2 and 4 cover characters 2 to 5, which just reaches the f of
// fBar, while 0 and 5 end on the blank at 4 and take sFoo alone.
TEST(SelectedWordSpans, TouchedBySelectedCharactersOnly) {
  const QString text = QStringLiteral("sFoo fBar rOld");
  EXPECT_EQ(selectedWordSpans(text, 0, 14).size(), 3u);
  EXPECT_EQ(selectedWordSpans(text, 2, 4), (std::vector<WordSpan>{{0, 4}, {5, 9}}));
  // A selection that ends just before a word does not take it.
  EXPECT_EQ(selectedWordSpans(text, 0, 5), (std::vector<WordSpan>{{0, 4}}));
  // No selection: the word the caret touches, also straight before it.
  EXPECT_EQ(selectedWordSpans(text, 5, 0), (std::vector<WordSpan>{{5, 9}}));
  EXPECT_EQ(wordSpans(u"  a b").front(), (WordSpan{2, 3}));
}

}  // namespace
}  // namespace zelmo::language::formating

// Colouring as a table: text -> the kind of every token span.
#include "zelmo/language/colouring.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

namespace zelmo::language {
namespace {

// Spans written as "token:kind" separated by blanks, a bad token's kind followed by "!".
QString show(QStringView text) {
  // The array is indexed by the number of a span's kind, so its order must match the order of the
  // kinds' enumerators: 1 gives Prompt, 5 Class, 7 Function. A kind added in the middle needs its
  // name added at the same place, or the later ones print wrongly.
  static const char* names[] = {"Plain", "Prompt", "Integer", "Double", "String", "Class", "Length",
                                "Function", "Comment", "Marker", "Control"};
  QStringList out;
  // The token is cut from the text by the span's own start and length, so a case fails on a wrong
  // position as well as on a wrong kind.
  for (const ColourSpan& s : colourSpans(text))
    out.append(text.mid(s.start, s.length).toString() + ":" + names[static_cast<int>(s.kind)] + (s.bad ? "!" : ""));
  return out.join(u' ');
}

struct ColourCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* name;
  const char16_t* text;
  const char16_t* spans;
};

class ColourTable : public ::testing::TestWithParam<ColourCase> {};

// Both sides are compared as one string, which also catches missing, extra or reordered spans.
TEST_P(ColourTable, GivesTheKinds) {
  EXPECT_EQ(show(QString::fromUtf16(GetParam().text)), QString::fromUtf16(GetParam().spans));
}

// The bad mark and the kind are independent: i32768 is one above the 16-bit limit and keeps
// Integer with a "!", while I5 falls back to Plain because its first letter is a capital. A quoted
// string counts as one token up to its closing quote, or to the end of the text if there is none.
INSTANTIATE_TEST_SUITE_P(
    Texts, ColourTable,
    ::testing::Values(
        ColourCase{"EveryKind", u"p1005 i1 d90. sEndPlate c203 l500 fMRVSUB1 rThis_is_wrong *M fCT_IF",
                   u"p1005:Prompt i1:Integer d90.:Double sEndPlate:String c203:Class l500:Length fMRVSUB1:Function "
                   u"rThis_is_wrong:Comment *M:Marker fCT_IF:Control"},
        ColourCase{"LettersAsWritten", u"I5 x Fct_if", u"I5:Plain! x:Plain! Fct_if:Plain!"},
        ColourCase{"ControlInAnyCaseAfterF", u"fct_endif", u"fct_endif:Control"},
        ColourCase{"NumbersThatAreNone", u"i1a d1.2.3 pX c1-1-", u"i1a:Integer! d1.2.3:Double! pX:Prompt! c1-1-:Class!"},
        ColourCase{"Beyond16Bits", u"i32767 i32768 l-40000", u"i32767:Integer i32768:Integer! l-40000:Length!"},
        ColourCase{"QuotedStringOverBlanksAndLines", u"s\"two words\"\r\n  fX s\"open end",
                   u"s\"two words\":String fX:Function s\"open end:String"},
        ColourCase{"Empty", u"", u""}, ColourCase{"SeparatorsOnly", u" \r\n\t ", u""}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

// Carriage return and line feed count as one position each: two of them and two blanks put i1 at
// 4, and the tab at 6 puts fA at 7.
TEST(ColourSpans, PositionsInTheTextAsItStands) {
  const QString text = QStringLiteral("\r\n  i1\tfA");
  const std::vector<ColourSpan> spans = colourSpans(text);
  // Stops the test here when the count is off, since the lines below index both spans.
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].start, 4);
  EXPECT_EQ(spans[1].start, 7);
  EXPECT_EQ(spans[1].length, 2);
}

}  // namespace
}  // namespace zelmo::language

#include "zelmo/language/checked_colouring.h"
#include "zelmo/language/token_checks.h"

namespace zelmo::language {
namespace {

TEST(CheckedColourSpans, TokensTheirPartRefusesAreBad) {
  CheckLists lists({"AIDOUBLE"}, {203}, {});
  // Only the Gui class knows prompt 1005 and the other classes know 101. That is why p1005 passes
  // in part Q, and i101 passes as the caption in part A where i7 is refused.
  PromptCatalogue prompts([](PromptClass c) { return c == PromptClass::Gui ? QSet<int>{1005} : QSet<int>{101}; }, nullptr);
  TokenChecker checker(lists, prompts);
  // Writes each kind as its enum number, so the expected strings depend on the enumerators' order.
  auto kinds = [&](const QString& text, const QString& part) {
    QStringList out;
    for (const ColourSpan& s : checkedColourSpans(text, part, checker))
      out.append(QString::number(int(s.kind)) + (s.bad ? "!" : ""));
    return out.join(u' ');
  };
  // A refused token keeps its kind (and so its colour) and is marked bad on top.
  EXPECT_EQ(kinds("p1005 p7 c203 c9 fAIDOUBLE fNOPE", "Q"), QStringLiteral("1 1! 5 5! 7 7!"));
  // Part A: the first integer of a row is a caption prompt, the others plain integers.
  EXPECT_EQ(kinds("i7 i7 sX i101 i7 sY", "A"), QStringLiteral("2! 2 4 2 2 4"));
}

}  // namespace
}  // namespace zelmo::language

// The splitting of rule parts into rows of tokens, as a table of cases.
#include "zelmo/language/token_rows.h"

#include "tests/zelmo/language/reference_splitter.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

namespace zelmo::language {
namespace {

// Rows written as "a b|c": rows separated by "|", tokens by one blank; "<>" is an empty token.
QString show(const TokenRows& rows) {
  // Tokens are joined by one blank, so a token that contains blanks cannot be told from two tokens
  // here. Tests where this matters compare the lists themselves.
  QStringList out;
  for (const TokenRow& row : rows) {
    QStringList tokens;
    for (const QString& t : row) tokens.append(t.isEmpty() ? QStringLiteral("<>") : t);
    out.append(tokens.join(u' '));
  }
  return out.join(u'|');
}

struct SplitCase {
  const char* name;
  const char* part;
  bool keepComments;
  const char16_t* text;
  const char16_t* rows;
};

class SplitTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, GivesTheRowsOfItsPart) {
  const SplitCase& c = GetParam();
  // The text needs a variable of its own, because the splitting rewrites the string it is given.
  QString text = QString::fromUtf16(c.text);
  EXPECT_EQ(show(formating::splitPartIntoRows(text, QString::fromLatin1(c.part), c.keepComments)),
            QString::fromUtf16(c.rows));
}

// A dropped comment leaves an empty token and its row break behind: i1 rWidth i2 in part Q gives
// the row i1 <> and then i2. Control tokens such as fCT_IF stand in a row of their own in P and
// TPG but join the row in D. Part names are matched in exact case, so lower-case convert breaks no
// rows. Two blanks in an expected row come from a quoted string, whose token ends in a blank,
// followed by the joining one. A quoted string opens only where a token starts, so xs" does not
// open one.
INSTANTIATE_TEST_SUITE_P(
    Grammar, SplitTable,
    ::testing::Values(
        SplitCase{"QWorkedExample", "Q", true, u"p1005 i1 c203 fAIDOUBLE rThis_is_wrong sEndPlate fMRVSUB1",
                  u"p1005|i1 c203 fAIDOUBLE|rThis_is_wrong|sEndPlate fMRVSUB1"},
        SplitCase{"QCommentsDropped", "Q", false, u"i1 rWidth i2", u"i1 <>|i2"},
        SplitCase{"EmptyText", "P", true, u"", u"<>"},
        SplitCase{"BlanksOnly", "Q", true, u"   \t  ", u"<>"},
        SplitCase{"OnlyCommentsDropped", "P", false, u"rA rB", u"<> <>"},
        SplitCase{"DCommentsBreakTheRow", "D", true, u"i1 i2 rX i3", u"i1 i2|rX|i3"},
        SplitCase{"TStringsStartRows", "T", true, u"sFlange i1 rX sWeb", u"sFlange i1|rX|sWeb"},
        SplitCase{"AStringsEndRows", "A", true, u"i10 i1 i0 i0 i100 i50 i1 sNone i11 i2 fX i0 i20 i100 i50 i2 sT",
                  u"i10 i1 i0 i0 i100 i50 i1 sNone|i11 i2 fX i0 i20 i100 i50 i2 sT"},
        SplitCase{"PFunctionsEndRows", "P", true, u"sSubA fMRVSUB1 i1 fCT_IF d90. fCT_ELSE i2 fCT_ENDIF rBreak i5 fAIREMOVE",
                  u"sSubA fMRVSUB1|i1|fCT_IF|d90.|fCT_ELSE|i2|fCT_ENDIF|rBreak|i5 fAIREMOVE"},
        SplitCase{"ControlTokenInLowerCase", "P", true, u"i1 fct_if i2 fA", u"i1|fct_if|i2 fA"},
        SplitCase{"TpGroupByFirstTwoLetters", "TPG", true, u"fAIGETNCREATED fCT_IF i1 fCT_ENDIF", u"fAIGETNCREATED|fCT_IF|i1|fCT_ENDIF"},
        SplitCase{"ConvertGroup", "Convert", true, u"i1 fA i2 fB", u"i1 fA|i2 fB"},
        SplitCase{"LowerCaseConvertIsNoPart", "convert", true, u"i1 fA i2 fB", u"i1 fA i2 fB"},
        SplitCase{"NfGroup", "NF", true, u"i1 fA i2", u"i1 fA|i2"},
        SplitCase{"UpperCaseLettersClassifyToo", "Q", true, u"I5 I6", u"I5|I6"},
        SplitCase{"DFunctionsJoin", "D", true, u"i1 fCT_IF i2", u"i1 fCT_IF i2"},
        SplitCase{"TwoQuotedStrings", "P", true, u"s\"a b\" s\"c d\" fX", u"s\"a b\"  s\"c d\"  fX"},
        SplitCase{"UpperCaseOpening", "P", true, u"S\"a b\" fX", u"S\"a b\"  fX"},
        SplitCase{"NoOpeningInsideAWord", "P", true, u"xs\"a b\" fX", u"xs\"a b\" fX"},
        SplitCase{"UnterminatedString", "P", true, u"i1 s\"a b", u"i1 s\"a b "},
        SplitCase{"TabAndCrLfBecomeBlanks", "P", true, u"i1\ti2\r\nfX", u"i1 i2 fX"},
        SplitCase{"LoneLineFeedStaysInItsToken", "P", true, u"i1\ni2 fX", u"i1\ni2 fX"},
        SplitCase{"CommentsInQJoin", "Q", true, u"p1 rX i2", u"p1 rX|i2"}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(SplitPartIntoRows, QuotedStringsKeepTheirClosingBlank) {
  QString text = QStringLiteral("s\"a b\" s\"c d\"");
  const TokenRows rows = formating::splitPartIntoRows(text, "P", true);
  ASSERT_EQ(rows.size(), 1);
  // The blank after the closing quote is part of the token. Code that measures or compares such
  // tokens has to allow for this extra character.
  EXPECT_EQ(rows[0], (QStringList{"s\"a b\" ", "s\"c d\" "}));
}

TEST(SplitPartIntoRows, UnterminatedStringTakesTheAppendedBlank) {
  QString text = QStringLiteral("i1 s\"a b");
  const TokenRows rows = formating::splitPartIntoRows(text, "P", true);
  // The splitting appends a blank to the text, and a string without a closing quote runs on to the
  // end and takes it in.
  EXPECT_EQ(rows[0].last(), QStringLiteral("s\"a b "));
}

TEST(SplitPartIntoRows, QuotedStringAbsorbsTabsAndCrLf) {
  QString text = QStringLiteral("s\"a\tb\r\nc\" fX");
  // Tabs and line breaks are replaced before the tokens are cut, so they change inside quotes as
  // well; a CR LF pair becomes one blank.
  EXPECT_EQ(formating::splitPartIntoRows(text, "P", true)[0][0], QStringLiteral("s\"a b c\" "));
}

TEST(SplitPartIntoRows, HandsTheNormalisedTextBack) {
  QString text = QStringLiteral("i1\r\ni2\tfX");
  formating::splitPartIntoRows(text, "P", true);
  // The caller's string now has a blank at both ends and one blank for CR LF, so places in the
  // original text no longer fit it.
  EXPECT_EQ(text, QStringLiteral(" i1 i2 fX "));
}

TEST(LineBreaksToBlanks, EachBreakCharacterBecomesOneBlank) {
  QString text = QStringLiteral("a\r\nb\nc\rd");
  // Unlike the splitting above, this turns CR LF into two blanks and also replaces a lone LF or
  // CR. The length stays the same, so places found in one text hold in the other. The argument is
  // changed and also returned.
  EXPECT_EQ(formating::lineBreaksToBlanks(text), QStringLiteral("a  b c d"));
  EXPECT_EQ(text, QStringLiteral("a  b c d"));
}

TEST(TokenLetter, ReadsTheLetterAsWritten) {
  EXPECT_EQ(tokenLetter(u"i5"), TokenLetter::Integer);
  // The splitting treats I5 as an integer when it forms rows, but here the upper-case letter is
  // invalid.
  EXPECT_EQ(tokenLetter(u"I5"), TokenLetter::Invalid);
  EXPECT_EQ(tokenLetter(u"l500"), TokenLetter::Length);
  EXPECT_EQ(tokenLetter(u"rBreak"), TokenLetter::Comment);
  EXPECT_EQ(tokenLetter(u""), TokenLetter::Empty);
  EXPECT_TRUE(isControlToken(u"fct_else"));
  // The whole token has to match, in any case; a longer name that begins alike is an ordinary
  // function.
  EXPECT_FALSE(isControlToken(u"fCT_IFX"));
}

// A random text built from the pieces that matter to the grammar.
QString randomRuleText(QRandomGenerator& random) {
  static const QStringList pieces = {"i1", "fCT_IF", "fct_endif", "FCT_ELSE", "s\"", "S\"", "\"", " ", " ", "  ",
                                     "\t", "\r\n", "\n", "\r", "rX", "Rb", "sA", "fA", "p5", "d1.", "\u0130x",
                                     "xs\"", "c2", "*M", "\"x"};
  QString text;
  // Gives 0 to 39 pieces, so empty texts occur too.
  const int n = random.bounded(40);
  for (int i = 0; i < n; ++i) text += pieces[random.bounded(pieces.size())];
  return text;
}

const QStringList kEveryPartName = {"P", "Q", "D", "A", "T", "TPQ", "TPG", "TPS", "Convert", "NF", "convert", "X"};

TEST(SplitPartIntoRows, GivesTheRowsOfTheFirstImplementation) {
  // The fixed seed repeats the same 20000 texts in each run, so a failure can be reproduced.
  QRandomGenerator random(19);
  for (int i = 0; i < 20000; ++i) {
    const QString original = randomRuleText(random);
    const QString part = kEveryPartName[random.bounded(kEveryPartName.size())];
    const bool keep = random.bounded(2) == 0;
    // Both splitters rewrite their argument, so each gets its own copy and original stays intact
    // for the failure message.
    QString fast = original, before = original;
    const TokenRows rows = formating::splitPartIntoRows(fast, part, keep);
    ASSERT_EQ(show(rows), show(reference::splitPartIntoRowsAsBefore(before, part, keep)))
        << original.toStdString() << " " << part.toStdString();
    // Equal rows are not enough: callers also see the normalised text, so it must match the
    // reference as well.
    ASSERT_EQ(fast, before);
  }
}

// The editor spans are the splitting's tokens of the same text with its line breaks as
// blanks; a quoted string's token carries one blank more (its closing or the appended one).
TEST(RowSpans, AreTheRowsOfTheSplittingInPlace) {
  QRandomGenerator random(7);
  for (int i = 0; i < 20000; ++i) {
    const QString text = randomRuleText(random);
    const QString part = kEveryPartName[random.bounded(kEveryPartName.size())];
    QString blanks = text;
    // These replacements keep the length, so the spans measured in text can be cut out of blanks.
    formating::lineBreaksToBlanks(blanks);
    blanks.replace(u'\t', u' ');
    const TokenRows rows = formating::splitPart(blanks, part, true);
    const QList<QList<TokenSpan>> spans = rowSpans(text, part);
    TokenRows fromSpans;
    for (const QList<TokenSpan>& row : spans) {
      TokenRow tokens;
      for (const TokenSpan& s : row) {
        QString token = blanks.mid(s.start, s.length);
        // The size is tested first, as a one-letter token has no second character to look at.
        if (token.size() > 1 && (token[0] == u's' || token[0] == u'S') && token[1] == u'"') token += u' ';
        tokens.append(token);
      }
      fromSpans.append(tokens);
    }
    // A text without tokens has no spans, but the splitting returns one row with one empty token
    // for it.
    if (fromSpans.isEmpty()) fromSpans.append(TokenRow{QString()});
    ASSERT_EQ(fromSpans, rows) << text.toStdString() << " " << part.toStdString();
  }
}

TEST(TokenSpans, CutAtLineBreaksAndKeepQuotedStringsWhole) {
  const QString text = QStringLiteral("i1\r\n  s\"a b\"\tfX s\"open");
  QStringList tokens;
  for (const TokenSpan& s : tokenSpans(text)) tokens.append(text.mid(s.start, s.length));
  // A span of a quoted string ends at its closing quote without the blank behind it, and an open
  // string reaches to the end of the text.
  EXPECT_EQ(tokens, (QStringList{"i1", "s\"a b\"", "fX", "s\"open"}));
}

}  // namespace
}  // namespace zelmo::language

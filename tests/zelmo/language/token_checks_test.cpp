// The token checks as a table: token and part -> status, with the lists and prompts below.
#include "zelmo/language/token_checks.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

namespace zelmo::language {
namespace {

// Functions AIDOUBLE and MRVSUB1, classes 5 and 203, role Beam, GUI prompts 12 and 1005,
// UPS captions 101 and 102.
struct Fixture {
  // AIDOUBLE is listed twice in different case, so that the tests can tell which entry a lookup
  // returns.
  CheckLists lists{{"AIDOUBLE", "MRVSUB1", "aidouble"}, {5, 203}, {"Beam"}};
  // Counts the calls of the prompt reader, which shows whether a class is read again or kept.
  int reads = 0;
  // The reader captures this to count its calls, so a Fixture must stay where it was built; a copy
  // would go on counting in the original.
  PromptCatalogue prompts{[this](PromptClass c) {
                            ++reads;
                            return c == PromptClass::Gui ? QSet<int>{12, 1005} : QSet<int>{101, 102};
                          },
                          nullptr};
  // The checker has to come last, since it is initialised from the lists and prompts above.
  TokenChecker checker{lists, prompts};
};

struct CheckCase {
  const char* name;
  const char16_t* token;
  const char* part;  // "" = validity by the letter alone
  // Matters only when part is given; the check by the letter alone does not receive it.
  bool firstOfRow;
  TokenStatus status;
};

class CheckTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckTable, GivesTheStatus) {
  const CheckCase& c = GetParam();
  Fixture f;
  const QString token = QString::fromUtf16(c.token);
  const QString part = QString::fromLatin1(c.part);
  const TokenVerdict v = part.isEmpty() ? f.checker.check(token) : f.checker.checkInPart(token, part, c.firstOfRow);
  EXPECT_EQ(v.status, c.status) << v.message.toStdString();
  // A message goes with a failed check and only with one, so callers may use either to tell
  // whether a token is valid.
  EXPECT_EQ(v.message.isEmpty(), v.ok());
}

using S = TokenStatus;
// One minus is allowed at any place, so i1-2 passes and i--1 does not. A prompt is looked up by
// its leading number: p12-3 counts as 12. Integers, lengths and prompts are held to 16 bits,
// doubles are not. A role may carry # and a plainly written number: #2 and #-2 pass, #02 does not.
// In part D, integers are captions, with 0 and -1 let through; in part A this holds for the first
// token of a row alone, and there -1 fails.
INSTANTIATE_TEST_SUITE_P(
    Tokens, CheckTable,
    ::testing::Values(
        CheckCase{"BareI", u"i", "", false, S::Ok}, CheckCase{"IMinus", u"i-", "", false, S::Ok},
        CheckCase{"MinusAnywhere", u"i1-2", "", false, S::Ok}, CheckCase{"DoubleMinusPoint", u"d-.5", "", false, S::Ok},
        CheckCase{"TwoMinus", u"i--1", "", false, S::BadNumber}, CheckCase{"Letter", u"i1a", "", false, S::BadNumber},
        CheckCase{"TwoPoints", u"d1.2.3", "", false, S::BadNumber},
        CheckCase{"ArabicIndicDigit", u"i\u0663", "", false, S::BadNumber},
        CheckCase{"Beyond16Bits", u"i40000", "", false, S::NumberOutOfRange},
        CheckCase{"LowestInt16", u"i-32768", "", false, S::Ok},
        CheckCase{"LengthBeyond16Bits", u"l99999999999999999999", "", false, S::NumberOutOfRange},
        CheckCase{"DoubleHasNoRange", u"d99999999999", "", false, S::Ok},
        CheckCase{"PromptNumberPrefix", u"p12-3", "", false, S::Ok},
        CheckCase{"UnknownPrompt", u"p13", "", false, S::UnknownPrompt},
        CheckCase{"PromptNotANumber", u"pX", "", false, S::BadNumber},
        CheckCase{"PromptBeyond16Bits", u"p99999999999", "", false, S::NumberOutOfRange},
        CheckCase{"ClassComparedAsNumber", u"c05", "", false, S::Ok},
        CheckCase{"UnknownClass", u"c6", "", false, S::UnknownClass},
        CheckCase{"FunctionAnyCase", u"fmrvsub1", "", false, S::Ok},
        CheckCase{"UnknownFunction", u"fNOPE", "", false, S::UnknownFunction},
        CheckCase{"UpperCaseLetter", u"I5", "", false, S::UnknownKind},
        CheckCase{"OtherLetter", u"x5", "", false, S::UnknownKind}, CheckCase{"Empty", u"", "", false, S::Empty},
        CheckCase{"CommentAlways", u"r!!", "", false, S::Ok}, CheckCase{"StringAlways", u"s", "", false, S::Ok},
        // By part.
        CheckCase{"RoleInT", u"sBeam", "T", false, S::Ok}, CheckCase{"RoleSuffix", u"sBeam#2", "T", false, S::Ok},
        CheckCase{"RoleNegativeSuffix", u"sBeam#-2", "T", false, S::Ok},
        CheckCase{"RoleLeadingZero", u"sBeam#02", "T", false, S::UnknownRole},
        CheckCase{"RoleSuffixLetter", u"sBeam#2a", "T", false, S::UnknownRole},
        CheckCase{"RoleCase", u"sbeam", "T", false, S::UnknownRole},
        CheckCase{"RoleHashAtEnd", u"sBeam#", "T", false, S::UnknownRole},
        CheckCase{"StringOutsideT", u"sWhatever", "P", false, S::Ok},
        CheckCase{"IntegerInDIsCaption", u"i101", "D", false, S::Ok},
        CheckCase{"UnknownCaptionInD", u"i7", "D", false, S::UnknownCaption},
        CheckCase{"MinusOneInD", u"i-1", "D", false, S::Ok},
        CheckCase{"NoCaptionInD", u"i0", "D", false, S::Ok},
        CheckCase{"FirstOfARowInA", u"i7", "A", true, S::UnknownCaption},
        CheckCase{"NoCaptionFirstInA", u"i0", "A", true, S::Ok},
        CheckCase{"MinusOneFirstInA", u"i-1", "A", true, S::UnknownCaption},
        CheckCase{"LaterInA", u"i7", "A", false, S::Ok},
        CheckCase{"FunctionInDAlways", u"fNOPE", "D", false, S::Ok},
        CheckCase{"FunctionInTpg", u"fNOPE", "TPG", false, S::UnknownFunction},
        CheckCase{"FunctionInConvert", u"fNOPE", "Convert", false, S::UnknownFunction}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(TokenChecker, TypedWordsInDAndA) {
  Fixture f;
  // A typed word is judged more strictly here than in a finished text: checkInPart accepts i-1 in
  // part D.
  EXPECT_EQ(f.checker.checkTyped(u"i-1", "D").status, TokenStatus::UnknownCaption);
  // checkTyped is not told the place in the row, so in part A it lets i7 pass, which would fail as
  // the first token of a row.
  EXPECT_TRUE(f.checker.checkTyped(u"i7", "A").ok());
}

TEST(TokenChecker, TypeNames) {
  Fixture f;
  // The name depends on validity, not just on the letter: prompt 13 is not in the catalogue, so it
  // has no name, while 12 has one.
  EXPECT_EQ(f.checker.typeName(u"p13"), QString());
  EXPECT_EQ(f.checker.typeName(u"p12"), QStringLiteral("Prompt"));
  EXPECT_EQ(f.checker.typeName(u"sAnything"), QStringLiteral("String"));
  // A comment is valid but still has no type name.
  EXPECT_EQ(f.checker.typeName(u"rNote"), QString());
  EXPECT_EQ(f.checker.typeName(u"l5"), QStringLiteral("Length"));
}

TEST(TokenChecker, FunctionNamesAsListedFirstMatchWins) {
  Fixture f;
  // The letter f is dropped and case is ignored. Both AIDOUBLE and aidouble match, and the earlier
  // entry wins.
  EXPECT_EQ(checking::functionNameAsListed(u"fAiDouble", f.lists), QStringLiteral("AIDOUBLE"));
  // A name that is not listed comes back as typed, without its letter.
  EXPECT_EQ(checking::functionNameAsListed(u"fNope", f.lists), QStringLiteral("Nope"));
}

TEST(PromptCatalogue, ReadsEachClassOnce) {
  Fixture f;
  for (int i = 0; i < 50; ++i) f.checker.check(u"p1005");
  f.checker.checkInPart(u"i101", "D", false);
  // Fifty prompt checks cost one read of the GUI class, and the caption check adds one of the UPS
  // class. Neither kind of check reads the other's table.
  EXPECT_EQ(f.reads, 2);
}

TEST(PromptCatalogue, AnUnreadableTableIsReportedOnceAndItsPromptsAreInvalid) {
  int attempts = 0;
  QStringList reports;
  // The return type must be written out: the body only throws, so it would otherwise be deduced as
  // void and not fit the reader.
  PromptCatalogue prompts([&](PromptClass) -> QSet<int> { ++attempts; throw std::runtime_error("disk I/O error"); },
                          [&](const QString& db, const QString& error) { reports.append(db + ": " + error); });
  // Empty lists are enough, because prompts are not looked up in them.
  CheckLists lists;
  TokenChecker checker(lists, prompts);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(checker.check(u"p1005").status, TokenStatus::PromptsUnreadable);
  EXPECT_EQ(attempts, 2);  // the first try and one more
  // Two failed attempts still give a single report, so a broken database does not flood the user
  // with messages while a text is checked.
  EXPECT_EQ(reports, QStringList{"MirelControlStructure: disk I/O error"});
  EXPECT_EQ(checker.check(u"pX").status, TokenStatus::BadNumber);  // the syntax needs no database
}

TEST(FindBadTokens, PlacesAndRowsOfTheText) {
  Fixture f;
  // Part A: each row ends with its string; the first token of a row is a caption prompt.
  const QString text = QStringLiteral("i101 i7 sNone\r\n  i7 i1 X sT");
  // Rows are cut after the string token, not at the line break. The i7 in the first row stands
  // second and passes; the i7 at 17 follows sNone, opens the second row and is checked as a
  // caption. The place counts the two line break characters and the blanks.
  std::vector<TokenFinding> found = findBadTokens(text, "A", f.checker);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(text.mid(found[0].start, found[0].length), QStringLiteral("i7"));
  EXPECT_EQ(found[0].start, 17);
  EXPECT_EQ(found[0].verdict.status, TokenStatus::UnknownCaption);
  EXPECT_EQ(text.mid(found[1].start, found[1].length), QStringLiteral("X"));
}

// The rows the designer writes into part A pass as they are: an image from the palette (caption
// 0, type -1, its picture key as source) and a hidden item (page -1). What a row's positions
// mean is the dialog-page check's business, so no other source or page is marked here either.
TEST(FindBadTokens, TheDesignersImageAndHiddenItemRows) {
  Fixture f;
  // The first tokens are i0, which stands for no caption, or i101, which is listed. The remaining
  // integers, -1 and -2 included, are checked as plain numbers.
  for (const char* row : {"i0 i1 i100 i90 i0 i0 i-1 s0", "i0 i3 i200 i10 i0 i0 i-1 s1001", "i101 i-1 i0 i0 i0 i0 i4 sNone",
                          "i0 i1 i0 i0 i0 i0 i-1 sNone", "i0 i1 i0 i0 i0 i0 i-1 sABC", "i0 i1 i0 i0 i0 i0 i-1 s1.5",
                          "i101 i-2 i0 i0 i0 i0 i4 sNone", "i101 i9 i0 i0 i0 i0 i4 sNone"}) {
    EXPECT_TRUE(findBadTokens(QString::fromLatin1(row), "A", f.checker).empty()) << row;
    // The same tokens must also pass one by one, as they would while being typed.
    for (const QString& token : QString::fromLatin1(row).split(u' '))
      EXPECT_TRUE(f.checker.checkTyped(token, "A").ok()) << row << ": " << token.toStdString();
  }
}

TEST(BadTokenAt, TheMessageOfTheTokenUnderThePointer) {
  Fixture f;
  const QString text = QStringLiteral("i1 fNope c203");
  EXPECT_EQ(badTokenAt(text, "P", 5, f.checker)->verdict.status, TokenStatus::UnknownFunction);
  // Position 8 is the blank right after fNope, and it still counts as that word.
  EXPECT_EQ(badTokenAt(text, "P", 8, f.checker)->verdict.message, QStringLiteral("fNope: there is no function Nope"));
  // Valid tokens give no result: position 1 lies in i1 and 11 in the listed class c203.
  EXPECT_FALSE(badTokenAt(text, "P", 1, f.checker));
  EXPECT_FALSE(badTokenAt(text, "P", 11, f.checker));
}

TEST(FunctionRespellings, ListedSpellingOfValidNames) {
  Fixture f;
  const QString text = QStringLiteral("i1 fAiDouble fNope fMRVSUB1");
  const std::vector<Respelling> r = functionRespellings(text, "P", f.checker);
  ASSERT_EQ(r.size(), 1u);
  // The word begins at 3, but the place is that of the name after the letter f, so replacing from
  // there keeps the letter. The unknown fNope and the correctly spelt fMRVSUB1 are left out.
  EXPECT_EQ(r[0].start, 4);
  EXPECT_EQ(r[0].name, QStringLiteral("AIDOUBLE"));
}

TEST(RespellingAtCaret, TheTypedFunctionWordOnly) {
  Fixture f;
  const QString text = QStringLiteral("fAIDOUBLE fAiDouble fNope");
  EXPECT_FALSE(respellingAtCaret(text, 3, "P", f.checker));  // spelt as listed
  // The caret at 19 is right behind the second word, which covers 10 to 18. The start is again the
  // name's, one past the letter.
  const std::optional<Respelling> typed = respellingAtCaret(text, 19, "P", f.checker);
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->start, 11);
  EXPECT_EQ(typed->name, QStringLiteral("AIDOUBLE"));
  EXPECT_FALSE(respellingAtCaret(text, 25, "P", f.checker));  // not listed
  EXPECT_FALSE(respellingAtCaret(u"i1  fAiDouble", 3, "P", f.checker));  // between words
}

}  // namespace
}  // namespace zelmo::language

#include "platform/db/db.h"
#include "tests/support/temp_dir.h"

namespace zelmo::language {
namespace {

TEST(PromptCatalogue, DatabaseReaderTakesPromptRowsOfTheClass) {
  testing_support::TempDir dir;
  const std::filesystem::path file = dir / "MirelControlStructure.mdb";
  platform::db::Connection db = platform::db::Connection::create(file);
  // Of the four rows, 9 has another type and 11 another class, so a reader that filters by one
  // column alone would return a number too many.
  db.executeScript(
      "CREATE TABLE ErrorMessages (ErrorClass VARCHAR(10), ErrorType VARCHAR(3), ErrorNumber INTEGER, ErrorText VARCHAR(255));"
      "INSERT INTO ErrorMessages VALUES ('GUI','PRP',5,'a'),('UPS','PRP',7,'b'),('GUI','MSG',9,'c'),('Zelmo','PRP',11,'d');");
  // The lambda ignores the database name it is asked for and points the reader at the temporary
  // file.
  const PromptCatalogue::Reader read =
      PromptCatalogue::databaseReader([&](const QString&) { return "DBQ=" + QString::fromStdString(file.string()); });
  EXPECT_EQ(read(PromptClass::Gui), QSet<int>{5});
  EXPECT_EQ(read(PromptClass::Ups), QSet<int>{7});
}

}  // namespace
}  // namespace zelmo::language

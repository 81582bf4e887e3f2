// The dialog-page consistency check: rules in, messages and result out, as a table of cases.
#include "zelmo/designer/dependency_check.h"

#include <QMap>

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"
#include "tests/zelmo/designer/sample_rules.h"

namespace zelmo::designer {
namespace {

using namespace Qt::StringLiterals;

// Messages show as "<number>", so a report reads as its message numbers. Prompts from 200 on
// are captions; "Material" alone and in MirelBase are known tables. Q runs as its literal values
// and stops at a token "fSTOP".
CheckServices services() {
  CheckServices s;
  s.message = [](int n) { return u'<' + QString::number(n) + u'>'; };
  s.isUserPrompt = [](int n) { return n >= 200; };
  s.isKnownTable = [](const QString& name) { return name == u"Material" || name == u"MirelBase.Material"; };
  s.runQ = [](const TokenRows& rows) {
    QRun run{true, literalValueStack(rows)};
    for (const TokenRow& row : rows) run.ranThrough &= !row.contains(u"fSTOP"_s);
    return run;
  };
  return s;
}

struct CheckCase {
  const char* name;
  CheckMode mode;
  bool silent;
  const char16_t* d;
  const char16_t* a;
  const char16_t* q;
  bool passed;
  const char16_t* box;  // nullptr: no box
};

class Dependencies : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Dependencies, ReportTheRule) {
  const CheckCase& c = GetParam();
  const CheckOutcome outcome = checkDependencies(QString::fromUtf16(c.d), QString::fromUtf16(c.a), QString::fromUtf16(c.q),
                                                 c.mode, false, c.silent, services());
  EXPECT_EQ(outcome.passed, c.passed);
  EXPECT_EQ(outcome.box.value_or(u"(none)"_s), c.box ? QString::fromUtf16(c.box) : u"(none)"_s);
}

constexpr char16_t kItem[] = u"i201 i1 i0 i0 i0 i0 i4 sNone";

INSTANTIATE_TEST_SUITE_P(
    Rules, Dependencies,
    ::testing::Values(
        CheckCase{"GoodRuleAD", CheckMode::AD, false, u"i1 i101", kItem, u"", true, u"<78>"},
        CheckCase{"GoodRuleADQ", CheckMode::ADQ, false, u"i1 i101", kItem, u"i5", true, u"<78>\n<79>"},
        CheckCase{"EmptyParts", CheckMode::AD, false, u"", u"", u"", false, u"<137>1 <138>\n"},
        CheckCase{"PagesWithoutItems", CheckMode::AD, false, u"i1 i101", u"", u"", false, u"<137>1 <138>\n"},
        CheckCase{"CommentAfterPagesGivesNoPages", CheckMode::AD, false, u"i1 i101 rnote", kItem, u"", false, u"<136>\n"},
        CheckCase{"TwoCommentsAlsoBadD", CheckMode::AD, false, u"i1 i101 rone rtwo", kItem, u"", false,
                  u"<135>\n<136>\n"},
        // D's first token is the dialog's title: "i101 i102 i103 i-1" has three pages.
        CheckCase{"LastPageIsAccepted", CheckMode::AD, false, u"i101 i102 i103 i-1", u"i222 i3 i0 i0 i0 i0 i4 sNone", u"",
                  true, u"<78>"},
        CheckCase{"PageOfTheTitleIsNoPage", CheckMode::AD, false, u"i101 i102 i103 i-1",
                  u"i222 i4 i0 i0 i0 i0 i4 sNone", u"", false, u"<143> 1 <142>\n"},
        CheckCase{"TitleAloneHasNoPages", CheckMode::AD, false, u"i101", u"i222 i1 i0 i0 i0 i0 i4 sNone", u"", false,
                  u"<143> 1 <142>\n"},
        CheckCase{"ItemsOnNoPage", CheckMode::AD, false, u"i101", u"i222 i0 i0 i0 i0 i0 i4 sNone i222 i-1 i0 i0 i0 i0 i4 sNone",
                  u"", true, u"<78>"},
        CheckCase{"NoCaptionIsAccepted", CheckMode::AD, false, u"i0 i0", u"i0 i1 i0 i0 i0 i0 i4 sNone", u"", true, u"<78>"},
        CheckCase{"PageBeyondN", CheckMode::AD, false, u"i1 i101", u"i201 i2 i0 i0 i0 i0 i4 sNone", u"", false,
                  u"<143> 1 <142>\n"},
        // The designer's hidden item stands on page -1; every other negative page is wrong.
        CheckCase{"HiddenItem", CheckMode::AD, false, u"i1 i101", u"i222 i-1 i0 i0 i0 i0 i4 sNone", u"", true, u"<78>"},
        CheckCase{"PageMinusTwo", CheckMode::AD, false, u"i1 i101", u"i222 i-2 i0 i0 i0 i0 i4 sNone", u"", false,
                  u"<143> 1 <142>\n"},
        // A picture shows no value: its place before an item takes whatever stands there (the
        // designer writes "s"), and the values behind it stay with their items.
        CheckCase{"ImagePlaceBeforeAnItemTakesAnyValue", CheckMode::ADQ, false, u"i1 i101",
                  u"i0 i1 i0 i0 i0 i0 i-1 s0 i201 i1 i0 i0 i0 i0 i4 sNone", u"sX i5", true, u"<78>\n<79>"},
        CheckCase{"ValueAfterAnImageStaysWithItsItem", CheckMode::ADQ, false, u"i1 i101",
                  u"i0 i1 i0 i0 i0 i0 i-1 s0 i201 i1 i0 i0 i0 i0 i4 sNone", u"i5 sX", false, u"<97> 1 <152> 2 <153>\n"},
        // Pictures behind every other item may have a place in Q or none, the last first.
        CheckCase{"ImagesAtTheEndTakeNoValue", CheckMode::ADQ, false, u"i1 i101",
                  u"i201 i1 i0 i0 i0 i0 i4 sNone i0 i1 i0 i0 i0 i0 i-1 s0 i0 i1 i0 i0 i0 i0 i-1 s1001", u"i5", true, u"<78>\n<79>"},
        CheckCase{"ImageAtTheEndWithAValue", CheckMode::ADQ, false, u"i1 i101",
                  u"i201 i1 i0 i0 i0 i0 i4 sNone i0 i1 i0 i0 i0 i0 i-1 s0 i0 i1 i0 i0 i0 i0 i-1 s1001", u"i5 s", true,
                  u"<78>\n<79>"},
        CheckCase{"ValueBeyondTheImagesIsOneTooMany", CheckMode::ADQ, false, u"i1 i101",
                  u"i201 i1 i0 i0 i0 i0 i4 sNone i0 i1 i0 i0 i0 i0 i-1 s0", u"i5 s i0", false, u"<151>\n"},
        CheckCase{"ValueMissingBeforeTheImagesIsOneTooFew", CheckMode::ADQ, false, u"i1 i101",
                  u"i201 i1 i0 i0 i0 i0 i4 sNone i201 i1 i0 i0 i0 i0 i4 sNone i0 i1 i0 i0 i0 i0 i-1 s0", u"i5", false,
                  u"<151>\n"},
        // The row named is that of the item whose value does not match, a picture behind it or not.
        CheckCase{"WrongValueBeforeAnImageNamesItsRow", CheckMode::ADQ, false, u"i1 i101",
                  u"i201 i1 i0 i0 i0 i0 i4 sNone i201 i1 i0 i0 i0 i0 i3 sNone i0 i1 i0 i0 i0 i0 i-1 s0", u"i5 i6", false,
                  u"<97> 1 <152> 2 <153>\n"},
        CheckCase{"EveryPositionWrong", CheckMode::AD, false, u"i1 i101", u"i5 i-2 i-1 i-1 i-1 i-1 i6 snone", u"", false,
                  u"<141> 1 <142>\n<143> 1 <142>\n<144> 1 <142>\n<145> 1 <142>\n<146> 1 <142>\n<147> 1 <142>\n"
                  u"<148> 1 <142>\n<149> 1 <157>\n"},
        CheckCase{"WrongTokenKinds", CheckMode::AD, false, u"i1 i101", u"d201 i1 ix i0 i0 i0 i4 i5 sNone", u"", false,
                  u"<137>1 <138>\n"},
        CheckCase{"WrongTokenTypes", CheckMode::AD, false, u"i1 i101", u"d201 i1 ix i0 i0 i0 i4 i5", u"", false,
                  u"<139> 1 <140>\n<144> 1 <140>\n<149> 1 <155>\n"},
        CheckCase{"SixteenBitOverflowIsNotOk", CheckMode::AD, false, u"i1 i101", u"i201 i1 i40000 i0 i0 i0 i4 sNone", u"", false,
                  u"<144> 1 <142>\n"},
        CheckCase{"FmRowsAreNoItems", CheckMode::AD, false, u"i1 i101", u"fMHOST sx i201 i1 i0 i0 i0 i0 i4 sNone", u"", true, u"<78>"},
        CheckCase{"UnknownTable", CheckMode::AD, false, u"i1 i101", u"i201 i1 i0 i0 i0 i0 i2 sMirelRules.Material", u"", false,
                  u"<80> MirelRules.Material <156> 1 <150>\n"},
        CheckCase{"SilentShowsOnlyTheTableLine", CheckMode::ADQ, true, u"i1 i101",
                  u"i5 i1 i0 i0 i0 i0 i2 sMirelRules.Material", u"sx", true, u"<80> MirelRules.Material <156> 1 <150>\n"},
        CheckCase{"SilentIgnoresOtherProblems", CheckMode::ADQ, true, u"i1 i101", u"i5 i9 i0 i0 i0 i0 i4 sNone", u"", true, nullptr},
        CheckCase{"SilentStopsOnArity", CheckMode::ADQ, true, u"i1 i101", u"i201 i1 i0", u"", false, u"<137>1 <138>\n"},
        CheckCase{"OneValueTooMany", CheckMode::ADQ, false, u"i1 i101", kItem, u"i1 i2", false, u"<151>\n"},
        CheckCase{"WrongValueType", CheckMode::ADQ, false, u"i1 i101",
                  u"i201 i1 i0 i0 i0 i0 i4 sNone i201 i1 i0 i0 i0 i0 i3 sNone", u"i1 i2", false,
                  u"<97> 1 <152> 2 <153>\n"},
        CheckCase{"StringFillsTypeNine", CheckMode::ADQ, false, u"i1 i101", u"i201 i1 i0 i0 i0 i0 i9 sNone", u"sabc", true,
                  u"<78>\n<79>"},
        CheckCase{"StoppedEvaluationShowsNoBox", CheckMode::ADQ, false, u"i1 i101", kItem, u"i1 fSTOP", true, nullptr},
        CheckCase{"DqChecksOnlyValues", CheckMode::DQ, false, u"i1 rone rtwo", kItem, u"i1", true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// An image (type -1) names its picture by key, a whole number: the palette's s0 and the
// sample's s1001 pass, any other source is wrong. A key is no source for any other type.
TEST(Dependencies, AnImageNamesItsPictureByKey) {
  const struct {
    const char16_t* type;
    const char16_t* source;
    bool passes;
  } cases[] = {{u"i-1", u"s0", true},     {u"i-1", u"s1001", true}, {u"i-1", u"sNone", false}, {u"i-1", u"sABC", false},
               {u"i-1", u"s1.5", false},  {u"i-1", u"s-5", false},  {u"i-1", u"s", false},     {u"i4", u"s0", false},
               {u"i4", u"sNone", true}};
  for (const auto& c : cases) {
    const QString row = u"i0 i1 i100 i90 i0 i0 "_s + QString::fromUtf16(c.type) + u' ' + QString::fromUtf16(c.source);
    const CheckOutcome outcome = checkDependencies(u"i1 i101"_s, row, {}, CheckMode::AD, false, false, services());
    EXPECT_EQ(outcome.passed, c.passes) << row.toStdString();
    EXPECT_EQ(outcome.report, c.passes ? QString() : u"<149> 1 <157>\n"_s) << row.toStdString();
  }
}

// The check and the designer count the pages of D alike: an item passes on exactly the pages
// the designer shows, or on no page (0 or -1).
TEST(Dependencies, AcceptThePagesTheDesignerShows) {
  const struct {
    const char* d;
    int pages;
  } cases[] = {{"", 0}, {"i101", 0}, {"i101 i102", 1}, {"i101 i102 i103 i-1", 3}};
  for (const auto& c : cases) {
    const QString d = QString::fromLatin1(c.d);
    ASSERT_EQ(readDialogPage(d, {}, {}, {}).pages.pageCount, c.pages) << c.d;
    for (int p = -2; p <= 5; ++p) {
      const QString item = u"i222 i%1 i0 i0 i0 i0 i4 sNone"_s.arg(p);
      const CheckOutcome outcome = checkDependencies(d, item, {}, CheckMode::AD, true, false, services());
      EXPECT_EQ(outcome.passed, p >= -1 && p <= c.pages) << c.d << " page " << p;
    }
  }
}

TEST(Dependencies, LeaveTheValuesQLeft) {
  const CheckOutcome outcome =
      checkDependencies(u"i1"_s, QString::fromUtf16(kItem), u"i7"_s, CheckMode::ADQ, true, true, services());
  ASSERT_TRUE(outcome.itemValues);
  EXPECT_EQ(*outcome.itemValues, (ItemValues{{u"Integer"_s, u"7"_s, {}}}));
  EXPECT_TRUE(outcome.passed);
  EXPECT_FALSE(outcome.box);
}

// The sample rules as the check sees them, with the sample's caption prompts and catalogue:
// every dialog holds together, the one with an item of every kind (an image and a hidden item
// among them) included.
TEST(Dependencies, ReportTheSampleRules) {
  CheckServices s = services();
  s.isUserPrompt = [](int n) { return (n >= 101 && n <= 116) || (n >= 201 && n <= 231); };
  s.isKnownTable = [](const QString& name) {
    return name == u"MirelBase.Material" || name == u"MirelAddition.AnchorBolts" || name == u"ModelRole";
  };
  QStringList checked;
  for (const StoredRule& rule : sampleRules()) {
    checked.append(rule.id);
    for (CheckMode mode : {CheckMode::AD, CheckMode::ADQ}) {
      const CheckOutcome outcome = checkDependencies(rule.d, rule.a, rule.q, mode, false, false, s);
      EXPECT_EQ(outcome.report, QString()) << rule.id.toStdString();
      EXPECT_TRUE(outcome.passed) << rule.id.toStdString();
    }
  }
  EXPECT_EQ(checked, (QStringList{u"BC_EndPlate"_s, u"BC_FinPlate"_s, u"BC_Haunch"_s, u"BB_Notched"_s, u"BB_Cleat"_s,
                                  u"BP_Simple"_s, u"BR_Gusset"_s, u"BC_AllItems"_s}));
}

}  // namespace
}  // namespace zelmo::designer

// The dialog-page model: sections D, A and Q read and written back, over the sample rule base
// and as a table of cases.
#include "zelmo/designer/dialog_page.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"
#include "tests/zelmo/designer/sample_rules.h"

namespace zelmo::designer {
namespace {

using language::formating::splitPart;
using namespace Qt::StringLiterals;

// The value stack given to readDialogPage comes from Q's own tokens, so the values on the page are
// the literals written in Q. An empty Q gives a page without values, which is enough for the tests
// about D and A.
DialogPage read(const QString& d, const QString& a, const QString& q) {
  return readDialogPage(d, a, q, literalValueStack(splitPart(q, u"Q"_s, true)));
}

TEST(SampleRules, DialogPagesComeBackUnchangedThroughTheModel) {
  const QList<StoredRule> rules = sampleRules();
  // Without a lower bound an empty list would skip the loop and pass the round trip unchecked.
  ASSERT_GE(rules.size(), 8);
  bool sawFixture = false;
  for (const StoredRule& rule : rules) {
    SCOPED_TRACE(rule.id.toStdString());
    sawFixture |= rule.id == u"BC_AllItems";
    const DialogPage page = read(rule.d, rule.a, rule.q);
    // The flag true asks for Q as well; the dereference of written.q below depends on it.
    const WrittenSections written = sectionRows(page, true);
    // D cannot come back empty: its first token is the title, so an empty D is written as "i0". A
    // has no such filler and must match exactly.
    EXPECT_EQ(storedText(written.d), rule.d.isEmpty() ? u"i0"_s : rule.d);
    EXPECT_EQ(storedText(written.a), rule.a);
    // Values beyond the items are dropped by design (a rule still being written has no A).
    if (literalValueStack(page.qRows).size() <= page.items.size()) {
      EXPECT_EQ(storedText(*written.q), rule.q);
    }
  }
  EXPECT_TRUE(sawFixture);
}

TEST(SampleRules, TheFixtureHasAnItemOfEveryKind) {
  for (const StoredRule& rule : sampleRules()) {
    if (rule.id != u"BC_AllItems") continue;
    const DialogPage page = read(rule.d, rule.a, rule.q);
    QList<int> kinds;
    // A type token that names no kind becomes 0, a code absent from the expected list, so the
    // comparison fails instead of an empty optional being read.
    for (const DialogItem& item : page.items) kinds.append(int(item.kind().value_or(ItemKind(0))));
    // Codes in item order. The values checked below share the item's index: items[6] has code 8,
    // the SQL box, and items[7] has code 9, the string box.
    EXPECT_EQ(kinds, (QList<int>{1, 2, 3, 4, 5, 7, 8, 9, -1, 4}));
    EXPECT_EQ(page.pages.pageCount, 3);
    EXPECT_EQ(page.items[9].tokens[DialogItem::Page], u"i0");  // hidden: the designer's page 0
    EXPECT_EQ(page.values[6], (ItemValueRow{u"SQL"_s, u"qlselect_Key_from_Material"_s, {}}));
    // The quotes of a stored text with a blank stay part of the value when it is read.
    EXPECT_EQ(page.values[7], (ItemValueRow{u"String"_s, u"\"two words\""_s, {}}));
    // Leaving here is what keeps a found fixture from reaching the FAIL after the loop.
    return;
  }
  FAIL() << "fixture rule missing";
}

// The designer's OK: sections D and A before and after the page rules, as stored text.
struct PageRuleCase {
  const char* name;
  // Negative counts are cases themselves (-3 below), so "leave it alone" needs a number that no
  // case uses.
  int pageCount;  // -2: as read
  // Blank-separated tokens, each with a type letter in front: the title first, then one token per
  // page, then a comment row if there is one.
  const char16_t* d;
  // Eight tokens per item: caption, page, left, top, caption width, value width, type code and
  // source.
  const char16_t* a;
  const char16_t* dAfter;
  const char16_t* aAfter;
};

class PageRules : public ::testing::TestWithParam<PageRuleCase> {};

TEST_P(PageRules, ShapeTheWrittenSections) {
  const PageRuleCase& c = GetParam();
  DialogPage page = read(QString::fromUtf16(c.d), QString::fromUtf16(c.a), {});
  // Assigned to the field directly, because setPageCount refuses negative counts such as -1 and
  // the -3 case has to get in.
  if (c.pageCount != -2) page.pages.pageCount = c.pageCount;
  const WrittenSections written = writeBack(page, false);
  EXPECT_EQ(storedText(written.d), QString::fromUtf16(c.dAfter));
  EXPECT_EQ(storedText(written.a), QString::fromUtf16(c.aAfter));
  // With the flag false Q is absent, not merely empty, so a caller can tell "not written" from
  // "written as nothing".
  EXPECT_FALSE(written.q);
}

// With the count lowered to 2, D loses i13 and A loses the item on page 3. When page 2 of three
// has no item, i12 goes and the item of page 3 is renumbered to page 2. Page 0 is written as -1,
// the hidden page. Page 70000 does not fit sixteen bits, so that item belongs to no page: it keeps
// its token and is not dropped with the lost pages.
INSTANTIATE_TEST_SUITE_P(
    Designer, PageRules,
    ::testing::Values(
        PageRuleCase{"EmptyDKeepsTheTitle", -2, u"", u"", u"i0", u""},
        PageRuleCase{"CommentRowOfDStays", -2, u"i1 i2 rnote", u"i5 i1 i0 i0 i0 i0 i4 sNone",
                     u"i1 i2 rnote", u"i5 i1 i0 i0 i0 i0 i4 sNone"},
        PageRuleCase{"PageZeroComesBackHidden", -2, u"i1", u"i5 i0 i0 i0 i0 i0 i4 sNone", u"i1",
                     u"i5 i-1 i0 i0 i0 i0 i4 sNone"},
        PageRuleCase{"LoweredCountDropsItemsOfLostPages", 2, u"i1 i11 i12 i13",
                     u"i5 i1 i0 i0 i0 i0 i4 sNone i6 i2 i0 i0 i0 i0 i4 sNone i7 i3 i0 i0 i0 i0 i4 sNone",
                     u"i1 i11 i12", u"i5 i1 i0 i0 i0 i0 i4 sNone i6 i2 i0 i0 i0 i0 i4 sNone"},
        PageRuleCase{"EmptyPageGoesAndLaterPagesMoveDown", -2, u"i1 i11 i12 i13",
                     u"i5 i1 i0 i0 i0 i0 i4 sNone i7 i3 i0 i0 i0 i0 i4 sNone", u"i1 i11 i13",
                     u"i5 i1 i0 i0 i0 i0 i4 sNone i7 i2 i0 i0 i0 i0 i4 sNone"},
        PageRuleCase{"NegativeCountKeepsTheTitle", -3, u"i1 i11", u"i5 i-1 i0 i0 i0 i0 i4 sNone", u"i1",
                     u"i5 i-1 i0 i0 i0 i0 i4 sNone"},
        PageRuleCase{"PageBeyondSixteenBitsIsNoPage", -2, u"i1 i11", u"i5 i1 i0 i0 i0 i0 i4 sNone i6 i70000 i0 i0 i0 i0 i4 sNone",
                     u"i1 i11", u"i5 i1 i0 i0 i0 i0 i4 sNone i6 i70000 i0 i0 i0 i0 i4 sNone"}),
    [](const auto& info) { return std::string(info.param.name); });

// Section Q after OK - Save ADQ: the items' values written over the value block.
struct ValueCase {
  const char* name;
  // Section Q before saving; tokens that are not values, such as comments and functions, have to
  // survive.
  const char16_t* q;
  ItemValues values;  // one per item
  const char16_t* qAfter;
};

class ValueBlock : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueBlock, IsRewrittenInItemOrder) {
  const ValueCase& c = GetParam();
  QString a;
  // One integer box per value, whatever the value's type. The letter written to Q therefore
  // follows the value row and not the item's type code.
  for (qsizetype i = 0; i < c.values.size(); ++i) a += u"i5 i1 i0 i0 i0 i0 i4 sNone "_s;
  // The value stack can be empty because the values are replaced on the next line; Q itself is
  // still needed for the tokens that stay.
  DialogPage page = readDialogPage(u"i1 i2"_s, a, QString::fromUtf16(c.q), {});
  page.values = c.values;
  EXPECT_EQ(storedText(*writeBack(page, true).q), QString::fromUtf16(c.qAfter));
}

// New values take the place of the old ones: "i1 rnote i2 fAIDOUBLE" becomes "i7 i8 rnote
// fAIDOUBLE". If Q holds none, they follow what is there, as after "p1 fX". An empty value before
// a filled one is written as i0, or 2.5 would slide to the first item; trailing empty ones are
// left out. The string qlx needs quotes because a bare "sqlx" would read as SQL.
INSTANTIATE_TEST_SUITE_P(
    Designer, ValueBlock,
    ::testing::Values(
        ValueCase{"CommentAndFunctionStayBehind", u"i1 rnote i2 fAIDOUBLE",
                  {{u"Integer"_s, u"7"_s, {}}, {u"Integer"_s, u"8"_s, {}}}, u"i7 i8 rnote fAIDOUBLE"},
        ValueCase{"TextWithBlankIsQuotedOnce", u"",
                  {{u"String"_s, u"two words"_s, {}}, {u"String"_s, u"\"already quoted\""_s, {}}},
                  u"s\"two words\" s\"already quoted\""},
        ValueCase{"StringBeginningWithQlStaysAString", u"", {{u"String"_s, u"qlx"_s, {}}, {u"SQL"_s, u"qlselect"_s, {}}},
                  u"s\"qlx\" sqlselect"},
        ValueCase{"SqlWithBlanksIsQuotedOnce", u"",
                  {{u"SQL"_s, u"qlselect Key from Material"_s, {}}, {u"SQL"_s, u"\"qlselect a from b\""_s, {}}},
                  u"s\"qlselect Key from Material\" s\"qlselect a from b\""},
        ValueCase{"EmptyValueKeepsItsPlace", u"p1 fX", {{}, {u"Double"_s, u"2.5"_s, {}}}, u"p1 fX i0 d2.5"},
        ValueCase{"TrailingEmptyValuesWriteNothing", u"i1 i2", {{u"Integer"_s, u"3"_s, {}}, {}}, u"i3"},
        ValueCase{"OnlyValuesAndNoItemsLeaveQEmpty", u"i1 i2", {}, u""}),
    [](const auto& info) { return std::string(info.param.name); });

// The statement stack after Q ran (row 0 pushed last) brought into item order.
TEST(ItemValueOrder, ObjectsCutTheValuesPushedAfterThem) {
  const ItemValueRow one{u"Integer"_s, u"1"_s, {}}, two{u"Integer"_s, u"2"_s, {}}, three{u"Integer"_s, u"3"_s, {}};
  const ItemValueRow object{u"ZS Object"_s, u"7"_s, {}};
  // Pushed in the order one, two, object, three: the value after the object is lost and the third
  // item gets an empty row, so the result still has one row per item.
  EXPECT_EQ(valuesInItemOrder({three, object, two, one}, 3), (ItemValues{one, two, {}}));
  // An object pushed before the first value costs nothing; all three items keep theirs.
  EXPECT_EQ(valuesInItemOrder({three, two, one, object}, 3), (ItemValues{one, two, three}));
  // With two items the surplus value is the one pushed last, so items 1 and 2 are unaffected.
  EXPECT_EQ(valuesInItemOrder({three, two, one}, 2), (ItemValues{one, two}));
}

// An SQL value with blanks written back reads back as the one value it was, not as its words;
// a quoted text beginning with "ql" but without blank stays the String it was written as.
TEST(ItemValueOrder, AnSqlValueWithBlanksComesBackWhole) {
  // Type codes 8, 9 and 4 match the SQL, String and Integer values set below.
  const QString a = u"i5 i1 i0 i0 i0 i0 i8 sNone i6 i1 i0 i0 i0 i0 i9 sNone i7 i1 i0 i0 i0 i0 i4 sNone"_s;
  DialogPage page = read(u"i1 i2"_s, a, {});
  page.values = {{u"SQL"_s, u"qlselect Key from Material"_s, {}}, {u"String"_s, u"qlx"_s, {}}, {u"Integer"_s, u"3"_s, {}}};
  const QString q = storedText(*writeBack(page, true).q);
  DialogPage again = read(u"i1 i2"_s, a, q);
  // Stops before the indexing below if the SQL text was split at its blanks into several values.
  ASSERT_EQ(again.values.size(), 3);
  EXPECT_EQ(again.values[0], (ItemValueRow{u"SQL"_s, u"qlselect Key from Material"_s, {}}));
  // The quotes stay in this value while the SQL value above comes back without them; they are what
  // still marks it as a String and not as SQL.
  EXPECT_EQ(again.values[1], (ItemValueRow{u"String"_s, u"\"qlx\""_s, {}}));
  EXPECT_EQ(again.values[2], (ItemValueRow{u"Integer"_s, u"3"_s, {}}));
  // A second write must give the same text, so quotes already in a value may not be doubled.
  EXPECT_EQ(storedText(*writeBack(again, true).q), q);
}

// The type letter is skipped and the leading digits are read: "i12abc" gives 12. No digits, or a
// number outside -32768 to 32767, gives nothing rather than 0 or a wrapped value. The twenty-digit
// case is too long even for a 64-bit integer.
TEST(TokenNumbers, ReadSixteenBitsOrNothing) {
  EXPECT_EQ(tokenNumber(u"i-12"), -12);
  EXPECT_EQ(tokenNumber(u"i32767"), 32767);
  EXPECT_EQ(tokenNumber(u"i-32768"), -32768);
  EXPECT_EQ(tokenNumber(u"i12abc"), 12);
  EXPECT_FALSE(tokenNumber(u"i32768"));
  EXPECT_FALSE(tokenNumber(u"i99999999999999999999"));
  EXPECT_FALSE(tokenNumber(u"iabc"));
  EXPECT_FALSE(tokenNumber(u"i"));
}

// The upper limit is 99 and counts below zero are refused. The setter reports this by its result,
// so a caller has to look at it.
TEST(PageCount, IsRefusedOutsideItsRange) {
  DialogPageList pages;
  EXPECT_FALSE(pages.setPageCount(-1));
  EXPECT_FALSE(pages.setPageCount(100));
  EXPECT_TRUE(pages.setPageCount(99));
  EXPECT_EQ(pages.pageCount, 99);
}

}  // namespace
}  // namespace zelmo::designer

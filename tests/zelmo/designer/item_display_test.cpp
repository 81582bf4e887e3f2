// What the designer shows of its items: captions per label mode, value texts and states, the
// validity of values, and the check before section Q is saved; all as tables of cases.
#include "zelmo/designer/item_display.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

namespace zelmo::designer {
namespace {

using namespace Qt::StringLiterals;

// A page of one item of the given type code and source, with one value row (none when type
// and value are both null).
DialogPage oneItem(int typeCode, const char16_t* source, const char16_t* type, const char16_t* value,
                   const char16_t* valueSource = u"") {
  DialogPage page;
  // The title stands first and the pages follow, so page n is at index n. Captions run parallel to
  // the tokens.
  page.pages.tokens = {u"i100"_s, u"i101"_s};
  page.pages.captions = {u"Title"_s, u"First page"_s};
  // Counts pages without the title, hence one less than the tokens.
  page.pages.pageCount = 1;
  // An item row in stored order; only the type code and the source vary. Caption token i201 and
  // page i1 differ on purpose, so that a mix-up of caption number and position shows in the label
  // tests.
  page.items.append({QStringList{u"i201"_s, u"i1"_s, u"i0"_s, u"i0"_s, u"i0"_s, u"i0"_s, u"i%1"_s.arg(typeCode),
                                 u"s"_s + QString::fromUtf16(source)},
                     u"Thickness"_s});
  // A null type and a null value leave page.values shorter than page.items, a state the display
  // code has to cope with. An empty text still makes a row, so "no row" and "row without value"
  // are separate cases.
  if (type || value) page.values.append({QString::fromUtf16(type), QString::fromUtf16(value), QString::fromUtf16(valueSource)});
  return page;
}

// The catalogue as judging sees it: "Material" feeds combos and lists, nothing else does.
const SourceJudge kJudge{[](const QString& source) { return source == u"Material" || source == u"MirelBase.Material"; },
                         [](const QString& table) { return table.compare(u"Material", Qt::CaseInsensitive) == 0; }};

// Mode C shows the caption texts, N the numbers from the tokens without their letter, and O the
// position, where the title counts as 0 and pages and items start at 1. For the item that gives
// Thickness, 201 and 1.
TEST(ItemDisplay, CaptionsFollowTheLabelMode) {
  const DialogPage page = oneItem(4, u"None", u"Integer", u"5");
  const struct {
    const char16_t* code;
    const char16_t *title, *tab, *caption;
  } cases[] = {{u"C", u"Title", u"First page", u"Thickness"}, {u"N", u"100", u"101", u"201"}, {u"O", u"0", u"1", u"1"}};
  for (const auto& c : cases) {
    // Dereferenced unchecked: all three letters of the table must be known modes. An unknown
    // letter gives an empty optional, as tested after the loop.
    const LabelMode mode = *labelMode(c.code);
    EXPECT_EQ(titleText(page.pages, mode), QString::fromUtf16(c.title));
    EXPECT_EQ(pageTabText(page.pages, 1, mode), QString::fromUtf16(c.tab));
    EXPECT_EQ(itemCaptionText(page, 1, mode), QString::fromUtf16(c.caption));
  }
  EXPECT_FALSE(labelMode(u"X"));
}

struct DisplayCase {
  const char* name;
  int typeCode;
  // Null for both type and value means the item has no value row; an empty text means a row with
  // nothing entered.
  const char16_t *source, *type, *value;
  // True shows the value in the field, false only its type; the tooltip carries the value either
  // way.
  bool showValues;
  const char16_t *field, *tip;
  // Only check boxes and radio buttons use On and Off; the other items are expected to be Grayed
  // throughout.
  CheckState state;
};

class ValueDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(ValueDisplay, ShowsValuesOrTypes) {
  const DisplayCase& c = GetParam();
  const ItemValueDisplay shown = itemValueDisplay(oneItem(c.typeCode, c.source, c.type, c.value), 1, c.showValues);
  EXPECT_EQ(shown.fieldText, QString::fromUtf16(c.field));
  EXPECT_EQ(shown.toolTip, QString::fromUtf16(c.tip));
  EXPECT_EQ(shown.state, c.state);
}

// An edit box shows its type letter, a slash and the stored token, so Integer 5 gives "I/i5". A
// combo puts its table in front instead and keeps it when only types are shown. A list shows its
// table alone. Check boxes and radio buttons have no text, just a state: without a row the check
// box is Grayed but the radio button is Off. An image has only its key, in the tooltip.
INSTANTIATE_TEST_SUITE_P(
    Items, ValueDisplay,
    ::testing::Values(
        DisplayCase{"IntegerValue", 4, u"None", u"Integer", u"5", true, u"I/i5", u"i5", CheckState::Grayed},
        DisplayCase{"IntegerType", 4, u"None", u"Integer", u"5", false, u"Integer", u"i5", CheckState::Grayed},
        DisplayCase{"SqlValue", 8, u"None", u"SQL", u"qlselect", true, u"SQL/sqlselect", u"sqlselect", CheckState::Grayed},
        DisplayCase{"DoubleWithoutRow", 3, u"None", nullptr, nullptr, true, u"D/", u"", CheckState::Grayed},
        DisplayCase{"LetterAloneIsNoValue", 9, u"None", u"String", u"", true, u"S/", u"", CheckState::Grayed},
        DisplayCase{"ComboValue", 2, u"Material", u"String", u"S235", true, u"Material/sS235", u"Material/sS235",
                    CheckState::Grayed},
        DisplayCase{"ComboType", 2, u"Material", u"String", u"S235", false, u"Material/", u"Material/sS235", CheckState::Grayed},
        DisplayCase{"List", 5, u"ModelRole", u"String", u"ModelRole", true, u"ModelRole", u"ModelRole", CheckState::Grayed},
        DisplayCase{"CheckSet", 1, u"None", u"Integer", u"1", true, u"", u"", CheckState::On},
        DisplayCase{"CheckClear", 1, u"None", u"Integer", u"0", true, u"", u"", CheckState::Off},
        DisplayCase{"CheckEmpty", 1, u"None", u"Integer", u"", true, u"", u"", CheckState::Grayed},
        DisplayCase{"CheckWithoutRow", 1, u"None", nullptr, nullptr, true, u"", u"", CheckState::Grayed},
        DisplayCase{"RadioOn", 7, u"None", u"Integer", u"3", true, u"", u"", CheckState::On},
        DisplayCase{"RadioWithoutRow", 7, u"None", nullptr, nullptr, true, u"", u"", CheckState::Off},
        DisplayCase{"ImageKey", -1, u"12", nullptr, nullptr, true, u"", u"12", CheckState::Grayed}),
    [](const auto& info) { return std::string(info.param.name); });

// The type code and source describe the item, the type and value its row; the state is what
// judging the one against the other gives.
struct StateCase {
  const char* name;
  int typeCode;
  const char16_t *source, *type, *value;
  ValueState state;
};

class ValueStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(ValueStates, JudgeTheValueAgainstTheItem) {
  const StateCase& c = GetParam();
  const DialogPage page = oneItem(c.typeCode, c.source, c.type, c.value);
  EXPECT_EQ(itemValueState(page, 1, kJudge), c.state);
  // The page has one item, so its state alone decides both flags. They are independent: a Wrong
  // value still counts as entered, and a Missing one still counts as valid.
  const ItemsCheck check = checkAllItems(page, kJudge);
  EXPECT_EQ(check.allValid, c.state != ValueState::Wrong);
  EXPECT_EQ(check.allEntered, c.state != ValueState::Missing);
  DisplayOptions options;
  // Default options leave judging off, so even a Wrong or Missing value is shown as Normal.
  EXPECT_EQ(shownValueState(page, 1, kJudge, options), ValueState::Normal);  // nothing judged without Q
  options.judgeValues = true;
  EXPECT_EQ(shownValueState(page, 1, kJudge, options), c.state);
}

// A check box takes 1 as Normal, 2 as Missing (the grayed state) and 5 as Wrong. It accepts
// IntegerR, which a radio button refuses. A combo over an unknown table is Wrong only once it has
// a value; without one it is Missing. A list expects its own table name as value in any case, so
// MATERIAL matches Material, while Profiles counts as Missing. An SQL box accepts a String as
// well.
INSTANTIATE_TEST_SUITE_P(
    Items, ValueStates,
    ::testing::Values(StateCase{"IntegerBoxWithString", 4, u"None", u"String", u"x", ValueState::Wrong},
                      StateCase{"SqlBoxWithString", 8, u"None", u"String", u"x", ValueState::Normal},
                      StateCase{"DoubleBoxEmpty", 3, u"None", nullptr, nullptr, ValueState::Missing},
                      StateCase{"CheckIntegerR", 1, u"None", u"IntegerR", u"1", ValueState::Normal},
                      StateCase{"CheckTwoIsGrayed", 1, u"None", u"Integer", u"2", ValueState::Missing},
                      StateCase{"CheckFive", 1, u"None", u"Integer", u"5", ValueState::Wrong},
                      StateCase{"CheckDouble", 1, u"None", u"Double", u"1", ValueState::Wrong},
                      StateCase{"RadioIntegerR", 7, u"None", u"IntegerR", u"1", ValueState::Wrong},
                      StateCase{"RadioOne", 7, u"None", u"Integer", u"1", ValueState::Normal},
                      StateCase{"RadioWithoutType", 7, u"None", nullptr, nullptr, ValueState::Missing},
                      StateCase{"ComboUnknownTableWithValue", 2, u"Nowhere", u"String", u"S235", ValueState::Wrong},
                      StateCase{"ComboUnknownTableWithoutValue", 2, u"Nowhere", nullptr, nullptr, ValueState::Missing},
                      StateCase{"ComboQualified", 2, u"MirelBase.Material", u"String", u"S235", ValueState::Normal},
                      StateCase{"ListValueInOtherCase", 5, u"Material", u"String", u"MATERIAL", ValueState::Normal},
                      StateCase{"ListOtherValue", 5, u"Material", u"String", u"Profiles", ValueState::Missing},
                      StateCase{"ListUnknownTable", 5, u"Nowhere", u"String", u"Nowhere", ValueState::Wrong},
                      StateCase{"ImageIsNeverJudged", -1, u"12", nullptr, nullptr, ValueState::Normal}),
    [](const auto& info) { return std::string(info.param.name); });

// Two places can name an item's source: the value row and the last token of the item row. The row
// wins while it is filled, and clearing it brings the token back. Item numbers start at 1, so item
// 1 is values[0] and item 2 does not exist here and has no source.
TEST(ItemDisplay, ValueRowSourceWinsOverTheStoredToken) {
  DialogPage page = oneItem(2, u"Material", u"String", u"S235", u"MirelBase.Material");
  EXPECT_EQ(itemSource(page, 1), u"MirelBase.Material");
  page.values[0].source.clear();
  EXPECT_EQ(itemSource(page, 1), u"Material");
  EXPECT_EQ(itemSource(page, 2), QString());
}

}  // namespace
}  // namespace zelmo::designer

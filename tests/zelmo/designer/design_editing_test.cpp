// The designer window's commands on the model: inserts, deletes, pages, property boxes and drag
// arithmetic.
#include "zelmo/designer/design_editing.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

namespace zelmo::designer {

// gtest finds PrintTo by argument-dependent lookup, so it has to stand in BoxWrite's own
// namespace. Inside the unnamed namespace below it would not be found, and a failed comparison of
// writes would print raw bytes.
void PrintTo(const BoxWrite& w, std::ostream* os) { *os << "box " << int(w.box) << " := " << w.value; }

namespace {

using namespace Qt::StringLiterals;

// Builds a page from the item rows in `a` over a fixed D of a title and two pages. The values are
// set after reading, not derived from a Q, so a test can pair any values with its items.
DialogPage pageOf(const QString& a, const ItemValues& values = {}) {
  DialogPage page = readDialogPage(u"i100 i101 i102"_s, a, {}, {});
  page.values = values;
  return page;
}

// `k` counts from 1, like the item numbers that insertItem returns and that deleteItem, applyBox
// and moveItemToPage take.
QString rowText(const DialogPage& page, int k) { return page.items[k - 1].tokens.join(u' '); }

TEST(DesignEditing, InsertAppendsTheNewRowOfItsKindWithAnEmptyValue) {
  // No controls are passed here, so the new row stands at 0, 0 although the first item stands at
  // 3, 4. The values must grow along with the items, since the two lists are matched by position.
  DialogPage page = pageOf(u"i1 i1 i3 i4 i5 i6 i4 sNone"_s, {{u"Integer"_s, u"7"_s, {}}});
  EXPECT_EQ(insertItem(page, ItemKind::Image, 2), 2);
  EXPECT_EQ(rowText(page, 2), u"i0 i2 i0 i0 i0 i0 i-1 s0"_s);
  EXPECT_EQ(page.values.size(), 2);
  EXPECT_TRUE(page.values[1].isEmpty());
  EXPECT_EQ(paletteKind(u"ESQ"), ItemKind::EditSql);
  EXPECT_EQ(paletteKind(u"XX"), std::nullopt);
}

// The controls of every item as the designer draws them.
QList<std::optional<ItemControls>> standing(const DialogPage& page) {
  // This list runs parallel to the items, one entry for each. It has to be built anew before every
  // insert, because the previous insert added an item that now takes up room.
  QList<std::optional<ItemControls>> controls;
  for (const DialogItem& item : page.items) controls.append(itemControls(item));
  for (int p = 0; p <= 2; ++p) arrangePage(page.items, controls, p);
  return controls;
}

// A new item gets its own place in its row, clear of the items of its page as they stand.
TEST(DesignEditing, InsertGivesTheNewItemAFreePlaceOnItsPage) {
  DialogPage page = pageOf(u"i1 i1 i0 i0 i0 i0 i4 sNone i2 i2 i0 i0 i0 i0 i4 sNone"_s);
  insertItem(page, ItemKind::EditDouble, 1, standing(page));
  EXPECT_EQ(rowText(page, 3), u"i0 i1 i0 i30 i50 i50 i3 sNone"_s);
  insertItem(page, ItemKind::Image, 1, standing(page));
  EXPECT_EQ(rowText(page, 4), u"i0 i1 i0 i60 i0 i0 i-1 s0"_s);  // below both, all of its 2000 twips
  insertItem(page, ItemKind::List, 2, standing(page));
  EXPECT_EQ(rowText(page, 5), u"i0 i2 i0 i30 i0 i0 i5 sNone"_s);  // only the items of its page count
  insertItem(page, ItemKind::CheckBox, 0, standing(page));
  EXPECT_EQ(rowText(page, 6), u"i0 i0 i0 i0 i50 i20 i1 sNone"_s);  // an empty page: at the corner
}

TEST(DesignEditing, DeleteRenumbersTheLaterItemsWithTheirValues) {
  // The values equal the captions' numbers, so a value that stayed behind its item would show.
  // After item 2 is gone two items remain, and number 3 is refused as out of range.
  DialogPage page = pageOf(u"i1 i1 i0 i0 i0 i0 i4 sNone i2 i1 i0 i0 i0 i0 i4 sNone i3 i1 i0 i0 i0 i0 i4 sNone"_s,
                           {{u"Integer"_s, u"1"_s, {}}, {u"Integer"_s, u"2"_s, {}}, {u"Integer"_s, u"3"_s, {}}});
  EXPECT_TRUE(deleteItem(page, 2));
  EXPECT_FALSE(deleteItem(page, 3));
  EXPECT_EQ(rowText(page, 2), u"i3 i1 i0 i0 i0 i0 i4 sNone"_s);
  EXPECT_EQ(page.values[1].value, u"3"_s);
}

TEST(DesignEditing, ThePageCountIsHeldBetweenNoneAndNinetyNine) {
  // Each case starts from three tokens, the title and two pages. 120 is held at 99 and needs 100
  // tokens, while -4 becomes 0 and leaves the three in place.
  for (const auto& [typed, count] : {std::pair{120, 99}, {-4, 0}, {3, 3}, {0, 0}}) {
    DialogPage page = pageOf({});
    EXPECT_EQ(applyPageCount(page, typed), count) << typed;
    EXPECT_EQ(page.pages.tokens.size(), std::max<qsizetype>(3, count + 1)) << typed;  // never shortened here
    EXPECT_EQ(page.pages.captions.size(), page.pages.tokens.size());
  }
  DialogPage page = pageOf({});
  applyPageCount(page, 4);
  EXPECT_EQ(page.pages.tokens.mid(3), QStringList({u"i0"_s, u"i0"_s}));
  // Leading blanks are skipped and reading stops at the first character that is no digit. Text
  // without a number gives 0, and a number too large is held at 32767.
  EXPECT_EQ(boxNumber(u" 12ab"), 12);
  EXPECT_EQ(boxNumber(u"-7"), -7);
  EXPECT_EQ(boxNumber(u"x"), 0);
  EXPECT_EQ(boxNumber(u"99999999999999"), 32767);
}

TEST(DesignEditing, BoxesStoreTheirTokenHeldOnTheSurface) {
  // `shown` is what applyBox returns for the box to display, nullopt where the item has no such
  // box. A null `after` leaves the row unchecked. The last two cases keep their row: a list shows
  // label length 0 whatever is typed, and an image has no edit length.
  struct Case {
    const char16_t* row;
    PropertyBox box;
    int typed;
    std::optional<int> shown;
    const char16_t* after;
  } cases[] = {
      {u"i0 i1 i5 i5 i50 i50 i4 sNone", PropertyBox::X, -3, 0, u"i0 i1 i0 i5 i50 i50 i4 sNone"},
      {u"i0 i1 i5 i5 i50 i50 i4 sNone", PropertyBox::X, 5000, kMaxItemX, nullptr},
      {u"i0 i1 i5 i5 i50 i50 i4 sNone", PropertyBox::Y, 5000, kMaxItemY, nullptr},
      {u"i0 i1 i5 i5 i50 i50 i4 sNone", PropertyBox::EditLength, 77, 77, u"i0 i1 i5 i5 i50 i77 i4 sNone"},
      {u"i0 i1 i5 i5 i0 i0 i5 sT", PropertyBox::LabelLength, 500, 0, u"i0 i1 i5 i5 i0 i0 i5 sT"},
      {u"i0 i1 i5 i5 i0 i0 i-1 s1", PropertyBox::EditLength, 30, std::nullopt, u"i0 i1 i5 i5 i0 i0 i-1 s1"},
  };
  for (const Case& c : cases) {
    DialogPage page = pageOf(QString::fromUtf16(c.row));
    EXPECT_EQ(applyBox(page, 1, c.box, c.typed), c.shown) << int(c.box) << " " << c.typed;
    if (c.after) {
      EXPECT_EQ(rowText(page, 1), QString::fromUtf16(c.after));
    }
  }
}

TEST(DesignEditing, MovingToAPageResetsThePlace) {
  DialogPage page = pageOf(u"i0 i1 i5 i5 i50 i50 i4 sNone"_s);
  // The item is already on page 1, so this reports no move. The move to page 0 then clears x and y
  // but keeps both lengths.
  EXPECT_FALSE(moveItemToPage(page, 1, 1));
  EXPECT_TRUE(moveItemToPage(page, 1, 0));
  EXPECT_EQ(rowText(page, 1), u"i0 i0 i0 i0 i50 i50 i4 sNone"_s);
}

TEST(DesignEditing, DragArithmetic) {
  // Rectangles are left, top, width and height in twips, while the boxes hold units of 12 twips:
  // the caption's 120, 60 is X 10, Y 5.
  const TwipRect caption{120, 60, 600, 300}, field{720, 60, 600, 300}, arrow{1080, 60, 240, 300};
  using enum PropertyBox;
  // Results are rounded down: 120 - 150 = -30 twips gives -3, where truncation would give -2. A
  // moved edit field first takes off the caption's 600 twips: 720 - 600 + 24 = 144, so X 12. A
  // list field takes off 240 from its top: 300 - 240 + 24 = 84, so Y 7. The arrow's own 240 twips
  // count in the edit length: 600 + 36 + 240 = 876, so 73. Empty `writes` means the drag changes
  // nothing.
  struct Case {
    const char* name;
    DragPart part;
    DragMode mode;
    TwipRect control;
    int dx, dy;
    std::vector<BoxWrite> writes;
  } cases[] = {
      {"below the threshold", DragPart::Caption, DragMode::Move, caption, 14, -14, {}},
      {"twenty twips right is one unit", DragPart::Caption, DragMode::Move, caption, 20, 0, {{X, 11}, {Y, 5}}},
      {"left of the origin floors", DragPart::Caption, DragMode::Move, caption, -150, 0, {{X, -3}, {Y, 5}}},
      {"an edit field moves its caption", DragPart::EditField, DragMode::Move, field, 24, 0, {{X, 12}, {Y, 5}}},
      {"a list field stands 20 units down", DragPart::ListField, DragMode::Move, {120, 300, 600, 300}, 0, 24,
       {{X, 10}, {Y, 7}}},
      {"a combo field has no threshold", DragPart::ComboField, DragMode::Move, field, 1, 1, {{X, 10}, {Y, 5}}},
      {"a caption widens", DragPart::Caption, DragMode::Resize, caption, 30, 0, {{LabelLength, 52}}},
      {"five units or less is refused", DragPart::Caption, DragMode::Resize, caption, -540, 0, {}},
      {"an edit field widens its edit length", DragPart::EditField, DragMode::Resize, field, -24, 0, {{EditLength, 48}}},
      {"the arrow never leaves less than 21", DragPart::ComboArrow, DragMode::Resize, arrow, -900, 0,
       {{EditLength, 21}}},
      {"the arrow widens the combo", DragPart::ComboArrow, DragMode::Resize, arrow, 36, 50, {{EditLength, 73}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dragWrites(c.part, c.mode, c.control, 600, 600, c.dx, c.dy), c.writes) << c.name;
  // The resize zone is the strip at the right edge, beginning just past 600 - 48 = 552. A combo's
  // field has no such strip, as its arrow does the resizing.
  EXPECT_EQ(dragModeAt(DragPart::Caption, 553, 600), DragMode::Resize);
  EXPECT_EQ(dragModeAt(DragPart::Caption, 552, 600), DragMode::Move);
  EXPECT_EQ(dragModeAt(DragPart::ComboField, 599, 600), DragMode::Move);
  EXPECT_EQ(dragButton(DragPart::CheckOrRadio), Qt::RightButton);
}

TEST(DesignEditing, ItemsFarOffTheSurfaceAreShownOnIt) {
  // The combo lies too far right and above the top, so both directions are corrected at once.
  // Caption, field and arrow must shift by the same amount, or the parts would come apart.
  ItemControls far{ItemKind::Combo, {12000, -600, 600, 300}, {12600, -600, 360, 300}, TwipRect{12960, -600, 240, 300}};
  const ItemControls kept = keptOnSurface(far);
  EXPECT_EQ(kept.caption.left, kSurfaceWidth - kSurfaceOrigin - kVisibleEdge);
  EXPECT_EQ(kept.caption.top, 0);
  EXPECT_EQ(kept.value.left - kept.caption.left, 600);  // the item keeps its shape
  EXPECT_EQ(kept.extra->left - kept.caption.left, 960);
}

}  // namespace
}  // namespace zelmo::designer

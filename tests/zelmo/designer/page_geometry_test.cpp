// The designer's page geometry in twips: clamping, item controls, automatic placement, page
// tabs and item order.
#include "zelmo/designer/page_geometry.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

namespace zelmo::designer {

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// TwipRect and not in the unnamed one below.
void PrintTo(const TwipRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << " " << r.width << "x" << r.height << ")";
}

namespace {

using namespace Qt::StringLiterals;

// Splits a stored row into its tokens: caption, page, left, top, caption width, value width, type
// code, source. The caption text stays empty, as geometry does not need it.
DialogItem item(const QString& row) { return {row.split(u' '), {}}; }

// Beyond the limit the sign is lost: -1500 becomes 1000, not -1000, while -1000 itself is still in
// range and stays. One unit is 12 twips, so both far values put the caption at 12000.
TEST(Geometry, ClampCoordinateFoldsFarValuesToOneThousand) {
  for (const auto& [in, out] : {std::pair{1500, 1000}, {-1500, 1000}, {1000, 1000}, {-1000, -1000}, {7, 7}})
    EXPECT_EQ(clampCoordinate(in), out) << in;
  EXPECT_EQ(itemControls(item(u"i0 i1 i1500 i0 i10 i10 i4 sNone"_s))->caption.left, 12000);
  EXPECT_EQ(itemControls(item(u"i0 i1 i-1500 i0 i10 i10 i4 sNone"_s))->caption.left, 12000);
}

struct ControlsCase {
  const char* name;
  const char16_t* row;
  // Size of the loaded picture in pixels; empty while there is none.
  QSize bitmap;
  TwipRect caption, value;
  // The third part that combos and lists have: the combo's button or the list's picture. The other
  // items leave it empty.
  std::optional<TwipRect> extra;
};

class ItemControlsTable : public ::testing::TestWithParam<ControlsCase> {};

TEST_P(ItemControlsTable, PlaceTheItemFromItsRow) {
  const ControlsCase& c = GetParam();
  const std::optional<ItemControls> controls = itemControls(item(QString::fromUtf16(c.row)), c.bitmap);
  // Ends the case here if the row gives no controls, since the lines below dereference the
  // optional.
  ASSERT_TRUE(controls);
  EXPECT_EQ(controls->caption, c.caption);
  EXPECT_EQ(controls->value, c.value);
  EXPECT_EQ(controls->extra, c.extra);
}

// Edit box: left 10 x 12 = 120, caption 50 x 12 = 600, so the value starts at 720. A combo gives
// 240 of its value width to the button: 600 leaves 360 for the text, while 10 units are fewer than
// the 20 the button needs and leave 0. A list with value width 0 becomes 6000 wide. A bitmap takes
// 15 twips per pixel plus 30: 40 x 30 becomes 630 x 480, and without one the image is 2000 square.
INSTANTIATE_TEST_SUITE_P(
    Designer, ItemControlsTable,
    ::testing::Values(
        ControlsCase{"EditBox", u"i0 i1 i10 i5 i50 i30 i3 sNone", {}, {120, 60, 600, 300}, {720, 60, 360, 300}, {}},
        ControlsCase{"CheckBox", u"i0 i1 i1 i2 i50 i20 i1 sNone", {}, {12, 24, 600, 300}, {612, 24, 240, 300}, {}},
        ControlsCase{"ComboKeepsTwentyUnits", u"i0 i1 i0 i0 i50 i10 i2 sT", {}, {0, 0, 600, 300}, {600, 0, 0, 300},
                     TwipRect{600, 0, 240, 300}},
        ControlsCase{"WideCombo", u"i0 i1 i0 i0 i50 i50 i2 sT", {}, {0, 0, 600, 300}, {600, 0, 360, 300},
                     TwipRect{960, 0, 240, 300}},
        ControlsCase{"ListWithDefaultWidth", u"i0 i1 i10 i10 i50 i0 i5 sT", {}, {120, 120, 6000, 300},
                     {120, 360, 6000, 300}, TwipRect{120, 600, 6000, 1200}},
        ControlsCase{"ImageBeforeItsBitmap", u"i0 i1 i10 i10 i0 i0 i-1 s5", {}, {}, {120, 120, 2000, 2000}, {}},
        ControlsCase{"ImageAtItsBitmapSize", u"i0 i1 i10 i10 i0 i0 i-1 s5", {40, 30}, {}, {120, 120, 630, 480}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Codes 6 and 15 give an empty optional, so callers have to check before they use the result.
TEST(Geometry, CodesWithoutControlsGiveNone) {
  EXPECT_FALSE(itemControls(item(u"i0 i1 i0 i0 i0 i0 i6 sNone"_s)));
  EXPECT_FALSE(itemControls(item(u"i0 i1 i0 i0 i0 i0 i15 sselect"_s)));
}

// Items of one page arranged: each case gives the item rows and the expected rects after.
QList<std::optional<ItemControls>> arranged(const QList<DialogItem>& items, int page) {
  // Items and controls must stay parallel, so an item without controls keeps an empty entry.
  // arrangePage then moves the controls in place.
  QList<std::optional<ItemControls>> controls;
  for (const DialogItem& i : items) controls.append(itemControls(i));
  arrangePage(items, controls, page);
  return controls;
}

TEST(ArrangePage, StacksUnplacedItemsAtTheRowPitch) {
  const QList<DialogItem> items = {item(u"i0 i1 i0 i0 i0 i0 i4 sNone"_s), item(u"i0 i1 i5 i5 i10 i10 i4 sNone"_s),
                                   item(u"i0 i1 i0 i0 i0 i0 i1 sNone"_s), item(u"i0 i2 i0 i0 i0 i0 i4 sNone"_s),
                                   item(u"i0 i1 i0 i0 i0 i0 i2 sT"_s)};
  // An item counts as unplaced when left and top are both 0. On page 1 that leaves the first,
  // third and fifth item for stacking.
  const auto controls = arranged(items, 1);
  EXPECT_EQ(controls[0]->caption, (TwipRect{0, 0, 2160, 300}));
  EXPECT_EQ(controls[0]->value, (TwipRect{2160, 0, 1800, 300}));
  EXPECT_EQ(controls[1]->caption, (TwipRect{60, 60, 120, 300}));  // placed by its row
  // The placed item before it used up no row, so this one takes the second at 360.
  EXPECT_EQ(controls[2]->caption, (TwipRect{0, 360, 2160, 300}));
  EXPECT_EQ(controls[3]->caption, (TwipRect{0, 0, 0, 300}));  // another page: untouched
  EXPECT_EQ(controls[4]->caption, (TwipRect{0, 720, 2160, 300}));
  EXPECT_EQ(controls[4]->value, (TwipRect{2160, 720, 1560, 300}));
  EXPECT_EQ(controls[4]->extra, (TwipRect{3720, 720, 240, 300}));  // 1560 + 240 wide together
}

// Stored pages are shown by the host product as well: unplaced items stand at 0, 360 and 720
// twips whatever else is on the page (items placed by their rows right where they would go,
// lists, images); images are never stacked.
TEST(ArrangePage, StackedItemsKeepTheirRowsWhateverElseStandsOnThePage) {
  const QList<DialogItem> items = {item(u"i0 i1 i0 i0 i0 i0 i-1 s0"_s),  // an image without a place
                                   item(u"i0 i1 i0 i1 i50 i50 i4 sNone"_s),  // over the first row
                                   item(u"i0 i1 i0 i0 i0 i0 i5 sT"_s),
                                   item(u"i0 i1 i10 i30 i50 i50 i4 sNone"_s),  // over the second row
                                   item(u"i0 i1 i0 i0 i50 i50 i2 sT"_s),
                                   item(u"i0 i1 i10 i10 i0 i0 i-1 s0"_s),
                                   item(u"i0 i1 i0 i0 i0 i0 i9 sNone"_s)};
  const auto controls = arranged(items, 1);
  // An image at 0,0 is left where it is and takes no row, so the list below still gets the first
  // one.
  EXPECT_EQ(controls[0]->value, (TwipRect{0, 0, 2000, 2000}));
  // Left is 0 but top is 1, and that is enough to count as placed; 1 x 12 gives 12.
  EXPECT_EQ(controls[1]->caption, (TwipRect{0, 12, 600, 300}));
  EXPECT_EQ(controls[2]->caption, (TwipRect{0, 0, 6000, 300}));
  EXPECT_EQ(controls[2]->value, (TwipRect{0, 240, 6000, 300}));
  // Stacking sets the picture 300 below the caption, closer than the 480 that itemControls gives a
  // list.
  EXPECT_EQ(controls[2]->extra, (TwipRect{0, 300, 6000, 1200}));
  EXPECT_EQ(controls[3]->caption, (TwipRect{120, 360, 600, 300}));
  // Unplaced but with widths of its own: only the position is assigned, and the caption stays at
  // 50 x 12 = 600 instead of the default 2160.
  EXPECT_EQ(controls[4]->caption, (TwipRect{0, 360, 600, 300}));
  EXPECT_EQ(controls[4]->value, (TwipRect{600, 360, 360, 300}));
  EXPECT_EQ(controls[4]->extra, (TwipRect{960, 360, 240, 300}));
  EXPECT_EQ(controls[5]->value, (TwipRect{120, 120, 2000, 2000}));
  // The third stacked item, so 2 x 360 = 720; neither the images nor the placed items shift it.
  EXPECT_EQ(controls[6]->caption, (TwipRect{0, 720, 2160, 300}));
  EXPECT_EQ(controls[6]->value, (TwipRect{2160, 720, 1800, 300}));
}

// The free room an item inserted from the palette takes: the first row of the left column that
// it covers nothing in, else the first column right of the items.
TEST(FreePlace, FirstRowThenColumnWithoutCoveringAnything) {
  const TwipRect edit{0, 0, 1200, 300};
  EXPECT_EQ(freePlace(edit, {}), QPoint(0, 0));
  // Row 0 is taken, and at 360 the box would reach down to 660 and into the item that starts at
  // 420. That item ends at 720, and touching an edge does not count as covering.
  EXPECT_EQ(freePlace(edit, {{0, 0, 3960, 300}, {120, 420, 600, 300}}), QPoint(0, 720));
  EXPECT_EQ(freePlace({0, 0, 6000, 1500}, {{0, 360, 600, 300}}), QPoint(0, 720));  // a list is tall
  // No row of the left column serves, so the image goes 120 beyond the right edge at 2160.
  EXPECT_EQ(freePlace({0, 0, 2000, 2000}, {{0, 0, 2160, 3000}}), QPoint(2280, 0));  // the next column
}

// Page 0 is arranged like other pages. The expected caption is 6000 wide, not the 2160 an edit box
// gets.
TEST(ArrangePage, GivesAListItsWideCaptionAndPicture) {
  const auto controls = arranged({item(u"i0 i0 i0 i0 i0 i0 i5 sT"_s)}, 0);
  EXPECT_EQ(controls[0]->caption, (TwipRect{0, 0, 6000, 300}));
  EXPECT_EQ(controls[0]->value, (TwipRect{0, 240, 6000, 300}));
  EXPECT_EQ(controls[0]->extra, (TwipRect{0, 300, 6000, 1200}));
}

struct TabsCase {
  int pages;
  int rows;
  int surfaceTop;
  // Number of the tab whose rectangle is compared, counted from 1. It need not be the last page:
  // the ten-page layout is checked at 7 and at 10.
  int lastPage;
  TwipRect lastTab;
};

class PageTabs : public ::testing::TestWithParam<TabsCase> {};

TEST_P(PageTabs, FillRowsOfNine) {
  const TabsCase& c = GetParam();
  const PageTabsLayout layout = layoutPageTabs(c.pages, 4000);
  EXPECT_EQ(layout.rows, c.rows);
  EXPECT_EQ(layout.surfaceTop, c.surfaceTop);
  // The area ends 250 below the surface, whose height of 4000 is passed in above.
  EXPECT_EQ(layout.designAreaHeight, c.surfaceTop + 4250);
  ASSERT_EQ(layout.tabs.size(), c.pages);
  // Without pages there is no tab to index, but the row count and surface top still have to hold.
  if (c.pages > 0) {
    EXPECT_EQ(layout.tabs[c.lastPage - 1], c.lastTab);
  }
}

// The first row leaves three tab widths free and starts at 230 + 3 x 922 = 2996, so it holds six
// tabs of fixed width. Later rows hold up to nine and share 8300: ten pages put four in the second
// row, each 2075 wide, with the last at 230 + 3 x 2075 = 6455. A full row gives 8300 / 9 = 922.
// Each further row lowers the surface by 300, and zero pages still count as one row.
INSTANTIATE_TEST_SUITE_P(
    Designer, PageTabs,
    ::testing::Values(TabsCase{0, 1, 800, 0, {}}, TabsCase{1, 1, 800, 1, {2996, 500, 922, 300}},
                      TabsCase{6, 1, 800, 6, {7606, 500, 922, 300}}, TabsCase{7, 2, 1100, 7, {230, 800, 8300, 300}},
                      TabsCase{10, 2, 1100, 7, {230, 800, 2075, 300}}, TabsCase{10, 2, 1100, 10, {6455, 800, 2075, 300}},
                      TabsCase{15, 2, 1100, 15, {7606, 800, 922, 300}},
                      TabsCase{16, 3, 1400, 16, {230, 1100, 8300, 300}},
                      TabsCase{11, 2, 1100, 11, {6870, 800, 1660, 300}}));  // 8300 / 5

TEST(PageTabs, NegativeCountGivesNoTabs) { EXPECT_TRUE(layoutPageTabs(-3, 0).tabs.isEmpty()); }

DialogPage fivePage() {
  DialogPage page;
  for (int i = 1; i <= 5; ++i) {
    // Token, caption and value carry the same digit, so a part that did not move along with its
    // item shows up at once.
    page.items.append({{u"i"_s + QString::number(i)}, u"c"_s + QString::number(i)});
    page.values.append({u"Integer"_s, QString::number(i), {}});
  }
  return page;
}

QString orderOf(const DialogPage& page) {
  QStringList out;
  for (qsizetype i = 0; i < page.items.size(); ++i)
    out.append(page.items[i].tokens.front() + u'/' + page.items[i].caption + u'/' + page.values[i].value);
  return out.join(u' ');
}

// Moving 5 to 2 pushes items 2 to 4 back by one. With true the values travel with their items.
// With false they stay at their positions, so item 5 takes over value 2 and the values still read
// 1 to 5. Positions 0 and 6 lie outside the list and are refused.
TEST(MoveItemOrder, RotatesRowsAndFixedValues) {
  DialogPage page = fivePage();
  ASSERT_TRUE(moveItemOrder(page, 5, 2, true));
  EXPECT_EQ(orderOf(page), u"i1/c1/1 i5/c5/5 i2/c2/2 i3/c3/3 i4/c4/4");
  page = fivePage();
  ASSERT_TRUE(moveItemOrder(page, 5, 2, false));
  EXPECT_EQ(orderOf(page), u"i1/c1/1 i5/c5/2 i2/c2/3 i3/c3/4 i4/c4/5");
  page = fivePage();
  ASSERT_TRUE(moveItemOrder(page, 2, 4, true));
  EXPECT_EQ(orderOf(page), u"i1/c1/1 i3/c3/3 i4/c4/4 i2/c2/2 i5/c5/5");
  EXPECT_FALSE(moveItemOrder(page, 0, 2, true));
  EXPECT_FALSE(moveItemOrder(page, 2, 6, true));
}

TEST(MoveItemOrder, RenumbersTheShiftedItems) {
  // Indexed by the old number less one: after moving 5 to 2, old item 2 is number 3 and old item 5
  // is number 2. This is the same order the rotation above produces, so references to items can be
  // renumbered to match.
  const int after52[] = {1, 3, 4, 5, 2};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(itemNumberAfterMove(i, 5, 2), after52[i - 1]) << i;
  const int after24[] = {1, 4, 2, 3, 5};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(itemNumberAfterMove(i, 2, 4), after24[i - 1]) << i;
}

}  // namespace
}  // namespace zelmo::designer

// The designer's page geometry: item controls, automatic placement, page tabs, item order.
#include "zelmo/designer/page_geometry.h"

#include <algorithm>
#include <cmath>

namespace zelmo::designer {
namespace {

// Turns dialog item rows, given in designer units, into rectangles in twips. itemControls builds
// the parts of one item from its row and bitmap size; arrangePage then takes those results, stacks
// the items that have no position and fills in zero lengths, changing the rectangles in place.
// itemExtent joins an item's parts into one room, and freePlace finds how far such a room must
// shift to stand clear of others. The page tabs and the item reordering are separate calculations
// that share no state with these.
constexpr int kTabsPerRow = 9;
constexpr int kTabWidth = 922;
constexpr int kTabHeight = 300;
constexpr int kLastRowWidth = 8300;
constexpr int kImageFramePixels = 1;

int twips(int units) { return clampCoordinate(units) * kTwipsPerUnit; }

// The tab row of a page (1 for the first row, which also holds three fixed tabs).
int tabRow(int page) { return int(std::floor((page + 3 - 0.1) / kTabsPerRow)) + 1; }

}  // namespace

int clampCoordinate(int value) { return value > 1000 || value < -1000 ? 1000 : value; }

// The picture is drawn pixel for pixel at the box's corner, so the box counts screen pixels;
// counted at 12 twips a pixel it would cut off a fifth of the picture.
QSize imageBoxSize(QSize bitmapPixels) {
  if (bitmapPixels.width() <= 0 || bitmapPixels.height() <= 0) return {kImageSide, kImageSide};
  // A 100 by 50 bitmap counts as 102 by 52 pixels, with one frame pixel on each side, before the
  // change to twips.
  const QSize framed = bitmapPixels + QSize(2 * kImageFramePixels, 2 * kImageFramePixels);
  return framed * kTwipsPerPixel;
}

std::optional<ItemControls> itemControls(const DialogItem& item, QSize bitmapPixels) {
  const std::optional<ItemKind> kind = item.kind();
  if (!kind) return std::nullopt;
  const int x = item.number(DialogItem::X), y = item.number(DialogItem::Y);
  const int label = item.number(DialogItem::LabelLength), edit = item.number(DialogItem::EditLength);
  const int left = twips(x), top = twips(y), labelWidth = twips(label), editWidth = twips(edit);
  // The sum is clamped as one value: x 600 and label 500 give 1000 units, so the value starts at
  // 12000 twips.
  const int valueLeft = twips(x + label);

  ItemControls controls{*kind, {left, top, labelWidth, kControlHeight}, {valueLeft, top, editWidth, kControlHeight}, {}};
  switch (*kind) {
    case ItemKind::Combo: {
      // The arrow takes 240 twips, which is 20 units, so this minimum keeps the field width from
      // going negative. With edit 30 the field gets 360 - 240 = 120 twips and the arrow starts
      // right at its end.
      const int units = std::max(edit, kMinComboUnits);
      controls.value.width = twips(units) - kComboArrowWidth;
      controls.extra = TwipRect{twips(x + label + units - kMinComboUnits), top, kComboArrowWidth, kControlHeight};
      break;
    }
    case ItemKind::List: {
      const int width = edit == 0 ? kListWidth : editWidth;
      if (edit == 0) controls.caption.width = kListWidth;
      controls.value = {left, twips(y + 20), width, kControlHeight};
      controls.extra = TwipRect{left, twips(y + 40), width, kListPictureHeight};
      break;
    }
    case ItemKind::Image: {
      const QSize box = imageBoxSize(bitmapPixels);
      controls.caption = {};
      controls.value = {left, top, box.width(), box.height()};
      break;
    }
    default:
      break;
  }
  return controls;
}

namespace {

// The comparisons are strict, so rectangles that only share an edge do not overlap.
bool overlap(const TwipRect& a, const TwipRect& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;
}

constexpr int kPageWidth = kSurfaceWidth - kSurfaceOrigin;
constexpr int kPageHeight = kSurfaceHeight - kSurfaceOrigin;
constexpr int kColumnGap = 120;

// An item's controls with the default widths of its zero lengths; one stacked by the automatic
// placement stands at its row's top first.
void layOut(const DialogItem& item, ItemControls& c, std::optional<int> stackedTop) {
  // A list or combo must arrive with extra set, as itemControls leaves it, because it is
  // dereferenced below without a test. Stacking comes before the default widths, since those place
  // the later parts from the final caption.left.
  const bool list = c.kind == ItemKind::List, combo = c.kind == ItemKind::Combo;
  if (stackedTop) {
    const int top = *stackedTop;
    c.caption.left = 0;
    c.caption.top = top;
    if (list) {
      c.value.left = 0;
      c.value.top = top + 240;  // under its caption, as placement from the row puts it
      c.extra->left = 0;
      c.extra->top = top + 300;
    } else {
      c.value.left = c.caption.width;
      c.value.top = top;
      if (combo) *c.extra = {c.caption.width + c.value.width, top, c.extra->width, c.extra->height};
    }
  }
  if (item.number(DialogItem::LabelLength) == 0) {
    if (list) {
      c.caption.width = kListWidth;
      c.extra->width = c.caption.width;
    } else {
      c.caption.width = kDefaultCaptionWidth;
      c.value.left = c.caption.left + c.caption.width;
      if (combo) c.extra->left = c.caption.left + c.caption.width + c.value.width;
    }
  }
  // This runs after the label default because the arrow is placed from value.left. A stacked combo
  // with both lengths zero gets its field at 2160, 1560 wide, and its arrow at 3720.
  if (item.number(DialogItem::EditLength) == 0) {
    if (list) {
      c.value.width = kListWidth;
    } else if (combo) {
      c.value.width = kDefaultComboWidth;
      c.extra->left = c.value.left + c.value.width;
    } else {
      c.value.width = kDefaultValueWidth;
    }
  }
}

}  // namespace

void arrangePage(const QList<DialogItem>& items, QList<std::optional<ItemControls>>& controls, int page) {
  int stacked = 0;
  for (qsizetype i = 0; i < items.size() && i < controls.size(); ++i) {
    const DialogItem& item = items[i];
    if (!controls[i] || controls[i]->kind == ItemKind::Image || item.number(DialogItem::Page) != page) continue;
    const bool automatic = item.number(DialogItem::X) == 0 && item.number(DialogItem::Y) == 0;
    // The counter advances only for automatic items, so positioned ones leave no empty row. The
    // third automatic item stands at 2 * 360 = 720.
    layOut(item, *controls[i], automatic ? std::optional(stacked++ * kRowPitch) : std::nullopt);
  }
}

TwipRect itemExtent(const ItemControls& c) {
  TwipRect box = c.value;
  const auto join = [&box](const TwipRect& r) {
    // Right and bottom are taken before left and top move, because they depend on the old corner.
    const int right = std::max(box.left + box.width, r.left + r.width);
    const int bottom = std::max(box.top + box.height, r.top + r.height);
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.width = right - box.left;
    box.height = bottom - box.top;
  };
  // An image's caption is an empty rectangle at 0, 0; joining it would stretch the room to the
  // page corner.
  if (c.kind != ItemKind::Image) join(c.caption);
  if (c.extra) join(*c.extra);
  return box;
}

QPoint freePlace(const TwipRect& room, const QList<TwipRect>& taken) {
  const auto covers = [&](int left, int top) {
    const TwipRect at{room.left + left, room.top + top, room.width, room.height};
    return std::any_of(taken.begin(), taken.end(), [&](const TwipRect& t) { return overlap(at, t); });
  };
  QList<int> lefts{0};
  for (const TwipRect& t : taken) lefts.append(t.left + t.width + kColumnGap);
  std::sort(lefts.begin(), lefts.end());
  lefts.erase(std::unique(lefts.begin(), lefts.end()), lefts.end());
  for (const int left : lefts) {
    if (left < 0) continue;
    // The columns are sorted, so once one is too far right the later ones are too.
    if (room.left + left + room.width > kPageWidth) break;
    for (int top = 0; room.top + top + room.height <= kPageHeight; top += kRowPitch)
      if (!covers(left, top)) return {left, top};
  }
  // The search restarts at the top without the surface limits, so a room too wide for the surface
  // still gets the first clear row. It ends because the rows finally pass the lowest taken rect.
  int top = 0;
  while (covers(0, top)) top += kRowPitch;
  return {0, top};
}

PageTabsLayout layoutPageTabs(int pageCount, int surfaceHeight) {
  PageTabsLayout layout;
  const int pages = std::clamp(pageCount, 0, kMaxPageCount);
  layout.rows = tabRow(pages);
  // This equals the bottom edge of the last tab row: with one row, 500 + 300 = 800.
  layout.surfaceTop = layout.rows * kTabHeight + 500;
  layout.designAreaHeight = layout.surfaceTop + surfaceHeight + 250;
  for (int i = 1; i <= pages; ++i) {
    const int row = tabRow(i);
    // Places count from 0. Page 1 gets place 3, after the fixed tabs, and page 6 gets place 8;
    // page 7 starts row 2 at place 0. With 10 pages the last row holds four tabs, each 8300 / 4 =
    // 2075 wide.
    const int place = i - kTabsPerRow * row + 12 - 1;
    int width = kTabWidth;
    if (row == layout.rows && row > 1)  // the last row shares its width, halves to the even one
      width = int(std::nearbyint(double(kLastRowWidth) / (pages - kTabsPerRow * row + 12)));
    layout.tabs.append({place * width + 230, row * kTabHeight + 200, width, kTabHeight});
  }
  return layout;
}

bool moveItemOrder(DialogPage& page, int from, int to, bool fixValues) {
  const int count = int(page.items.size());
  if (from < 1 || to < 1 || from > count || to > count) return false;
  page.items.move(from - 1, to - 1);
  // A value list shorter than the items is left alone, and the move still counts as done.
  if (fixValues && page.values.size() >= count) page.values.move(from - 1, to - 1);
  return true;
}

int itemNumberAfterMove(int item, int from, int to) {
  if (item == from) return to;
  // Moving 4 to 2 turns 2 into 3 and 3 into 4; moving 2 to 4 turns 3 into 2 and 4 into 3. Numbers
  // outside the span stay.
  if (to < from && item >= to && item < from) return item + 1;
  if (to > from && item > from && item <= to) return item - 1;
  return item;
}

}  // namespace zelmo::designer

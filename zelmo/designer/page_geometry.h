// Where the designer draws a dialog page: the controls of each item, automatic placement and
// default widths, the page tabs, and giving an item another order number. All in twips.
#pragma once

#include "zelmo/designer/dialog_page.h"
#include "zelmo/language/twips.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <optional>

namespace zelmo::designer {

// The design surface in twips, and where item coordinates count from inside it.
inline constexpr int kSurfaceWidth = 8300;
inline constexpr int kSurfaceHeight = 3300;
inline constexpr int kSurfaceOrigin = 120;

inline constexpr int kTwipsPerUnit = 12;
using language::kTwipsPerPixel;
inline constexpr int kRowPitch = 360;
inline constexpr int kControlHeight = 300;       // one line of caption, field or box
inline constexpr int kListPictureHeight = 1200;  // the list's picture of its rows
inline constexpr int kImageSide = 2000;          // an image box until its bitmap is drawn
inline constexpr int kComboArrowWidth = 240;
inline constexpr int kMinComboUnits = 20;        // a combo field and its arrow together
inline constexpr int kDefaultCaptionWidth = 2160;
inline constexpr int kListWidth = 6000;
inline constexpr int kDefaultValueWidth = 1800;  // check box, radio button, edit box
inline constexpr int kDefaultComboWidth = 1560;

struct TwipRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const TwipRect&) const = default;
};

// A designer value as drawn: beyond +-1000 units it becomes 1000 (-1500 too); the row keeps it.
int clampCoordinate(int value);

// The controls of one item: the caption and value parts, and the combo's arrow or the list's
// picture. An image has its box as value and no caption.
struct ItemControls {
  ItemKind kind = ItemKind::EditInteger;
  TwipRect caption;
  TwipRect value;
  std::optional<TwipRect> extra;
};

// The box of an image item, in twips: kImageSide square until its bitmap has a size, then the
// bitmap and its one-pixel frame each way, in screen pixels.
QSize imageBoxSize(QSize bitmapPixels);

// The controls an item row asks for; nullopt for a type code without controls. An image's box
// is imageBoxSize of its bitmap.
std::optional<ItemControls> itemControls(const DialogItem& item, QSize bitmapPixels = {});

// Automatic placement and default widths for the items of one designer page (0: hidden items):
// items at x = y = 0 stack in item order at the row pitch from the top, whatever else stands on
// the page; images keep their place. Zero lengths take default widths.
// controls holds one entry per item (nullopt for items without controls).
void arrangePage(const QList<DialogItem>& items, QList<std::optional<ItemControls>>& controls, int page);

// The room an item's controls take together.
TwipRect itemExtent(const ItemControls& controls);

// How far an item's room, as it stands at the page's corner, moves to cover none of the taken
// rects: the first row (at the row pitch from the top) of the first column where it does and
// stays on the surface; a column starts at the left edge or right of a taken rect. Below
// everything at the left edge when the surface has no such room.
QPoint freePlace(const TwipRect& room, const QList<TwipRect>& taken);

// The page tabs and the window parts below the design area, for a page count.
struct PageTabsLayout {
  int rows = 1;
  int surfaceTop = 0;      // the design surface inside the design area
  int designAreaHeight = 0;
  QList<TwipRect> tabs;    // pages 1..N
};
PageTabsLayout layoutPageTabs(int pageCount, int surfaceHeight);

// Gives item `from` the order number `to` (both from 1): rows and captions rotate, and the
// values too when they are fixed to their items; otherwise the moved item takes the value of
// the place it lands on. False when a number is out of range.
bool moveItemOrder(DialogPage& page, int from, int to, bool fixValues);
// The number an item has after item `from` took order number `to`.
int itemNumberAfterMove(int item, int from, int to);

}  // namespace zelmo::designer

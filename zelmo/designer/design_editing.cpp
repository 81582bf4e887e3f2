// The designer window's commands on the dialog-page model, as pure functions.
#include "zelmo/designer/design_editing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zelmo::designer {
using namespace Qt::StringLiterals;
namespace {

// In twips, and reached by either axis alone: a drag by (14, 14) stays below it, one by (15, 0)
// counts.
constexpr int kDragThreshold = 15;
constexpr int kResizeZone = 48;
constexpr int kMinResizeUnits = 5;
constexpr int kListBelowCaption = 20;  // units between a list's caption and its field
constexpr int kListDefaultUnits = kListWidth / kTwipsPerUnit;

// Rounds down on both sides of zero: -1 twip gives unit -1, where an integer division would give
// 0.
int floorUnits(int twips) { return int(std::floor(double(twips) / kTwipsPerUnit)); }

bool validItem(const DialogPage& page, int item) { return item >= 1 && item <= page.items.size(); }

}  // namespace

std::optional<ItemKind> paletteKind(QStringView key) {
  static const std::pair<QStringView, ItemKind> kKeys[] = {
      {u"ED", ItemKind::EditDouble}, {u"EI", ItemKind::EditInteger}, {u"ESQ", ItemKind::EditSql},
      {u"ES", ItemKind::EditString}, {u"CH", ItemKind::CheckBox},    {u"RA", ItemKind::Radio},
      {u"CO", ItemKind::Combo},      {u"LI", ItemKind::List},        {u"IM", ItemKind::Image}};
  // Keys are compared whole and with their case, so "ES" and "ESQ" can't be mixed up whatever
  // their order here.
  for (const auto& [k, kind] : kKeys)
    if (k == key) return kind;
  return std::nullopt;
}

namespace {

// Where a new item stands, in designer units: clear of the items of its page as they stand. The
// place is rounded up to whole units, so that the item stays clear.
QPoint placeOfNewItem(const DialogItem& item, const QList<DialogItem>& items,
                      const QList<std::optional<ItemControls>>& standing) {
  // A list of one, because arrangePage takes the items and their controls as parallel lists.
  QList<std::optional<ItemControls>> alone{itemControls(item)};
  if (!alone[0]) return {};
  const int page = item.number(DialogItem::Page);
  arrangePage({item}, alone, page);  // its default widths, at the page's corner
  QList<TwipRect> taken;
  // Items past the end of standing count as taking no room, so with the default empty list the new
  // item is placed as if its page were empty.
  for (qsizetype i = 0; i < items.size() && i < standing.size(); ++i)
    if (standing[i] && items[i].number(DialogItem::Page) == page) taken.append(itemExtent(*standing[i]));
  const QPoint place = freePlace(itemExtent(*alone[0]), taken);
  const auto units = [](int twips) { return int(std::ceil(double(twips) / kTwipsPerUnit)); };
  // The caps come last and win over the free place, so the item can still be grabbed on a full
  // page.
  return {std::min(units(place.x()), kMaxItemX), std::min(units(place.y()), kMaxItemY)};
}

}  // namespace

int insertItem(DialogPage& page, ItemKind kind, int onPage, const QList<std::optional<ItemControls>>& standing) {
  int label = 50, edit = 50;
  QString source = u"sNone"_s;
  switch (kind) {
    case ItemKind::CheckBox: case ItemKind::Radio: edit = 20; break;
    case ItemKind::List: label = edit = 0; break;
    // The consistency check accepts only digits as an image's source; "None" would be reported
    // there.
    case ItemKind::Image: label = edit = 0; source = u"s0"_s; break;
    default: break;
  }
  const auto i = [](int n) { return u'i' + QString::number(n); };
  // The tokens stand in the order of DialogItem's Token values. The page has to be set already,
  // since placeOfNewItem compares with the items of that page; x and y stay 0 until the place is
  // known.
  DialogItem item{{u"i0"_s, i(onPage), u"i0"_s, u"i0"_s, i(label), i(edit), i(int(kind)), source}, {}};
  const QPoint place = placeOfNewItem(item, page.items, standing);
  item.setNumber(DialogItem::X, place.x());
  item.setNumber(DialogItem::Y, place.y());
  // Value rows stand positionally for their items, so the new item's row goes right behind.
  page.values.resize(std::max(page.values.size(), page.items.size()));
  page.items.append(std::move(item));
  page.values.append(ItemValueRow{});
  return int(page.items.size());
}

bool deleteItem(DialogPage& page, int item) {
  if (!validItem(page, item)) return false;
  page.items.removeAt(item - 1);
  // The value list may be shorter than the item list, so the last items can lack a row.
  if (item <= page.values.size()) page.values.removeAt(item - 1);
  return true;
}

int boxNumber(QStringView text) {
  const QStringView t = text.trimmed();
  qsizetype end = (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) ? 1 : 0;
  const qsizetype start = end;
  while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128) ++end;
  if (end == start) return 0;
  // Nine digits after the sign always fit a long long; a longer number without leading zeros is
  // still far out of range after the cut, so the clamp holds it. "-12ab" gives -12, "99999" gives
  // 32767.
  const long long n = t.left(std::min<qsizetype>(end, start + 9)).toLongLong();
  return int(std::clamp<long long>(n, -32768, 32767));
}

// The token list has one entry more than there are pages: a count of 3 needs 4 tokens. Lowering
// the count removes neither tokens nor items; that waits for dropPagesBeyondCountAndEmpty, so
// until then the count can be raised again without loss.
int applyPageCount(DialogPage& page, int typed) {
  const int count = std::clamp(typed, 0, kMaxPageCount);
  page.pages.pageCount = count;
  while (page.pages.tokens.size() < count + 1) page.pages.tokens.append(u"i0"_s);
  while (page.pages.captions.size() < page.pages.tokens.size()) page.pages.captions.append(QString());
  return count;
}

bool moveItemToPage(DialogPage& page, int item, int toPage) {
  if (!validItem(page, item)) return false;
  DialogItem& row = page.items[item - 1];
  // An unreadable page token reads as 0, so such a row counts as hidden already.
  if (row.number(DialogItem::Page) == toPage) return false;
  row.setNumber(DialogItem::X, 0);
  row.setNumber(DialogItem::Y, 0);
  row.setNumber(DialogItem::Page, toPage);
  return true;
}

std::optional<int> applyBox(DialogPage& page, int item, PropertyBox box, int value) {
  if (!validItem(page, item)) return std::nullopt;
  DialogItem& row = page.items[item - 1];
  const std::optional<ItemKind> kind = row.kind();
  const bool length = box == PropertyBox::LabelLength || box == PropertyBox::EditLength;
  if (kind == ItemKind::Image && length) return std::nullopt;
  value = std::max(value, 0);
  // Must follow the raise to 0 and precede the caps. The returned number is the stored one, so the
  // box then shows 0 too.
  if (kind == ItemKind::List && length && value == kListDefaultUnits) value = 0;
  switch (box) {
    case PropertyBox::X: value = std::min(value, kMaxItemX); row.setNumber(DialogItem::X, value); break;
    case PropertyBox::Y: value = std::min(value, kMaxItemY); row.setNumber(DialogItem::Y, value); break;
    case PropertyBox::LabelLength:
      value = std::min(value, kMaxItemLength);
      row.setNumber(DialogItem::LabelLength, value);
      break;
    case PropertyBox::EditLength:
      value = std::min(value, kMaxItemLength);
      row.setNumber(DialogItem::EditLength, value);
      break;
  }
  return value;
}

ItemControls keptOnSurface(ItemControls c) {
  // A reference into c itself: both shifts must be worked out before any rectangle moves. With the
  // anchor's left at -30, dx is 30 and every part moves by it, which keeps the item's layout.
  const TwipRect& anchor = c.kind == ItemKind::Image ? c.value : c.caption;
  const int maxLeft = kSurfaceWidth - kSurfaceOrigin - kVisibleEdge;
  const int maxTop = kSurfaceHeight - kSurfaceOrigin - kControlHeight;
  const int dx = std::clamp(anchor.left, 0, maxLeft) - anchor.left;
  const int dy = std::clamp(anchor.top, 0, maxTop) - anchor.top;
  for (TwipRect* r : {&c.caption, &c.value}) {
    r->left += dx;
    r->top += dy;
  }
  if (c.extra) {
    c.extra->left += dx;
    c.extra->top += dy;
  }
  return c;
}

Qt::MouseButton dragButton(DragPart part) {
  return part == DragPart::CheckOrRadio ? Qt::RightButton : Qt::LeftButton;
}

DragMode dragModeAt(DragPart part, int x, int width) {
  switch (part) {
    case DragPart::ComboArrow: return DragMode::Resize;
    case DragPart::ComboField: case DragPart::CheckOrRadio: return DragMode::Move;
    // In a part 500 twips wide, x = 452 still moves and 453 resizes; a part narrower than the zone
    // only resizes.
    default: return x > width - kResizeZone ? DragMode::Resize : DragMode::Move;
  }
}

std::vector<BoxWrite> dragWrites(DragPart part, DragMode mode, const TwipRect& control, int captionWidth, int comboWidth,
                                 int dx, int dy) {
  // These parts follow even the smallest movement; the others wait for the threshold.
  const bool free = part == DragPart::ComboField || part == DragPart::CheckOrRadio;
  const bool beyond = std::abs(dx) >= kDragThreshold || std::abs(dy) >= kDragThreshold;
  if (part == DragPart::ComboArrow) {
    if (std::abs(dx) < kDragThreshold) return {};
    // The stored length covers field and arrow together. Too small a result is held at
    // kMinComboUnits + 1, while the other parts' resize below writes nothing at 5 units or fewer.
    const int units = floorUnits(comboWidth + control.width + dx);
    return {{PropertyBox::EditLength, units < kMinComboUnits + 2 ? kMinComboUnits + 1 : units}};
  }
  if (!free && !beyond) return {};
  if (mode == DragMode::Resize) {
    const int units = floorUnits(control.width + dx);
    if (units <= kMinResizeUnits) return {};
    // An image's resize names LabelLength too, which applyBox declines for images.
    const bool field = part == DragPart::EditField || part == DragPart::ListField;
    return {{field ? PropertyBox::EditLength : PropertyBox::LabelLength, units}};
  }
  // An item's x and y are those of its caption, so a field's offset from it is taken off again: a
  // field at 1200 twips behind a 900 wide caption, dragged by 60, puts the item at 360 twips.
  // Negative results are left to applyBox, which raises them to 0.
  const bool rightOfCaption = part == DragPart::EditField || part == DragPart::ComboField || part == DragPart::CheckOrRadio;
  const int x = floorUnits(control.left + dx - (rightOfCaption ? captionWidth : 0));
  const int y = floorUnits(control.top + dy) - (part == DragPart::ListField ? kListBelowCaption : 0);
  return {{PropertyBox::X, x}, {PropertyBox::Y, y}};
}

}  // namespace zelmo::designer

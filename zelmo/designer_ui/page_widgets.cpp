// The item widgets of the designer's surface: creating them from the page geometry, placing,
// showing one page, and refreshing captions, values and colours from the model.
#include "zelmo/designer_ui/page_widgets.h"

#include "zelmo/designer/design_editing.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace zelmo::designer_ui {
namespace {

using namespace Qt::StringLiterals;
using designer::CheckState;
using designer::ItemControls;
using designer::ValueState;

// The rows a list's picture shows, to look like a table.
constexpr int kPictureRowPixels = 16;
// Pixels kept free on both sides of a text and to the left of a check box or radio indicator.
constexpr int kTextMargin = 2;

// Used in the default branch of refresh: a kind that has no case of its own there and is no edit
// box gets neither text nor tool tip.
bool isEditBox(ItemKind kind) {
  return kind == ItemKind::EditDouble || kind == ItemKind::EditInteger || kind == ItemKind::EditSql ||
         kind == ItemKind::EditString;
}

// The bitmap key an image item names; 0 when it names none.
int bitmapKey(const designer::DialogItem& item) {
  // toInt clears ok for text that is no number or overflows an int. " 12 " gives 12, while "12a",
  // "-3" and an empty source give 0, for which picture() returns a null image.
  bool ok = false;
  const int key = item.source().trimmed().toInt(&ok);
  return ok && key > 0 ? key : 0;
}

// The caption may be null, as for images, but the value widget must exist. withExtra is true for
// combos and lists, so that the arrow or the row picture shows the same tip as the field.
void setToolTips(const ItemWidgets& widgets, const QString& tip, bool withExtra) {
  if (widgets.caption) widgets.caption->setToolTip(tip);
  widgets.value->setToolTip(tip);
  if (withExtra && widgets.extra) widgets.extra->setToolTip(tip);
}

// Hides an item's widgets at once and deletes them later: one may be handling the event that
// removed it.
void discard(const ItemWidgets& widgets) {
  for (ItemPartWidget* w : widgets.parts()) {
    w->hide();
    w->deleteLater();
  }
}

// Reads the twips each widget keeps, not its pixel geometry, so positions pass through here
// without rounding.
ItemControls controlsOf(const ItemWidgets& widgets) {
  ItemControls c;
  c.kind = widgets.kind;
  if (widgets.caption) c.caption = widgets.caption->pageRect();
  c.value = widgets.value->pageRect();
  if (widgets.extra) c.extra = widgets.extra->pageRect();
  return c;
}

void setControls(const ItemWidgets& widgets, const ItemControls& c) {
  if (widgets.caption) widgets.caption->setPageRect(c.caption);
  widgets.value->setPageRect(c.value);
  // The extra part is moved only when both sides have one; this function neither creates nor
  // removes widgets.
  if (widgets.extra && c.extra) widgets.extra->setPageRect(*c.extra);
}

void drawSunkenFrame(QPainter& painter, const QWidget& widget, const QRect& rect) {
  QStyleOptionFrame frame;
  // initFrom also sets the rectangle and the state from the widget, so the lines that change them
  // must come after it.
  frame.initFrom(&widget);
  frame.rect = rect;
  frame.lineWidth = 1;
  frame.state |= QStyle::State_Sunken;
  widget.style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, &widget);
}

}  // namespace

// Rounds to the nearest pixel, halves away from zero. Going to pixels and back can therefore shift
// a value by up to half a pixel, which is why ItemPartWidget keeps its own rectangle in twips.
int toPixels(int twips) { return int(std::lround(double(twips) / kTwipsPerPixel)); }
int toTwips(int pixels) { return pixels * kTwipsPerPixel; }

QRect surfaceRect(const TwipRect& rect) {
  // Position and size are rounded separately, so the right or bottom edge can lie a pixel away
  // from where rounding that edge itself would put it.
  return {toPixels(rect.left + kSurfaceOrigin), toPixels(rect.top + kSurfaceOrigin), toPixels(rect.width),
          toPixels(rect.height)};
}

TwipRect pageRect(const QRect& pixels) {
  // Undoes surfaceRect to the precision of a pixel: the surface's own corner, pixel 0,0, comes
  // back as -120,-120 twips.
  return {toTwips(pixels.left()) - kSurfaceOrigin, toTwips(pixels.top()) - kSurfaceOrigin, toTwips(pixels.width()),
          toTwips(pixels.height())};
}

// 0xFF8040 gives red 0x40 = 64, green 0x80 = 128 and blue 0xFF = 255. The top eight bits are
// ignored.
QColor settingsColour(uint32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

StateColours stateColours(ValueState state, const designer::DesignerColours& colours) {
  switch (state) {
    case ValueState::Wrong: return {settingsColour(colours.wrongBack), settingsColour(colours.wrongText)};
    case ValueState::Missing: return {settingsColour(colours.missingBack), settingsColour(colours.missingText)};
    case ValueState::Normal: break;
  }
  // Default QColors are invalid, which makes backColour and textColour fall back to the palette.
  // Passing them to setColours thus also takes an earlier colouring away.
  return {};
}

ItemPartWidget::ItemPartWidget(ItemKind kind, ItemPart part, QWidget* surface)
    : QWidget(surface), kind_(kind), part_(part) {
  setFocusPolicy(Qt::NoFocus);
  // With this attribute Qt does not clear the background before paintEvent, so every path there
  // has to fill the whole rectangle. The image box goes without it.
  setAttribute(Qt::WA_OpaquePaintEvent, kind != ItemKind::Image || part != ItemPart::Value);
  // Hidden explicitly, since a child made before its parent is shown would otherwise appear
  // together with it. showPage, addItem and placeItem decide later what is visible.
  hide();
}

void ItemPartWidget::setTag(int page, int item) {
  page_ = page;
  // The page is stored before this return because an item can change its page and keep its number.
  // The object name depends on the number alone; item_ starts at 0 and numbers at 1, so the first
  // call sets the name.
  if (item == item_) return;
  item_ = item;
  static const QString kPartNames[] = {u"caption"_s, u"value"_s, u"extra"_s};
  // The names are indexed by ItemPart and must stay in the order of that enum.
  setObjectName(u"item%1_%2"_s.arg(item).arg(kPartNames[int(part_)]));
}

void ItemPartWidget::setPageRect(const TwipRect& rect) {
  const QRect pixels = surfaceRect(rect);
  // Both are compared: two twip rectangles can share the same pixels and the new one must still be
  // stored, and a widget whose geometry was set directly must be put back even if its twips are
  // unchanged.
  if (rect == twips_ && geometry() == pixels) return;
  twips_ = rect;
  setGeometry(pixels);
}

void ItemPartWidget::setText(const QString& text) {
  // Unchanged text causes no repaint, so refresh can call the setters for every item each time.
  if (text == text_) return;
  text_ = text;
  update();
}

void ItemPartWidget::setCheckState(CheckState state) {
  if (state == state_) return;
  state_ = state;
  update();
}

void ItemPartWidget::setColours(const QColor& back, const QColor& text) {
  if (back == back_ && text == fore_) return;
  back_ = back;
  fore_ = text;
  update();
}

QColor ItemPartWidget::backColour() const { return back_.isValid() ? back_ : palette().color(QPalette::Base); }
QColor ItemPartWidget::textColour() const { return fore_.isValid() ? fore_ : palette().color(QPalette::Text); }

void ItemPartWidget::setImage(const QImage& image) {
  // Copies of one QImage share a cache key, so the picture kept by PageWidgets is recognised
  // without comparing pixels. Two null images both have key 0 and count as equal.
  if (image.cacheKey() == image_.cacheKey()) return;
  image_ = image;
  update();
}

void ItemPartWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect all = rect();
  // True for the value parts that get a sunken frame around a text; for images, which have their
  // own branch, it only shifts the text by a pixel.
  const bool field = part_ == ItemPart::Value && kind_ != ItemKind::CheckBox && kind_ != ItemKind::Radio;
  const bool arrow = part_ == ItemPart::Extra && kind_ == ItemKind::Combo;
  const bool picture = part_ == ItemPart::Extra && kind_ == ItemKind::List;

  if (arrow) {
    painter.fillRect(all, palette().color(QPalette::Window));  // behind the button's rounded corners
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = all;
    style()->drawControl(QStyle::CE_PushButtonBevel, &button, &painter, this);
    QStyleOption indicator;
    indicator.initFrom(this);
    // Leaves room for the bevel: a button of 16 by 20 pixels gets an arrow area of 10 by 10.
    indicator.rect = all.adjusted(3, 5, -3, -5);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &indicator, &painter, this);
    return;
  }
  // The fill comes first because frames, lines, indicator and text are all drawn over it.
  painter.fillRect(all, backColour());
  if (kind_ == ItemKind::Image) {
    if (!image_.isNull()) painter.drawImage(QPoint(1, 1), image_);
    drawSunkenFrame(painter, *this, all);
  } else if (picture) {
    painter.setPen(palette().color(QPalette::Mid));
    // Lines start one row down and stop before the bottom: at a height of 50 they lie at 16, 32
    // and 48. The upright line at a third of the width then makes two columns.
    for (int y = kPictureRowPixels; y < all.height(); y += kPictureRowPixels) painter.drawLine(1, y, all.width() - 2, y);
    painter.drawLine(all.width() / 3, 1, all.width() / 3, all.height() - 2);
    drawSunkenFrame(painter, *this, all);
    return;
  } else if (field) {
    drawSunkenFrame(painter, *this, all);
  } else if (part_ == ItemPart::Value) {
    QStyleOptionButton box;
    box.initFrom(this);
    const QStyle::PrimitiveElement element =
        kind_ == ItemKind::CheckBox ? QStyle::PE_IndicatorCheckBox : QStyle::PE_IndicatorRadioButton;
    const QSize size(style()->pixelMetric(kind_ == ItemKind::CheckBox ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth),
                     style()->pixelMetric(kind_ == ItemKind::CheckBox ? QStyle::PM_IndicatorHeight : QStyle::PM_ExclusiveIndicatorHeight));
    // Centred vertically: an indicator 13 high in a widget 20 high starts at pixel 3.
    box.rect = QRect(QPoint(kTextMargin, (all.height() - size.height()) / 2), size);
    box.state &= ~QStyle::State_HasFocus;
    box.state |= state_ == CheckState::On ? QStyle::State_On : state_ == CheckState::Grayed ? QStyle::State_NoChange : QStyle::State_Off;
    // A grayed radio button carries State_Off as well, so that the style draws it as not selected.
    if (state_ == CheckState::Grayed && kind_ == ItemKind::Radio) box.state |= QStyle::State_Off;
    style()->drawPrimitive(element, &box, &painter, this);
    // The text of a check box or radio button belongs to its caption widget, so nothing more is
    // drawn here.
    return;
  }
  if (text_.isEmpty()) return;
  painter.setPen(textColour());
  // A field loses one more pixel on the left to clear its frame: 40 pixels of width leave 35 for
  // the text, and a longer text ends in an ellipsis.
  const QRect textRect = all.adjusted(kTextMargin + (field ? 1 : 0), 0, -kTextMargin, 0);
  const Qt::Alignment align = kind_ == ItemKind::Image ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
  painter.drawText(textRect, int(align) | Qt::TextSingleLine, painter.fontMetrics().elidedText(text_, Qt::ElideRight, textRect.width()));
}

QList<ItemPartWidget*> ItemWidgets::parts() const {
  QList<ItemPartWidget*> all;
  // The order matters to create: the first entry is the caption, or the value for an image, and
  // that is the lowest widget of the item's stack.
  for (ItemPartWidget* w : {caption, value, extra})
    if (w) all.append(w);
  return all;
}

PageWidgets::PageWidgets(QWidget* surface, BitmapLookup bitmaps) : surface_(surface), bitmaps_(std::move(bitmaps)) {}

PageWidgets::~PageWidgets() {
  // Widgets already discarded have left items_ and are deleted by the event loop, so none is
  // deleted twice here. The surface owns the same widgets as its children and must outlive this
  // object.
  for (const ItemWidgets& item : items_) qDeleteAll(item.parts());
}

void PageWidgets::setEventFilter(QObject* filter) {
  // Kept so that create can give the filter to widgets made later. Without mouse tracking Qt
  // reports movements only while a button is held.
  filter_ = filter;
  for (const ItemWidgets& item : std::as_const(items_))
    for (ItemPartWidget* w : item.parts()) {
      w->installEventFilter(filter);
      w->setMouseTracking(true);
    }
}

void PageWidgets::build(const DialogPage& page) {
  for (const ItemWidgets& item : std::as_const(items_)) discard(item);
  items_.clear();
  int lastPage = 0;
  for (int item = 1; item <= page.items.size(); ++item) {
    create(page, item);
    // Items may lie on pages beyond the page count. With a count of 2 and an item on page 4, pages
    // 0 to 4 are arranged, page 0 holding the hidden items. Arranging waits until all widgets
    // exist, because it starts from where they stand.
    lastPage = std::max(lastPage, page.items[item - 1].number(designer::DialogItem::Page));
  }
  for (int p = 0; p <= std::max(lastPage, page.pages.pageCount); ++p) arrangePage(page, p);
  // -10 means that showPage has not been called yet; the new widgets then stay hidden as
  // constructed.
  if (shownPage_ != -10) showPage(shownPage_);
}

void PageWidgets::addItem(const DialogPage& page, int item) {
  create(page, item);
  // find gives null when the row has no controls and create therefore made nothing.
  if (const ItemWidgets* added = find(item))
    for (ItemPartWidget* w : added->parts()) w->setVisible(added->page == shownPage_);
}

QImage PageWidgets::picture(int key) {
  if (key <= 0 || !bitmaps_) return {};
  auto found = pictures_.find(key);
  // A null answer is kept too, so a missing bitmap is asked for once and not at every refresh,
  // until forgetPicture drops it.
  if (found == pictures_.end()) found = pictures_.insert(key, bitmaps_(key));
  return *found;
}

std::optional<ItemControls> PageWidgets::rowControls(const designer::DialogItem& row) {
  const QSize bitmap = row.kind() == ItemKind::Image ? picture(bitmapKey(row)).size() : QSize();
  return designer::itemControls(row, bitmap);
}

void PageWidgets::create(const DialogPage& page, int item) {
  if (item < 1 || item > page.items.size()) return;
  const designer::DialogItem& row = page.items[item - 1];
  const std::optional<ItemControls> controls = rowControls(row);
  // Such an item leaves a gap: if item 2 has no controls, items_ holds 1 and 3. An index into
  // items_ is therefore not an item number; use find.
  if (!controls) return;
  ItemWidgets widgets;
  widgets.item = item;
  widgets.page = row.number(designer::DialogItem::Page);
  widgets.kind = controls->kind;
  if (controls->kind != ItemKind::Image) widgets.caption = new ItemPartWidget(controls->kind, ItemPart::Caption, surface_);
  widgets.value = new ItemPartWidget(controls->kind, ItemPart::Value, surface_);
  if (controls->extra) widgets.extra = new ItemPartWidget(controls->kind, ItemPart::Extra, surface_);
  for (ItemPartWidget* w : widgets.parts()) {
    w->setTag(widgets.page, item);
    if (filter_) {
      w->installEventFilter(filter_);
      w->setMouseTracking(true);
    }
  }
  setControls(widgets, *controls);
  // Items stack in number order; an item's value field lies above its caption and its other
  // part (a list's field stays readable over the picture of its rows).
  const auto behind = std::find_if(items_.begin(), items_.end(), [item](const ItemWidgets& w) { return w.item > item; });
  if (behind != items_.end()) {
    // Each call puts its widget directly below the next item's lowest one, so the last widget
    // moved ends up highest of the three; the value must come last.
    for (ItemPartWidget* w : {widgets.caption, widgets.extra, widgets.value})
      if (w) w->stackUnder(behind->parts().front());
  } else {
    // New children already lie above their older siblings in order of creation; only the value has
    // to rise over the extra part made after it.
    widgets.value->raise();
  }
  items_.insert(behind, widgets);
}

void PageWidgets::removeItem(int item) {
  for (qsizetype i = 0; i < items_.size(); ++i) {
    if (items_[i].item != item) continue;
    discard(items_.takeAt(i));
    break;
  }
  // Runs even when the removed item had no widgets, since the numbers in the model have moved all
  // the same. Removing 2 from 1, 2, 3, 4 turns 3 and 4 into 2 and 3, in place and in the same
  // stacking order.
  for (ItemWidgets& widgets : items_) {
    if (widgets.item <= item) continue;
    --widgets.item;
    for (ItemPartWidget* w : widgets.parts()) w->setTag(widgets.page, widgets.item);
  }
}

void PageWidgets::placeItem(const DialogPage& page, int item) {
  if (item < 1 || item > page.items.size()) return;
  const designer::DialogItem& row = page.items[item - 1];
  const int newPage = row.number(designer::DialogItem::Page);
  const std::optional<ItemControls> controls = rowControls(row);
  const auto at = std::find_if(items_.begin(), items_.end(), [item](const ItemWidgets& w) { return w.item == item; });
  // Read before the entry is changed or taken out. An item without widgets counts as already on
  // its new page, so only that page is arranged.
  const int oldPage = at != items_.end() ? at->page : newPage;
  if (at != items_.end() && controls && controls->kind == at->kind) {
    at->page = newPage;
    for (ItemPartWidget* w : at->parts()) {
      w->setTag(newPage, item);
      w->setVisible(newPage == shownPage_);
    }
    setControls(*at, *controls);
  } else {
    // Reached when the kind changed or the row no longer has controls; in the latter case addItem
    // creates nothing and the item simply loses its widgets.
    if (at != items_.end()) discard(items_.takeAt(at - items_.begin()));
    addItem(page, item);
  }
  if (oldPage != newPage) arrangePage(page, oldPage);
  arrangePage(page, newPage);
}

QList<std::optional<ItemControls>> PageWidgets::standing(const DialogPage& page) const {
  // Starts with an empty entry for each row; rows without widgets keep it. The range check covers
  // a page that has fewer rows than items_ knows.
  QList<std::optional<ItemControls>> controls(page.items.size());
  for (const ItemWidgets& widgets : items_)
    if (widgets.item >= 1 && widgets.item <= page.items.size()) controls[widgets.item - 1] = controlsOf(widgets);
  return controls;
}

void PageWidgets::arrangePage(const DialogPage& page, int designerPage) {
  QList<std::optional<ItemControls>> controls = standing(page);
  // The list goes in as the widgets stand and is read back afterwards. The namespace is needed, as
  // the bare name would mean this member function.
  designer::arrangePage(page.items, controls, designerPage);
  for (const ItemWidgets& widgets : items_) {
    if (widgets.page != designerPage || widgets.item > controls.size() || !controls[widgets.item - 1]) continue;
    setControls(widgets, designer::keptOnSurface(*controls[widgets.item - 1]));
  }
}

void PageWidgets::showPage(int designerPage) {
  // Remembered because build, addItem and placeItem use it to decide whether the widgets they
  // handle are visible.
  shownPage_ = designerPage;
  for (const ItemWidgets& widgets : items_)
    for (ItemPartWidget* w : widgets.parts()) w->setVisible(widgets.page == designerPage);
}

void PageWidgets::refresh(const DialogPage& page, const designer::DisplayOptions& options,
                          const designer::SourceJudge& judge) {
  for (const ItemWidgets& widgets : items_) {
    const int item = widgets.item;
    const designer::ItemValueDisplay shown = designer::itemValueDisplay(page, item, options.showValues);
    if (widgets.caption) widgets.caption->setText(designer::itemCaptionText(page, item, options.labels));
    switch (widgets.kind) {
      case ItemKind::Image: {
        const bool numbered = options.labels == designer::LabelMode::OrderNumbers;
        const int key = item <= page.items.size() ? bitmapKey(page.items[item - 1]) : 0;
        // In order number mode the box shows its number in place of the picture; in other modes
        // the text is cleared, so switching leaves neither behind.
        widgets.value->setImage(numbered ? QImage() : picture(key));
        widgets.value->setText(numbered ? QString::number(item) : QString());
        widgets.value->setToolTip(shown.toolTip);
        continue;  // images are neither judged nor highlighted
      }
      case ItemKind::CheckBox:
      case ItemKind::Radio: widgets.value->setCheckState(shown.state); break;
      case ItemKind::Combo:
      case ItemKind::List:
        widgets.value->setText(shown.fieldText);
        setToolTips(widgets, shown.toolTip, true);
        break;
      default:
        if (isEditBox(widgets.kind)) {
          widgets.value->setText(shown.fieldText);
          setToolTips(widgets, shown.toolTip, false);
        }
        break;
    }
    const StateColours colours = stateColours(designer::shownValueState(page, item, judge, options), options.colours);
    // The caption is not tested for null: only images lack one, and they have left the loop body
    // above.
    widgets.caption->setColours(colours.back, colours.text);
    widgets.value->setColours(colours.back, colours.text);
    // The state colours were set first for every item, which also clears the highlight of the item
    // selected before.
    if (options.selectedItem != item) continue;
    const QColor back = surface_->palette().color(QPalette::Highlight);
    const QColor text = surface_->palette().color(QPalette::HighlightedText);
    widgets.caption->setColours(back, text);
    // The value of a check box or radio button keeps its state colours; the highlight shows on its
    // caption alone.
    if (widgets.kind != ItemKind::CheckBox && widgets.kind != ItemKind::Radio) widgets.value->setColours(back, text);
  }
}

// The pointer leads into items_, so it must not be kept across a call that adds or removes items.
const ItemWidgets* PageWidgets::find(int item) const {
  for (const ItemWidgets& widgets : items_)
    if (widgets.item == item) return &widgets;
  return nullptr;
}

const ItemWidgets* PageWidgets::owner(const QWidget* widget) const {
  for (const ItemWidgets& widgets : items_)
    for (ItemPartWidget* w : widgets.parts())
      if (w == widget) return &widgets;
  return nullptr;
}

std::optional<ItemControls> PageWidgets::controls(int item) const {
  const ItemWidgets* widgets = find(item);
  return widgets ? std::optional(controlsOf(*widgets)) : std::nullopt;
}

}  // namespace zelmo::designer_ui

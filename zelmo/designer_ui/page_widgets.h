// The widgets that show the items of a dialog page on the designer's surface: one to three per
// item, placed from the model's geometry (twips turned into pixels), showing captions, values
// and the wrong / missing / selected colours.
#pragma once

#include "zelmo/designer/item_display.h"
#include "zelmo/designer/page_geometry.h"
#include "zelmo/language/twips.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

namespace zelmo::designer_ui {

using designer::DialogPage;
using designer::ItemKind;
using designer::TwipRect;

using language::kTwipsPerPixel;
// Positions on the surface count from an origin 120 twips right of and below its corner.
inline constexpr int kSurfaceOrigin = 120;

int toPixels(int twips);
int toTwips(int pixels);
// A rectangle of the page (twips from the origin) as the surface's pixels.
QRect surfaceRect(const TwipRect& rect);
// A widget's place on the surface back in twips from the origin.
TwipRect pageRect(const QRect& pixels);

// Which of an item's controls a widget is.
enum class ItemPart { Caption, Value, Extra };

// One control of an item: a caption, an edit / combo / list field, a check box, a radio button,
// a combo's arrow, a list's picture or an image box. It paints itself, takes no focus and never
// toggles by itself; mouse events go to the designer window through event filters (or, when
// not accepted, to the surface).
class ItemPartWidget : public QWidget {
 public:
  ItemPartWidget(ItemKind kind, ItemPart part, QWidget* surface);

  ItemKind kind() const { return kind_; }
  ItemPart part() const { return part_; }
  // The tag: the page as the designer knows it (0 hidden) and the item number (from 1). The
  // object name follows the item number ("item3_caption", "item3_value", "item3_extra").
  int page() const { return page_; }
  int item() const { return item_; }
  void setTag(int page, int item);

  QString text() const { return text_; }
  void setText(const QString& text);
  designer::CheckState checkState() const { return state_; }
  void setCheckState(designer::CheckState state);
  // Back and text colours; invalid colours give the system's window colours.
  void setColours(const QColor& back, const QColor& text);
  QColor backColour() const;
  QColor textColour() const;
  // An image box's picture, drawn at its top-left corner; a null image clears the box.
  void setImage(const QImage& image);
  const QImage& image() const { return image_; }

  // The place on the page in twips, kept exact; the widget's geometry is its pixels.
  void setPageRect(const TwipRect& rect);
  const TwipRect& pageRect() const { return twips_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ItemKind kind_;
  ItemPart part_;
  int page_ = 0;
  int item_ = 0;
  QString text_;
  designer::CheckState state_ = designer::CheckState::Grayed;
  QColor back_;
  QColor fore_;
  QImage image_;
  TwipRect twips_;
};

// The controls of one item; caption is null for images, extra for all but combos and lists.
struct ItemWidgets {
  int item = 0;
  int page = 0;
  ItemKind kind = ItemKind::EditInteger;
  ItemPartWidget* caption = nullptr;
  ItemPartWidget* value = nullptr;
  ItemPartWidget* extra = nullptr;
  QList<ItemPartWidget*> parts() const;
};

// A bitmap of the picture library by key; a null image when there is none.
using BitmapLookup = std::function<QImage(int key)>;

// The widgets of every item of a page, parented to the design surface. The model stays the
// caller's: each call takes the DialogPage as it is now. Widgets an item loses are hidden and
// deleted once control returns to the event loop, since one of them may be handling the very
// event that removed it.
class PageWidgets {
 public:
  PageWidgets(QWidget* surface, BitmapLookup bitmaps = {});
  ~PageWidgets();
  PageWidgets(const PageWidgets&) = delete;
  PageWidgets& operator=(const PageWidgets&) = delete;

  QWidget* surface() const { return surface_; }
  // Every item widget, now and later, passes its events through filter first, plain mouse
  // movements included (a designer shows the resize pointer over right edges).
  void setEventFilter(QObject* filter);

  // Creates the widgets of every item (dropping earlier ones), hidden, and arranges every page.
  void build(const DialogPage& page);
  // Creates the widgets of item `item` (from 1; a new item at the end of the model), hidden
  // unless its page is shown; the caller arranges its page next.
  void addItem(const DialogPage& page, int item);
  // Removes the widgets of item `item`; the items behind it take numbers one lower.
  void removeItem(int item);
  // Places item `item`'s widgets from its row again (after a position, length, page, kind or
  // picture change) and arranges its page, and the page it left. The widgets are moved and
  // resized where they stand, so that the one under the mouse lives through a drag; only an item
  // that changed its kind, and with it its set of widgets, gets new ones.
  void placeItem(const DialogPage& page, int item);
  // Automatic placement and default widths of the items of one designer page (0: hidden), and
  // items stored beyond the surface's edges drawn at them.
  void arrangePage(const DialogPage& page, int designerPage);
  // Shows the widgets of one designer page, hides all others.
  void showPage(int designerPage);
  int shownPage() const { return shownPage_; }
  // Captions by label mode, value texts and states, and the colours of every item.
  void refresh(const DialogPage& page, const designer::DisplayOptions& options, const designer::SourceJudge& judge);
  // Reads the bitmap of key afresh the next time it is needed (the library changed it).
  void forgetPicture(int key) { pictures_.remove(key); }

  // The items in number order.
  const QList<ItemWidgets>& items() const { return items_; }
  // The widgets of an item (from 1); null when it has none (a type without controls).
  const ItemWidgets* find(int item) const;
  // The item a widget belongs to; null for any other widget.
  const ItemWidgets* owner(const QWidget* widget) const;
  // Where an item's widgets stand, in twips from the origin; nullopt when it has none.
  std::optional<designer::ItemControls> controls(int item) const;
  // The same for every item of the page, one entry per item.
  QList<std::optional<designer::ItemControls>> standing(const DialogPage& page) const;

 private:
  void create(const DialogPage& page, int item);
  std::optional<designer::ItemControls> rowControls(const designer::DialogItem& row);
  QImage picture(int key);

  QWidget* surface_;
  BitmapLookup bitmaps_;
  QObject* filter_ = nullptr;
  QList<ItemWidgets> items_;
  QHash<int, QImage> pictures_;  // bitmaps by key, read once
  int shownPage_ = -10;
};

// The colours of a value state; invalid colours for the normal one.
struct StateColours {
  QColor back;
  QColor text;
};
StateColours stateColours(designer::ValueState state, const designer::DesignerColours& colours);
// A colour as the settings store it (red in the low byte).
QColor settingsColour(uint32_t value);

}  // namespace zelmo::designer_ui

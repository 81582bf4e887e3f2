// Painting the parts of dialog items on the designer's surface.
#include "zelmo/design_window/item_parts.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace zelmo::design_window {

// Draws one piece of a dialog item, with no real input control behind it, so that the designer can
// handle it as a plain widget. createItemParts decides which pieces a kind gets, setLook hands
// over the colours, text, state and picture, and paintEvent draws from that stored look by role
// and kind.
ItemPart::ItemPart(int item, PartRole role, ItemKind kind, QWidget* surface)
    : QWidget(surface), item_(item), role_(role), kind_(kind) {
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);  // the window shows the resize pointer over the right edge
  // Indexed by the role, so the names must follow the order of PartRole.
  const char* roles[] = {"caption", "value", "extra"};
  setObjectName(QStringLiteral("item%1_%2").arg(item).arg(QLatin1String(roles[int(role)])));
}

void ItemPart::setLook(const PartLook& look) {
  look_ = look;
  setToolTip(look.tooltip);
  // Only schedules the repaint, so several changes in a row can be drawn at once.
  update();
}

void ItemPart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const QColor back = look_.back.isValid() ? look_.back : pal.color(QPalette::Base);
  const QColor fore = look_.fore.isValid() ? look_.fore : pal.color(QPalette::Text);
  // drawRect puts its right and bottom lines one pixel outside the rectangle, so it is shrunk to
  // keep them visible.
  const QRect r = rect().adjusted(0, 0, -1, -1);
  p.fillRect(rect(), back);
  p.setPen(fore);
  const bool check = kind_ == ItemKind::CheckBox, radio = kind_ == ItemKind::Radio;
  if (role_ == PartRole::Value && (check || radio)) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = QRect(0, 0, std::min(width(), 18), height());
    option.state |= QStyle::State_Enabled;
    // State 1 is on, 2 is undecided, and any other number is drawn as off.
    option.state |= look_.state == 1 ? QStyle::State_On : look_.state == 2 ? QStyle::State_NoChange : QStyle::State_Off;
    style()->drawControl(radio ? QStyle::CE_RadioButton : QStyle::CE_CheckBox, &option, &p, this);
    return;
  }
  if (role_ == PartRole::Extra && kind_ == ItemKind::Combo) {  // the drop-down arrow
    p.fillRect(rect(), pal.color(QPalette::Button));
    p.drawRect(r);
    const QPoint c = rect().center();
    p.setBrush(fore);
    p.drawPolygon(QPolygon({c + QPoint(-4, -2), c + QPoint(4, -2), c + QPoint(0, 3)}));
    return;
  }
  if (role_ == PartRole::Extra) {  // a list's rows
    p.drawRect(r);
    p.setPen(pal.color(QPalette::Mid));
    // One line per 16 pixels: a height of 50 gives lines at 16 and 32, as 48 is no longer below
    // the limit.
    for (int y = 16; y < height() - 2; y += 16) p.drawLine(4, y, width() - 5, y);
    return;
  }
  if (kind_ == ItemKind::Image) {
    p.drawRect(r);
    if (!look_.picture.isNull()) p.drawImage(1, 1, look_.picture);
    if (!look_.text.isEmpty()) p.drawText(rect().adjusted(3, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, look_.text);
    return;
  }
  if (role_ == PartRole::Value) p.drawRect(r);  // fields have a frame, captions none
  p.drawText(rect().adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, look_.text);
}

// An image gets no caption part, and just combos and lists get an extra one. Qt's parent link
// makes the surface delete the parts.
ItemParts createItemParts(QWidget* surface, int item, ItemKind kind) {
  ItemParts parts;
  if (kind != ItemKind::Image) parts.caption = new ItemPart(item, PartRole::Caption, kind, surface);
  parts.value = new ItemPart(item, PartRole::Value, kind, surface);
  if (kind == ItemKind::Combo || kind == ItemKind::List) parts.extra = new ItemPart(item, PartRole::Extra, kind, surface);
  parts.value->raise();  // a list's field stays readable where its picture overlaps it
  return parts;
}

}  // namespace zelmo::design_window

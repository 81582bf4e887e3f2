// The designer's surface: the item widgets of the page (kept by the page widgets), selecting
// and dragging them, the property boxes, inserting and deleting items, pages, the pop-up menus
// and the pickers opened by double-clicks.
#include "zelmo/design_window/design_window.h"

#include "platform/ui/ui_services.h"
#include "zelmo/design_window/design_units.h"
#include "zelmo/designer/item_sources.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace zelmo::design_window {
using namespace Qt::StringLiterals;
using designer::DialogItem;
using designer::DragMode;
using designer::DragPart;
using designer::ItemControls;
using designer::TwipRect;

// ---- the surface ----

void DesignWindow::buildItems() {
  // A picture that cannot be read is said, once a key: the widgets read each key once.
  designer_ui::BitmapLookup bitmaps;
  if (services_.bitmap) {
    bitmaps = [this](int key) {
      QImage image = services_.bitmap(key);
      if (image.isNull())
        platform::ui::current().messageBox(tableText(services_.message, 170, "xUnable to load bitmap Image"),
                                           tableText(services_.caption, 309, "Bitmaps for Designer"), platform::ui::Buttons::Ok);
      // A null image is handed on after the message, so the page is still built without that
      // picture.
      return image;
    };
  }
  items_ = std::make_unique<designer_ui::PageWidgets>(surface_, bitmaps);
  items_->setEventFilter(this);
  items_->build(page_);
}

void DesignWindow::refreshItems() {
  items_->refresh(page_, {labelMode_, valueDisplay_, services_.judgeValues, services_.colours, selected_}, services_.judge);
}

// An item without widgets gives default controls, so callers need no check of their own.
ItemControls DesignWindow::controlsOf(int item) const { return items_->controls(item).value_or(ItemControls{}); }

// ---- selection and the property boxes ----

void DesignWindow::select(int item) {
  // Set first, because fillBoxes() and refreshItems() both read it. The number must be that of an
  // existing item, counted from 1; dropSelection() is the way to select nothing.
  selected_ = item;
  titleHighlighted_ = false;
  fillBoxes();
  refreshItems();
  setColours(title_, false);
}

void DesignWindow::dropSelection() {
  // Cleared before the boxes are emptied: onBoxTyped() ignores text while nothing is selected, so
  // the clearing cannot be taken for typed values and written to the item.
  selected_ = 0;
  drag_.active = false;
  for (QLineEdit* b : boxes_) {
    b->clear();
    b->setEnabled(false);
  }
  refreshItems();
}

void DesignWindow::fillBoxes() {
  const DialogItem& row = page_.items[selected_ - 1];
  // In the order of boxes_, which writeBox() indexes by PropertyBox; the two orders must agree.
  const DialogItem::Token tokens[] = {DialogItem::X, DialogItem::Y, DialogItem::LabelLength, DialogItem::EditLength};
  for (int i = 0; i < 4; ++i) {
    boxes_[i]->setText(QString::number(row.number(tokens[i])));
    boxes_[i]->setEnabled(true);
  }
}

void DesignWindow::writeBox(PropertyBox box, int value) {
  // The model may settle on another value than the one asked for, and the box then shows the
  // model's. Without an answer the box shows the value itself, with a negative one such as -5
  // shown as 0.
  const std::optional<int> shown = designer::applyBox(page_, selected_, box, value);
  const QString text = QString::number(shown.value_or(std::max(value, 0)));
  // Setting equal text would still move the cursor to the end while the user is typing.
  if (boxes_[int(box)]->text() != text) boxes_[int(box)]->setText(text);
}

void DesignWindow::onBoxTyped(PropertyBox box, const QString& text) {
  if (selected_ == 0) return;
  writeBox(box, designer::boxNumber(text));
  items_->placeItem(page_, selected_);
}

void DesignWindow::onFocusChanged(QWidget* old, QWidget* now) {
  if (!now || now->window() != this) return;  // a picker or another program took the focus
  // A page count typed but not confirmed is replaced by the count in force.
  if (old == pageCountBox_ && now != pageCountBox_) pageCountBox_->setText(QString::number(page_.pages.pageCount));
  const bool fromBox = std::find(std::begin(boxes_), std::end(boxes_), old) != std::end(boxes_);
  if (!fromBox || selected_ == 0) return;
  // Delete is allowed too, so that the item just typed at can be deleted.
  QWidget* const allowed[] = {boxes_[0], boxes_[1], boxes_[2], boxes_[3], labelOptions_[0], labelOptions_[1],
                              labelOptions_[2], nullButton_, okButton_, okQButton_, deleteButton_};
  // Only focus that leaves a property box can drop the selection, and only when it goes to a
  // widget outside this list.
  if (std::find(std::begin(allowed), std::end(allowed), now) == std::end(allowed)) dropSelection();
}

void DesignWindow::nullValues() {
  if (selected_ == 0) return;
  for (PropertyBox box : {PropertyBox::X, PropertyBox::Y, PropertyBox::LabelLength, PropertyBox::EditLength})
    writeBox(box, 0);
  items_->placeItem(page_, selected_);
}

// ---- items and pages ----

void DesignWindow::insertItem(const QString& key) {
  const std::optional<ItemKind> kind = designer::paletteKind(key);
  if (!kind) return;
  const int item = designer::insertItem(page_, *kind, currentPage_, items_->standing(page_));
  items_->addItem(page_, item);
  items_->arrangePage(page_, currentPage_);
  refreshItems();
  // A combo or list takes its source now: one left at "None" would be a rule the next opening
  // of the designer complains about. Cancelling the picker cancels the insert.
  const bool needsSource = *kind == ItemKind::Combo ? bool(services_.pickCombo)
                           : *kind == ItemKind::List ? bool(services_.pickListTable)
                                                     : false;
  // The item is already in the model and on the surface while its picker is open, so a cancel has
  // to take it out of both and arrange the page again.
  if (needsSource && !pickSource(item)) {
    designer::deleteItem(page_, item);
    items_->removeItem(item);
    items_->arrangePage(page_, currentPage_);
    refreshItems();
  }
}

void DesignWindow::deleteSelected() {
  // The widget is removed only if the model gave up the item, which keeps the two in step. The
  // selection is dropped in either case.
  if (selected_ != 0 && designer::deleteItem(page_, selected_)) {
    items_->removeItem(selected_);
    items_->arrangePage(page_, currentPage_);
  }
  dropSelection();
}

void DesignWindow::confirmPageCount() {
  const int count = designer::applyPageCount(page_, designer::boxNumber(pageCountBox_->text()));
  buildTabs();
  applyLayout();
  // The shown page may have gone: on page 5, a reduction to 3 pages shows page 3.
  showPage(std::min(currentPage_, count));
}

void DesignWindow::showPopup(int item) {
  const bool order = labelMode_ == LabelMode::OrderNumbers;
  const int entries = order ? int(page_.items.size()) : page_.pages.pageCount;
  if (entries < 1) return;
  QMenu menu(this);
  menu.setObjectName(order ? u"mnuPOPo"_s : u"mnuPOPp"_s);
  const QString hide = services_.caption ? services_.caption(205) : QString();
  // Order numbers start at 1, while pages start at 0, the entry that hides the item. Three pages
  // therefore give four entries.
  for (int e = order ? 1 : 0; e <= entries; ++e) {
    const QString text = order ? QString::number(e) : e == 0 ? (hide.isEmpty() ? u"Hide Items"_s : hide)
                                                             : page_.pages.captions.value(e);
    QAction* action = menu.addAction(text.isEmpty() ? QString::number(e) : text);
    action->setData(e);
    action->setCheckable(true);
    // In the order menu the item's own number is ticked, in the page menu the page now shown.
    const bool current = e == (order ? item : currentPage_);
    action->setChecked(current);
    if (current) menu.setDefaultAction(action);
  }
  QAction* chosen = nullptr;  // also an entry triggered without the mouse
  connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction* action) { chosen = action; });
  // Points at a local menu, so it is valid only while exec() runs and is reset right after.
  popup_ = &menu;
  menu.exec(QCursor::pos());
  popup_ = nullptr;
  if (!chosen) return;
  if (order) giveSelectedOrder(chosen->data().toInt());
  else moveSelectedToPage(chosen->data().toInt());
}

void DesignWindow::moveSelectedToPage(int page) {
  // Page 0 is a valid target and hides the item. Once moved, the item is no longer on the shown
  // page, which is why the selection is dropped afterwards.
  if (selected_ == 0 || page == currentPage_) return;
  designer::moveItemToPage(page_, selected_, page);
  items_->placeItem(page_, selected_);
  dropSelection();
}

void DesignWindow::giveSelectedOrder(int order) {
  const int k = selected_;
  if (k == 0 || order == k || order < 1) return;
  if (!designer::moveItemOrder(page_, k, order, fixValues_)) return;
  selected_ = order;  // the selection follows the item to its new number
  // The part widgets carry item numbers, and other items may be renumbered by the move, so all
  // widgets are built anew instead of one being placed.
  items_->build(page_);
  refreshItems();
  fillBoxes();
}

// ---- the mouse on items ----

namespace {

DragPart dragPartOf(const ItemPartWidget& part) {
  // Tested before the kind, since a caption drags the same way whatever item it belongs to.
  if (part.part() == PartRole::Caption) return DragPart::Caption;
  const bool extra = part.part() == PartRole::Extra;
  switch (part.kind()) {
    case ItemKind::Combo: return extra ? DragPart::ComboArrow : DragPart::ComboField;
    case ItemKind::List: return DragPart::ListField;  // the list's picture drags the list
    case ItemKind::CheckBox: case ItemKind::Radio: return DragPart::CheckOrRadio;
    case ItemKind::Image: return DragPart::Image;
    default: return DragPart::EditField;
  }
}

// The control the drag arithmetic reads for a part.
TwipRect controlRect(const ItemPartWidget& part, const ItemControls& c) {
  if (part.part() == PartRole::Caption) return c.caption;
  // Only a combo's extra part is measured by itself. A list's picture falls through to the value
  // control, in line with dragPartOf(), which makes it drag the list.
  if (part.part() == PartRole::Extra && part.kind() == ItemKind::Combo) return c.extra.value_or(TwipRect{});
  return c.value;
}

}  // namespace

bool DesignWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                     type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
  if (!mouse) return QDialog::eventFilter(watched, event);
  auto* me = static_cast<QMouseEvent*>(event);
  if (auto* p = dynamic_cast<ItemPartWidget*>(watched)) {
    if (type == QEvent::MouseButtonPress) onPress(*p, me);
    else if (type == QEvent::MouseMove) onMove(*p, me);
    else if (type == QEvent::MouseButtonRelease) onRelease(*p, me);
    else onDoubleClick(*p);
    // Consuming the event keeps the part from acting on the mouse itself and keeps the press from
    // reaching mousePressEvent(), which would drop the selection just made.
    return true;
  }
  if (watched == title_) {
    if (type == QEvent::MouseButtonPress) {
      titleHighlighted_ = true;
      setColours(title_, true);
    } else if (type == QEvent::MouseButtonDblClick) {
      pickPageCaption(0);
    }
    return true;
  }
  auto* label = qobject_cast<QLabel*>(watched);
  // The position in tabs_ is the page number. Labels in fixedTabs_ are not found there and give
  // -1, which a press below turns into page 0.
  const qsizetype tab = label ? tabs_.indexOf(label) : -1;
  if (tab >= 0 || (label && fixedTabs_.contains(label))) {
    if (type == QEvent::MouseButtonPress) showPage(tab >= 0 ? int(tab) : 0);
    else if (type == QEvent::MouseButtonDblClick && tab >= 1) pickPageCaption(int(tab));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void DesignWindow::mousePressEvent(QMouseEvent* event) {
  dropSelection();  // a press on the bare window
  QDialog::mousePressEvent(event);
}

void DesignWindow::onPress(ItemPartWidget& part, QMouseEvent* event) {
  const int k = part.item();
  // Ends any earlier drag first, so a press with a button that does not drag this part cannot
  // carry the old one on.
  drag_.active = false;
  select(k);
  const DragPart dragPart = dragPartOf(part);
  // The button that drags depends on the part, so a press with another one selects the item
  // without starting a drag.
  if (event->button() == designer::dragButton(dragPart)) {
    const QPoint at = twipsOf(event->position());
    // The place of the press within the control's width decides between moving and resizing, and
    // the mode then holds until the next press.
    const DragMode mode = designer::dragModeAt(dragPart, at.x(), controlRect(part, controlsOf(k)).width);
    drag_ = {true, dragPart, mode, at, event->button()};
    part.setCursor(mode == DragMode::Move ? Qt::SizeAllCursor : Qt::SizeHorCursor);
  }
  const bool valueControl = part.part() == PartRole::Value;
  if (event->button() == Qt::RightButton && (part.part() == PartRole::Caption || part.kind() == ItemKind::Image)) {
    // The menu runs its own event loop and takes over the mouse, so a drag begun just above must
    // be off before it opens.
    drag_.active = false;
    showPopup(k);
  } else if (event->button() == Qt::LeftButton && valueControl &&
             (part.kind() == ItemKind::Radio || part.kind() == ItemKind::CheckBox)) {
    // A click inverts the state: On becomes 0, and any other state becomes 1.
    setClickedValue(k, part.checkState() == designer::CheckState::On ? 0 : 1);
  }
}

void DesignWindow::onMove(ItemPartWidget& part, QMouseEvent* event) {
  const QPoint at = twipsOf(event->position());
  const ItemControls c = controlsOf(part.item());
  const TwipRect control = controlRect(part, c);
  if (event->buttons() == Qt::NoButton) {  // the pointer shows where a press would resize
    const DragPart dragPart = dragPartOf(part);
    const bool resizes = dragPart != DragPart::CheckOrRadio && dragPart != DragPart::Image &&  // an image follows its bitmap
                         designer::dragModeAt(dragPart, at.x(), control.width) == DragMode::Resize;
    if (resizes) part.setCursor(Qt::SizeHorCursor);
    else part.unsetCursor();
    return;
  }
  // The comparison is exact, so the drag pauses while a second button is held along with the
  // dragging one.
  if (!drag_.active || selected_ != part.item() || event->buttons() != drag_.button) return;
  const std::vector<designer::BoxWrite> writes = designer::dragWrites(
      drag_.part, drag_.mode, control, c.caption.width, c.value.width, at.x() - drag_.start.x(), at.y() - drag_.start.y());
  if (writes.empty()) return;
  for (const designer::BoxWrite& w : writes) writeBox(w.box, w.value);
  // Positions are measured within the part. A moved part travels with the mouse, so its start
  // point can stay. For a length, the start must advance, as each step adds to the width already
  // changed: from 100 to 130 passes 30, and going on to 150 passes 20, not 50.
  if (drag_.mode == DragMode::Resize) drag_.start = at;  // a length follows the mouse step by step
  items_->placeItem(page_, part.item());
}

void DesignWindow::onRelease(ItemPartWidget& part, QMouseEvent* event) {
  // Letting go of another button does not end the drag.
  if (event->button() != drag_.button) return;
  drag_.active = false;
  part.unsetCursor();
}

void DesignWindow::setClickedValue(int item, int state) {
  // The clicked state now stands as the item's value, so a source it had before is replaced by
  // None, here and in the value row.
  page_.items[item - 1].tokens[DialogItem::Source] = u"sNone"_s;
  if (item <= page_.values.size()) page_.values[item - 1] = {u"Integer"_s, QString::number(state), {}};
  refreshItems();
}

void DesignWindow::onDoubleClick(ItemPartWidget& part) {
  const int k = part.item();
  if (part.part() == PartRole::Caption) {
    pickItemCaption(k);
    return;
  }
  if (part.part() != PartRole::Value) return;
  DialogItem& row = page_.items[k - 1];
  switch (part.kind()) {
    case ItemKind::Combo: case ItemKind::List:
      pickSource(k);
      return;
    case ItemKind::Image: {
      // A source that is not a number gives key 0.
      const int key = row.source().toInt();
      const std::optional<int> picked = services_.pickBitmap ? services_.pickBitmap(key) : std::nullopt;
      if (!picked || *picked == key) return;
      row.tokens[DialogItem::Source] = u's' + QString::number(*picked);
      items_->forgetPicture(*picked);  // read afresh: the explorer may have changed it
      items_->placeItem(page_, k);     // the box takes the picture's size
      break;
    }
    case ItemKind::CheckBox: case ItemKind::Radio:
      return;
    default:
      pickItemValue(k);
      return;
  }
  refreshItems();
}

bool DesignWindow::pickSource(int item) {
  DialogItem& row = page_.items[item - 1];
  designer::ItemValueRow& value = page_.values[item - 1];
  if (row.kind() == ItemKind::Combo) {
    if (!services_.pickCombo) return false;
    // The source in the value row goes before the one stored in the item, so the picker opens on
    // what the item currently shows.
    const QString source = value.source.isEmpty() ? row.source() : value.source;
    const std::optional<PickedComboValue> picked = services_.pickCombo({source, value.value});
    // Nothing has been written yet, so a cancel keeps the old source. insertItem() relies on the
    // false to undo a new item.
    if (!picked) return false;
    row.tokens[DialogItem::Source] = u's' + picked->source;
    value = {u"String"_s, picked->key, picked->source};
  } else {
    if (!services_.pickListTable) return false;
    const std::optional<QString> table = services_.pickListTable(row.source());
    if (!table) return false;
    row.tokens[DialogItem::Source] = u's' + *table;
    // For a list the table name serves as both value and source, whereas a combo keeps its picked
    // key apart from its source.
    value = {u"String"_s, *table, *table};
  }
  refreshItems();
  return true;
}

void DesignWindow::pickItemValue(int item) {
  if (!services_.pickValue) return;
  using designer::ValueKind;
  // An item whose kind cannot be told is edited as a string.
  const ItemKind kind = page_.items[item - 1].kind().value_or(ItemKind::EditString);
  const ValueKind valueKind = kind == ItemKind::EditDouble    ? ValueKind::Double
                              : kind == ItemKind::EditInteger ? ValueKind::Integer
                              : kind == ItemKind::EditSql     ? ValueKind::Sql
                                                              : ValueKind::String;
  const std::optional<designer_ui::TypedValue> picked =
      services_.pickValue(designer::itemValueText(page_.values, item), valueKind);
  // A cancelled picker and a value the model refuses both leave the widgets as they are.
  if (!picked || !designer::setItemValue(page_, item, picked->kind, picked->value)) return;
  items_->placeItem(page_, item);  // the item may have become an edit box of another kind
  // Refills the property boxes and refreshes the surface, so no separate refresh is needed.
  select(item);
}

void DesignWindow::pickItemCaption(int item) {
  if (!services_.pickCaption) return;
  DialogItem& row = page_.items[item - 1];
  const std::optional<PickedCaption> picked =
      services_.pickCaption({row.number(DialogItem::Caption), row.caption});
  if (!picked) return;
  row.setNumber(DialogItem::Caption, picked->number);
  row.caption = picked->text;
  refreshItems();
}

void DesignWindow::pickPageCaption(int page) {
  // Page 0 stands for the window title, which comes here from a double-click on the title.
  if (!services_.pickCaption || page < 0 || page >= page_.pages.tokens.size()) return;
  // Picking a tab's caption also makes its page current, even if the picker is then cancelled; the
  // title leaves the current page alone.
  if (page > 0) currentPage_ = page;
  // A page token that holds no number opens the picker at caption number 0.
  const std::optional<PickedCaption> picked = services_.pickCaption(
      {designer::tokenNumber(page_.pages.tokens[page]).value_or(0), page_.pages.captions.value(page)});
  if (!picked) return;
  page_.pages.tokens[page] = u'i' + QString::number(picked->number);
  page_.pages.captions[page] = picked->text;
  refreshTitleAndTabs();
}

}  // namespace zelmo::design_window

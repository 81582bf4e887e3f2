// The main grid widget.
#include "tarsel/model/grid_view.h"

#include "platform/ui/events.h"
#include "platform/ui/guarded.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/pick_list_delegate.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

namespace tarsel {
namespace {

// Field names are compared without regard to case. An empty name, which focusedField() gives when
// no cell is current, matches none of the three, so popupAllowed() is false then.
bool isForceField(const QString& field) {
  return field.compare(QLatin1String("USILM"), Qt::CaseInsensitive) == 0 ||
         field.compare(QLatin1String("USILN"), Qt::CaseInsensitive) == 0 ||
         field.compare(QLatin1String("USILQ"), Qt::CaseInsensitive) == 0;
}

// The section picture of a sketch kind (index into sketchKinds()), drawn in a square box.
void paintSketch(QPainter& p, const QRectF& box, int kind) {
  // The picture is a square of 80% of the box height, two pixels from the left and centred
  // vertically. In a box 20 high, s is 16 and y is top + 2.
  const double s = box.height() * 0.8, x = box.left() + 2, y = box.top() + (box.height() - s) / 2;
  // Maps unit coordinates to the square: (0, 0) is its top left corner, (1, 1) its bottom right.
  // With s = 16, pt(0.5, 1) lies 8 pixels right of x and 16 below y, so the shapes scale with the
  // row height.
  const auto pt = [&](double u, double v) { return QPointF(x + u * s, y + v * s); };
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::darkBlue, 1.2));
  QPolygonF shape;
  // The numbers are positions in sketchKinds(), so a change of order there must be repeated here.
  // Kinds without a case, such as 10, 11 and 14, end in the default and show a question mark,
  // while 15 deliberately draws nothing.
  switch (kind) {
    case 0: case 13:  // channels
      shape << pt(0.8, 0) << pt(0.1, 0) << pt(0.1, 1) << pt(0.8, 1);
      p.drawPolyline(shape);
      break;
    case 1: case 2:  // I-beams
      p.drawLine(pt(0.1, 0), pt(0.9, 0));
      p.drawLine(pt(0.5, 0), pt(0.5, 1));
      p.drawLine(pt(0.1, 1), pt(0.9, 1));
      break;
    case 3: case 4: case 17: case 18:  // angles
      // Kinds 3 and 17 get a horizontal leg of 0.5 of the square (0.1 to 0.6), kinds 4 and 18 one
      // of 0.8 (0.1 to 0.9). The vertical leg has the full height in all four.
      shape << pt(0.1, 0) << pt(0.1, 1) << pt(kind == 3 || kind == 17 ? 0.6 : 0.9, 1);
      p.drawPolyline(shape);
      break;
    case 5: p.drawEllipse(QRectF(pt(0.1, 0.1), pt(0.9, 0.9))); break;
    case 6: p.drawRect(QRectF(pt(0, 0.4), pt(1, 0.6))); break;
    case 7: p.drawRect(QRectF(pt(0.1, 0.1), pt(0.9, 0.9))); break;
    case 8: p.drawRect(QRectF(pt(0.25, 0), pt(0.75, 1))); break;
    case 9:  // sheeting
      shape << pt(0, 0.7) << pt(0.2, 0.7) << pt(0.3, 0.3) << pt(0.5, 0.3) << pt(0.6, 0.7) << pt(0.8, 0.7) << pt(0.9, 0.3);
      p.drawPolyline(shape);
      break;
    case 12:  // tee
      p.drawLine(pt(0.1, 0), pt(0.9, 0));
      p.drawLine(pt(0.5, 0), pt(0.5, 1));
      break;
    case 16:  // double angle
      p.drawPolyline(QPolygonF() << pt(0.45, 0) << pt(0.45, 1) << pt(0, 1));
      p.drawPolyline(QPolygonF() << pt(0.55, 0) << pt(0.55, 1) << pt(1, 1));
      break;
    case 15: break;  // none
    default: p.drawText(QRectF(pt(0, 0), pt(1, 1)), Qt::AlignCenter, QStringLiteral("?")); break;
  }
  p.restore();
}

// Paints the custom-drawn columns with their own colours (the selected cell included), the
// sketch pictures, and gives pick lists and length limits to the editors.
class GridDelegate : public PickListDelegate {
 public:
  explicit GridDelegate(GridView* view) : PickListDelegate(view), view_(view) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    paintCell(painter, option, index);
    // The mark goes on after the cell, otherwise the cell's background would cover it. With no
    // current cell currentRow() is -1, which equals no painted row.
    if (index.row() == view_->currentRow()) paintCurrentRowMark(painter, option, index.column() == view_->currentIndex().column());
  }

  // The current row stays visible whatever the cell colours and wherever the focus is: a band
  // along its top and bottom, and a frame around the current cell.
  void paintCurrentRowMark(QPainter* painter, const QStyleOptionViewItem& option, bool currentCell) const {
    // The Active group is asked for explicitly, so the mark keeps its colour in a window without
    // the focus.
    const QColor mark = view_->palette().color(QPalette::Active, QPalette::Highlight);
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(QRect(r.left(), r.top(), r.width(), 2), mark);
    // QRect::bottom() is top + height - 1, so a band starting at bottom() - 1 covers the last two
    // pixel rows. For top 0 and height 20 that is rows 18 and 19. The right edge of the frame
    // below follows the same arithmetic.
    painter->fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), mark);
    if (currentCell) {
      painter->fillRect(QRect(r.left(), r.top(), 2, r.height()), mark);
      painter->fillRect(QRect(r.right() - 1, r.top(), 2, r.height()), mark);
    }
    painter->restore();
  }

  void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const GridModel* model = view_->gridModel();
    // The model's column numbers are used directly as positions in gridColumns(), here and
    // throughout the view. The two must keep the same order and length.
    const GridColumn& column = gridColumns()[size_t(index.column())];
    if (column.kind == GridColumnKind::Sketch) {
      PickListDelegate::paint(painter, option, index);
      const int kind = index.data(Qt::UserRole).toInt();
      // The left edge moves so that a strip of height + 2 pixels remains at the right end of the
      // cell. In a cell of 100 by 20 it moves by 78, and the 16 pixel picture then starts at 80. A
      // negative kind leaves the cell as the base delegate painted it.
      if (kind >= 0) paintSketch(*painter, QRectF(option.rect).adjusted(option.rect.width() - option.rect.height() - 2, 0, 0, 0), kind);
      return;
    }
    if (!column.customDrawn || !model) {
      PickListDelegate::paint(painter, option, index);
      return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    // These cells bypass the base delegate's painting, so its selection colours never appear here.
    // The selected state is handed to cellStyle() instead, which has to give the colours for both
    // cases.
    const CellStyle style = cellStyle(column.field, model->factsOf(index.row()), selected, model->look());
    painter->save();
    painter->fillRect(option.rect, style.background);
    painter->setPen(style.font);
    painter->setFont(option.font);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (style.rightAligned) {
      // Two pixels from the right edge, one below the top.
      painter->drawText(option.rect.adjusted(0, 1, -2, 0), Qt::AlignRight | Qt::AlignTop, text);
    } else {
      painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter->restore();
  }

  QStringList pickList(const QModelIndex& index) const override {
    // Before setGridModel() there is no model to ask, and the list is empty.
    return view_->gridModel() ? view_->gridModel()->pickList(index.column()) : QStringList();
  }

  void prepareTextEditor(QWidget* editor, const QModelIndex& index) const override {
    // Only line edits take a limit. A maxLength of 0 means that the column sets none, and the
    // editor keeps Qt's default.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && gridColumns()[size_t(index.column())].maxLength > 0)
      line->setMaxLength(gridColumns()[size_t(index.column())].maxLength);
  }

 private:
  GridView* view_;
};

}  // namespace

GridView::GridView(QWidget* parent) : QTableView(parent) {
  setObjectName(QStringLiteral("dxDBGrid1"));
  setItemDelegate(new GridDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // These triggers are also what edit() tests before it asks the model, so a trigger added here
  // passes through the same guard.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  // The selected cell keeps its colours when the window loses the focus.
  QPalette look = palette();
  for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
    look.setColor(QPalette::Inactive, role, look.color(QPalette::Active, role));
  setPalette(look);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setSectionsClickable(true);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { platform::ui::guarded([&] { columnClick(column); }); });
  buildPopup();
}

void GridView::setGridModel(GridModel* model) {
  model_ = model;
  // setModel() comes before the connections below because Qt calls slots in the order they were
  // connected. On a reset the view and its header then renew themselves first, and the handlers
  // here work on the new sections and on a cleared current index.
  setModel(model);
  connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { updateSortMark(); });
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    // Forgetting the handle makes the first row chosen after a reset announce itself again, even
    // when its handle is the same as before.
    lastHandle_.clear();
    hideColumns();
    updateSortMark();
    // As a data set always stands on a record, the grid always has a current row to show.
    if (!currentIndex().isValid() && model_->rowCount() > 0) selectRow(0);
  });
  hideColumns();
  updateSortMark();
  if (!currentIndex().isValid() && model_->rowCount() > 0) selectRow(0);
}

// A reset of the model gives the header new sections: the hidden columns are hidden again.
void GridView::hideColumns() {
  const auto& columns = gridColumns();
  // Both states are set, not only the hidden one, so the call can be repeated at will.
  for (size_t i = 0; i < columns.size(); ++i) setColumnHidden(int(i), !columns[i].visible);
}

int GridView::currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

QString GridView::focusedField() const {
  return currentIndex().isValid() ? gridColumns()[size_t(currentIndex().column())].field : QString();
}

// A row out of range, or a missing model, leaves the selection as it is. The focused column is
// kept, and "mname" is used only when there is no current cell yet.
void GridView::selectRow(int row) {
  if (!model_ || row < 0 || row >= model_->rowCount()) return;
  const int column = currentIndex().isValid() ? currentIndex().column() : model_->columnOfField(QStringLiteral("mname"));
  setCurrentIndex(model_->index(row, column));
  scrollTo(currentIndex());
}

void GridView::finishEdit() {
  // Outside of editing this does nothing, so callers need not check first.
  if (state() != QAbstractItemView::EditingState) return;
  // The open editor lives on the viewport: its text goes into the row, then it closes.
  for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Hidden children of the viewport are passed over, so that only an editor on display is
    // committed.
    if (!editor->isVisible()) continue;
    commitData(editor);
    // NoHint closes the editor without moving on to a neighbouring cell or opening the next
    // editor.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

void GridView::columnClick(int column) {
  if (!model_ || !model_->isOpen()) return;
  const int mode = GridModel::sortModeOfField(gridColumns()[size_t(column)].field);
  // Columns without a sort mode and the column already sorted by are ignored, so a second click on
  // the same header neither reverses the order nor touches the filter.
  if (mode == GridModel::SortNone || mode == model_->sortMode()) return;
  // The edit is committed while its row is still in place. The hook is called next, because the
  // sort needs every row, and the selection goes to the top only after the sort.
  finishEdit();
  platform::ui::WaitCursor wait;
  if (releaseFilterAndGrouping) releaseFilterAndGrouping();
  model_->SortByAssembly(mode);
  selectRow(0);
}

// The sort arrow follows the model and not the click, and its direction is always ascending. A
// mark column of -1 hides it.
void GridView::updateSortMark() {
  const int column = model_ ? model_->sortMarkColumn() : -1;
  horizontalHeader()->setSortIndicatorShown(column >= 0);
  if (column >= 0) horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
}

void GridView::buildPopup() {
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenu1"));
  const auto item = [this](const char* name, const QString& caption, std::function<void()> run) {
    QAction* a = popup_->addAction(caption);
    a->setObjectName(QLatin1String(name));
    // The handler is captured by value because the menu items outlive buildPopup() and its local
    // lambda.
    connect(a, &QAction::triggered, this, [run] { platform::ui::guarded(run); });
  };
  item("Nkonstr", QStringLiteral("Конструктивно"), [this] { forceItem(QStringLiteral("Конструктивно")); });
  item("Npogibk", QStringLiteral("По гибкости"), [this] { forceItem(QStringLiteral("По гибкости")); });
  // The two items above pass their own caption as the value, this one passes "*" and the next an
  // empty string. All four go through forceItem() to setForce().
  item("N14", QStringLiteral("Включить"), [this] { forceItem(QStringLiteral("*")); });
  item("Nclear", QStringLiteral("Исключить"), [this] { forceItem(QString()); });
  item("Allon", QStringLiteral("Включить все"), [this] { forceBlock(true); });
  item("Alloff", QStringLiteral("Исключить все"), [this] { forceBlock(false); });
}

bool GridView::popupAllowed() const { return model_ && model_->isOpen() && isForceField(focusedField()); }

// Needs a model and a current cell. contextMenuEvent() opens the menu only when popupAllowed()
// holds, which requires both.
void GridView::forceItem(const QString& value) {
  finishEdit();
  model_->setForce(currentRow(), value);
}

void GridView::forceBlock(bool include) {
  finishEdit();
  // The row is remembered before the model changes the block, so that the same row can be selected
  // again afterwards.
  const int row = currentRow();
  model_->setForceForBlock(row, include);
  selectRow(row);
}

void GridView::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex at = indexAt(event->pos());
  // The clicked cell becomes current first, because popupAllowed() judges the focused column. A
  // click beside the cells keeps the current one.
  if (at.isValid()) setCurrentIndex(at);
  if (!popupAllowed()) return;  // other columns open no menu
  popup_->popup(event->globalPos());
}

void GridView::keyPressEvent(QKeyEvent* event) {
  // Both Enter keys stop here while no editor is open and do not reach the key handling of
  // QTableView.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != QAbstractItemView::EditingState) {
    finishEdit();
    return;
  }
  QTableView::keyPressEvent(event);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->pos());
  // In the profile column the row's BE_PL text decides: beam and plate ask for the catalogue, spec
  // opens the editor in the cell, and other values do nothing. The return keeps the base class
  // from starting an edit of its own on the double click.
  if (model_ && at.isValid() && gridColumns()[size_t(at.column())].kind == GridColumnKind::Profile) {
    const QString kind = model_->text(at.row(), QStringLiteral("BE_PL"));
    if (kind == QLatin1String("beam") || kind == QLatin1String("plate")) {
      emit catalogueRequested(at.row());
    } else if (kind == QLatin1String("spec")) {
      // The editor row is set before the cell becomes current. currentChanged() switches the
      // profile editor off only when its row differs from the new current row, so it survives this
      // move.
      model_->setProfileEditorRow(at.row());
      setCurrentIndex(at);
      // The one-argument edit() calls the override below with AllEditTriggers, so the model's
      // guard also applies here.
      edit(at);
    }
    return;
  }
  QTableView::mouseDoubleClickEvent(event);
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // Qt calls this for many events that open no editor. The model is asked only when the cell is
  // editable, no edit is running and the trigger is enabled, so startEdit() is not run for
  // nothing.
  if (model_ && index.isValid() && (model_->flags(index) & Qt::ItemIsEditable) && state() != EditingState &&
      (trigger == AllEditTriggers || (editTriggers() & trigger))) {
    // Starts as refused, so a startEdit() that does not run to its end inside guarded() opens no
    // editor.
    bool allowed = false;
    platform::ui::guarded([&] { allowed = model_->startEdit(index.row(), gridColumns()[size_t(index.column())].field); });
    if (!allowed) return false;
  }
  return QTableView::edit(index, trigger, event);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (current.row() != previous.row()) viewport()->update();  // the current row's mark moves
  if (!model_ || !current.isValid()) return;
  if (current.row() != previous.row()) {
    // Every move switches the profile editor off again.
    if (model_->profileEditorRow() >= 0 && model_->profileEditorRow() != current.row()) model_->setProfileEditorRow(-1);
    // Neighbouring rows may share a handle. The signal is sent only when the handle differs from
    // the last one announced, so moving between such rows stays silent.
    const QString handle = model_->text(current.row(), QStringLiteral("HANDLER"));
    if (handle != lastHandle_) {
      lastHandle_ = handle;
      emit currentHandleChanged(handle);
    }
  }
  // An invalid previous index has column -1, so the first cell to become current also announces
  // its field.
  if (current.column() != previous.column()) emit focusedColumnChanged(gridColumns()[size_t(current.column())].field);
}

}  // namespace tarsel

// The main grid widget over GridModel: hidden columns, custom-drawn cells and sketch pictures,
// pick-list editors, sort marks on header clicks, the support-forces pop-up menu, the profile
// editor on request, and the signals the highlighting follows.
#pragma once

#include <QTableView>

#include <functional>

class QMenu;

namespace tarsel {

class GridModel;

class GridView : public QTableView {
  Q_OBJECT
 public:
  explicit GridView(QWidget* parent = nullptr);

  using QTableView::edit;
  void setGridModel(GridModel* model);
  GridModel* gridModel() const { return model_; }

  // The current row and the field of the focused column (-1 / empty when none).
  int currentRow() const;
  QString focusedField() const;
  void selectRow(int row);

  // Header click on a sort column (dxDBGrid1ColumnClick): pending edit finished, hourglass,
  // structure filter and grouping released through the hooks, then the sort and its mark.
  void columnClick(int column);
  // Sorting needs every row: the window releases its structure and grouping buttons here.
  std::function<void()> releaseFilterAndGrouping;

  // The support-forces menu for the focused cell; nullptr (no menu) outside the force columns.
  QMenu* PopupMenu1() const { return popup_; }
  bool popupAllowed() const;

  // Finishes the pending edit of the grid.
  void finishEdit();

 signals:
  // The current row's handle changed, or the focused column changed (DataChange, ChangeColumn).
  void currentHandleChanged(const QString& handle);
  void focusedColumnChanged(const QString& field);
  // Double click on the profile of a beam or plate row: the catalogue, positioned on its class.
  void catalogueRequested(int row);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  // The model's edit guard runs before an editor opens: a refused edit opens none.
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 private:
  void buildPopup();
  void forceItem(const QString& value);
  void forceBlock(bool include);
  void updateSortMark();
  void hideColumns();

  GridModel* model_ = nullptr;
  QMenu* popup_ = nullptr;
  QString lastHandle_;
};

}  // namespace tarsel

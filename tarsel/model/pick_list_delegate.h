// Cell editors that change a row only by the user's choice: a pick list opens on the cell's own
// item, or on none (showing the cell's text as it is) when the value is empty or not in the
// list; leaving an editor writes only a value the user picked or typed that differs from the
// cell's. The main grid and the dialogs' grids edit their cells through it.
#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

namespace tarsel {

class PickListDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 protected:
  // The items the cell is chosen from; empty when it is typed in.
  virtual QStringList pickList(const QModelIndex& index) const = 0;
  // Adjusts the editor of a typed-in cell (a length limit, say).
  virtual void prepareTextEditor(QWidget* editor, const QModelIndex& index) const;
};

}  // namespace tarsel

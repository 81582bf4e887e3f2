// Pick-list and text editors that write only a changed value.
#include "tarsel/model/pick_list_delegate.h"

#include "platform/ui/guarded.h"

#include <QComboBox>
#include <QMetaProperty>

namespace tarsel {
namespace {

// The pick-list box of a cell; nullptr for a typed-in cell (whose editor may be a combo box of
// its own, as the one for a flag is).
QComboBox* pickBox(QWidget* editor, const QStringList& picks) {
  return picks.isEmpty() ? nullptr : qobject_cast<QComboBox*>(editor);
}

}  // namespace

QWidget* PickListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QStringList picks = pickList(index);
  if (!picks.isEmpty()) {
    auto* box = new QComboBox(parent);
    box->addItems(picks);
    return box;
  }
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  if (editor) prepareTextEditor(editor, index);
  return editor;
}

void PickListDelegate::prepareTextEditor(QWidget*, const QModelIndex&) const {}

void PickListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  QComboBox* box = pickBox(editor, pickList(index));
  if (!box) return QStyledItemDelegate::setEditorData(editor, index);
  const QString text = index.data(Qt::DisplayRole).toString();
  // A value outside the list chooses no item: the box shows the value itself.
  box->setPlaceholderText(text);
  box->setCurrentIndex(box->findText(text));
}

void PickListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  // Runs when an editor closes, from Qt's event handling, which must see no exception.
  platform::ui::guarded([&] {
    if (QComboBox* box = pickBox(editor, pickList(index))) {
      if (box->currentIndex() >= 0 && box->currentText() != index.data(Qt::DisplayRole).toString())
        model->setData(index, box->currentText());
      return;
    }
    // An empty value and a missing one read alike in an editor: neither is a change.
    const QByteArray property = editor->metaObject()->userProperty().name();
    if (!property.isEmpty() && editor->property(property).toString() == index.data(Qt::EditRole).toString()) return;
    QStyledItemDelegate::setModelData(editor, model, index);
  });
}

}  // namespace tarsel

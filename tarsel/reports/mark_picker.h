// TDualListDlg, the marks picker "Марки КМД": the named marks of the model on the left, the
// marks to specify on the right, in the order they were moved there; or the marks labelled on
// the working drawing.
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace tarsel::reports {

class TDualListDlg : public QDialog {
 public:
  // drawingMarks: the marks labelled on the working drawing (run when the box is ticked).
  TDualListDlg(const QStringList& modelMarks, const QString& workDrawingName, std::function<QStringList()> drawingMarks,
               QWidget* parent = nullptr);

  // The marks of the destination list, in its order.
  QStringList chosenMarks() const;

  QListWidget* SrcList = nullptr;
  QListWidget* DstList = nullptr;
  QPushButton* IncludeBtn = nullptr;
  QPushButton* IncAllBtn = nullptr;
  QPushButton* ExcludeBtn = nullptr;
  QPushButton* ExAllBtn = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QCheckBox* ChBfromdwg = nullptr;

  void MoveSelectedItems(QListWidget* from, QListWidget* to);
  void MoveAllItems(QListWidget* from, QListWidget* to);
  void UpdateButtons();
  static int FirstSelectedIndex(const QListWidget* list);
  void SelectItemAt(QListWidget* list, int index);

 private:
  void moveSelected(QListWidget* from, QListWidget* to);
  void takeDrawingMarks(bool ticked);

  std::function<QStringList()> drawingMarks_;
};

}  // namespace tarsel::reports

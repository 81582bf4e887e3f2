// The marks picker's lists and buttons.
#include "tarsel/reports/mark_picker.h"

#include "platform/ui/guarded.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarsel::reports {

// Builds a dialog in which marks move between the model list and the specification list. Moving
// takes an item out of one list and hands it to the other, so a mark leaves its old list when it
// enters the new one. The model list sorts itself, so returned marks fall back into place, while
// the specification list keeps the order of arrival, which chosenMarks returns. Ticking the
// drawing box fills the specification list from the drawing and locks both lists and the move
// buttons.
TDualListDlg::TDualListDlg(const QStringList& modelMarks, const QString& workDrawingName,
                           std::function<QStringList()> drawingMarks, QWidget* parent)
    : QDialog(parent), drawingMarks_(std::move(drawingMarks)) {
  setWindowTitle(QStringLiteral("Марки КМД"));
  SrcList = new QListWidget(this);
  DstList = new QListWidget(this);
  for (QListWidget* list : {SrcList, DstList}) list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  SrcList->setSortingEnabled(true);
  SrcList->addItems(modelMarks);
  IncludeBtn = new QPushButton(QStringLiteral(">"), this);
  IncAllBtn = new QPushButton(QStringLiteral(">>"), this);
  ExcludeBtn = new QPushButton(QStringLiteral("<"), this);
  ExAllBtn = new QPushButton(QStringLiteral("<<"), this);
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
  OKBtn->setDefault(true);
  ChBfromdwg = new QCheckBox(QStringLiteral("По чертежу ") + workDrawingName, this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Модель:"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Спецификация:"), this), 0, 2);
  grid->addWidget(SrcList, 1, 0);
  auto* moves = new QVBoxLayout;
  for (QPushButton* b : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn}) moves->addWidget(b);
  moves->addStretch();
  grid->addLayout(moves, 1, 1);
  grid->addWidget(DstList, 1, 2);
  grid->addWidget(ChBfromdwg, 2, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  grid->addLayout(buttons, 3, 0, 1, 3);

  connect(IncludeBtn, &QPushButton::clicked, this, [this] { moveSelected(SrcList, DstList); });
  connect(ExcludeBtn, &QPushButton::clicked, this, [this] { moveSelected(DstList, SrcList); });
  connect(SrcList, &QListWidget::itemDoubleClicked, this, [this] { moveSelected(SrcList, DstList); });
  connect(DstList, &QListWidget::itemDoubleClicked, this, [this] { moveSelected(DstList, SrcList); });
  connect(IncAllBtn, &QPushButton::clicked, this, [this] { MoveAllItems(SrcList, DstList); });
  connect(ExAllBtn, &QPushButton::clicked, this, [this] { MoveAllItems(DstList, SrcList); });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(ChBfromdwg, &QCheckBox::toggled, this, [this](bool on) { platform::ui::guarded([&] { takeDrawingMarks(on); }); });
  if (SrcList->count() > 0) SelectItemAt(SrcList, 0);
  UpdateButtons();
}

QStringList TDualListDlg::chosenMarks() const {
  QStringList marks;
  for (int i = 0; i < DstList->count(); ++i) marks << DstList->item(i)->text();
  return marks;
}

void TDualListDlg::MoveSelectedItems(QListWidget* from, QListWidget* to) {
  // Runs backwards because takeItem shifts the rows behind it. The items therefore arrive last
  // first: with К1 and К3 selected, an unsorted target receives К3, then К1. Taking and adding
  // pass ownership along, so nothing is copied or deleted.
  for (int i = from->count() - 1; i >= 0; --i)
    if (from->item(i)->isSelected()) to->addItem(from->takeItem(i));
}

void TDualListDlg::MoveAllItems(QListWidget* from, QListWidget* to) {
  while (from->count() > 0) to->addItem(from->takeItem(0));
  // The source is empty by now, so this only moves the focus and refreshes the buttons.
  SelectItemAt(from, 0);
}

void TDualListDlg::moveSelected(QListWidget* from, QListWidget* to) {
  // Remembered before the move, so the selection lands on what followed the moved items. With rows
  // 2 and 3 of five selected, index 2 afterwards is the former row 4.
  const int first = FirstSelectedIndex(from);
  MoveSelectedItems(from, to);
  SelectItemAt(from, first);
}

void TDualListDlg::UpdateButtons() {
  // While the drawing box is ticked all four move buttons are off, whatever the lists contain.
  const bool lists = !ChBfromdwg->isChecked();
  IncludeBtn->setEnabled(lists && SrcList->count() > 0);
  IncAllBtn->setEnabled(lists && SrcList->count() > 0);
  ExcludeBtn->setEnabled(lists && DstList->count() > 0);
  ExAllBtn->setEnabled(lists && DstList->count() > 0);
}

int TDualListDlg::FirstSelectedIndex(const QListWidget* list) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) return i;
  return -1;
}

void TDualListDlg::SelectItemAt(QListWidget* list, int index) {
  list->setFocus();
  list->clearSelection();
  // An empty list must skip the clamp, whose upper bound would be -1 and lie below the lower one.
  // Otherwise index 4 in a list of three selects row 2, and -1 selects row 0.
  if (list->count() > 0) {
    const int at = std::clamp(index, 0, list->count() - 1);
    list->setCurrentRow(at);
    list->item(at)->setSelected(true);
  }
  UpdateButtons();
}

// The drawing's marks join the destination list; while the box is ticked the lists stay as
// they are. Clearing the box moves nothing back.
void TDualListDlg::takeDrawingMarks(bool ticked) {
  if (ticked && drawingMarks_) {
    const QStringList chosen = chosenMarks();
    for (const QString& mark : drawingMarks_()) {
      // The first test covers marks chosen before the loop. The second also catches marks added
      // during it, so a drawing that names К1 twice adds it once.
      if (chosen.contains(mark) || !DstList->findItems(mark, Qt::MatchExactly).isEmpty()) continue;
      const QList<QListWidgetItem*> inModel = SrcList->findItems(mark, Qt::MatchExactly);
      // A mark the model list lacks is added as a new item. One that it has is moved over, so it
      // does not show in both lists.
      if (inModel.isEmpty()) DstList->addItem(mark);
      else DstList->addItem(SrcList->takeItem(SrcList->row(inModel.front())));
    }
  }
  SrcList->setEnabled(!ticked);
  DstList->setEnabled(!ticked);
  UpdateButtons();
}

}  // namespace tarsel::reports

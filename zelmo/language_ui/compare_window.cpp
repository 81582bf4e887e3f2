// The comparison window's widgets.
#include "zelmo/language_ui/compare_window.h"

#include "zelmo/language/dialog_positions.h"
#include "zelmo/language_ui/find_dialogs.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zelmo::language_ui {

using language::compare::Mark;

// Takes over a finished comparison and shows it one part at a time. The radio buttons carry the
// part's index as their id, a click passes that id to showPart, and showPart refills the one list
// that all parts share. The store is kept as a reference and used again in done, so it has to
// outlive the window.
CompareWindow::CompareWindow(language::compare::Comparison comparison, CompareHeadings headings,
                             const std::function<QString(int)>& caption, platform::settings::SettingsStore& store,
                             QWidget* parent)
    : QDialog(parent), comparison_(std::move(comparison)), store_(store) {
  setObjectName("frmCompare");
  setWindowTitle(caption(55));
  setMinimumSize(447, 200);  // 6700 x 3000 twips
  auto* frame = new QGroupBox(caption(170));
  frame->setObjectName("frmOpt");
  auto* options = new QHBoxLayout(frame);
  parts_ = new QButtonGroup(this);
  for (int i = 0; i < language::compare::kComparedParts.size(); ++i) {
    auto* option = new QRadioButton(language::compare::kComparedParts[i]);
    option->setObjectName(QStringLiteral("optP%1").arg(i));
    // There can be more part names than compared parts. With one part in the comparison, option 0
    // can be clicked and the later ones are greyed.
    option->setEnabled(i < comparison_.parts.size());
    if (i < comparison_.parts.size() && !comparison_.parts[i].allEqual()) {
      QFont f = option->font();
      f.setBold(true);
      f.setStrikeOut(true);
      option->setFont(f);
    }
    parts_->addButton(option, i);
    options->addWidget(option);
  }
  connect(parts_, &QButtonGroup::idClicked, this, &CompareWindow::showPart);
  auto* headline = new QLabel(headings.headline);
  headline->setObjectName("lblHead");
  rows_ = new QTreeWidget;
  rows_->setObjectName("lsvCompare");
  rows_->setRootIsDecorated(false);
  rows_->setColumnCount(3);
  rows_->setHeaderLabels({headings.left, headings.mark, headings.right});
  rows_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  rows_->header()->setSectionResizeMode(1, QHeaderView::Fixed);
  rows_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
  rows_->header()->setStretchLastSection(false);
  // The mark column is fixed at its heading's width plus 16 pixels; the two text columns stretch
  // over the rest.
  rows_->setColumnWidth(1, rows_->fontMetrics().horizontalAdvance(headings.mark) + 16);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(caption(62), QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addWidget(headline);
  layout->addWidget(rows_, 1);
  layout->addWidget(buttons);
  resize(900, 600);
  parts_->button(0)->setChecked(true);
  // setChecked does not emit idClicked, so the first part has to be shown by a direct call.
  showPart(0);
}

void CompareWindow::showPart(int index) {
  // Cleared before the range check: an index without a part leaves an empty list, not the rows of
  // the part before.
  rows_->clear();
  if (index < 0 || index >= comparison_.parts.size()) return;
  const language::compare::AlignedPart& part = comparison_.parts[index];
  QList<QTreeWidgetItem*> items;
  // The three lists run in parallel and marks sets the count, so left and right need at least as
  // many entries.
  for (qsizetype i = 0; i < part.marks.size(); ++i) {
    auto* item = new QTreeWidgetItem({part.left[i], markText(part.marks[i]), part.right[i]});
    item->setTextAlignment(1, Qt::AlignCenter);
    if (part.marks[i] != Mark::Equal)
      for (int c = 0; c < 3; ++c) {
        item->setForeground(c, Qt::red);
        QFont f = item->font(c);
        f.setBold(true);
        item->setFont(c, f);
      }
    items.append(item);
  }
  // The tree takes ownership of the items here; the next clear deletes them.
  rows_->addTopLevelItems(items);
}

void CompareWindow::done(int result) {
  // Cancel, Escape and the close button all end in done, so the position is noted however the
  // window is closed.
  language::rememberPosition(pos(), "Compare", store_);
  QDialog::done(result);
}

}  // namespace zelmo::language_ui

// The export dialogs, laid out at the window sizes the rule environment uses (in twips).
#include "zelmo/exchange/export_dialogs.h"

#include "zelmo/language/twips.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace zelmo::exchange {

using language::kTwipsPerPixel;

namespace {

constexpr int px(int twips) { return twips / kTwipsPerPixel; }

// Items keep the order they are given, unsorted, because accept() maps a row number back to the
// entry it was built from. Qt draws a tick box only once an item has a check state.
QListWidget* tickList(QWidget* parent, const QStringList& items, int x, int y, int w, int h) {
  auto* list = new QListWidget(parent);
  list->setGeometry(px(x), px(y), px(w), px(h));
  for (const QString& text : items) {
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  return list;
}

QPushButton* button(QWidget* parent, const QString& text, int x, int y, int w, int h) {
  auto* b = new QPushButton(text, parent);
  b->setGeometry(px(x), px(y), px(w), px(h));
  return b;
}

// The view sorts its rows, so a row number says nothing about the position in the items passed in;
// callers go by text instead.
QListWidget* pickList(QWidget* parent, const QStringList& items) {
  auto* list = new QListWidget(parent);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setViewMode(QListView::ListMode);
  list->setFlow(QListView::TopToBottom);
  list->setWrapping(true);  // newspaper columns
  list->setSortingEnabled(true);
  list->addItems(items);
  return list;
}

// Texts come out in row order, so with selectedOnly false an index into the result is also a row
// number, which find() depends on.
QStringList texts(const QListWidget* list, bool selectedOnly) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i)
    if (!selectedOnly || list->item(i)->isSelected()) out.append(list->item(i)->text());
  return out;
}

}  // namespace

// The dialog keeps a reference to the caller's choice, which must outlive it. Row i of the rule
// list stands for choice.rules[i], so the caller's list must not change while the dialog is open.
ExportConfirmDialog::ExportConfirmDialog(ExportChoice& choice, const TextLookup& caption, QWidget* parent)
    : QDialog(parent), choice_(choice) {
  setObjectName("SavListTXT");
  setWindowTitle(caption(113));
  setFixedSize(px(7080), px(5196));
  setWindowFlags(windowFlags() & ~Qt::WindowMinMaxButtonsHint);
  (new QLabel(caption(293), this))->setGeometry(0, 0, px(3500), px(300));
  (new QLabel(caption(294), this))->setGeometry(px(3550), 0, px(3500), px(300));
  QStringList rules;
  for (const ExportRecord& r : choice.rules) rules.append((r.isSubRule() ? QStringLiteral("SR - ") : QStringLiteral("CR - ")) + r.jointId());
  rules_ = tickList(this, rules, 0, 300, 3500, 3885);
  tables_ = tickList(this, choice.tables, 3550, 300, 3500, 3885);
  messages_ = new QCheckBox(caption(295), this);
  messages_->setGeometry(px(100), px(4400), px(3000), px(300));
  QPushButton* ok = button(this, caption(61), 4700, 4800, 1000, 330);
  ok->setDefault(true);
  // QDialog::accept is virtual, so this click runs the override below, which stores the ticks
  // before closing.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(button(this, caption(62), 5800, 4800, 1000, 330), &QPushButton::clicked, this, &QDialog::reject);
}

// Rules are picked by row because their labels carry an "SR - " or "CR - " prefix. With rows 0 and
// 2 ticked out of three, rules[0] and rules[2] are kept. The new lists are complete before choice_
// is overwritten, as the rows refer to the old one; cancelling leaves choice_ untouched.
void ExportConfirmDialog::accept() {
  QList<ExportRecord> rules;
  for (int i = 0; i < rules_->count(); ++i)
    if (rules_->item(i)->checkState() == Qt::Checked) rules.append(choice_.rules[i]);
  QStringList tables;
  for (int i = 0; i < tables_->count(); ++i)
    if (tables_->item(i)->checkState() == Qt::Checked) tables.append(tables_->item(i)->text());
  choice_.rules = rules;
  choice_.tables = tables;
  choice_.messages = messages_->isChecked();
  QDialog::accept();
}

ExportSelectDialog::ExportSelectDialog(const rulebase::RuleBase& base, const TextLookup& caption, QWidget* parent)
    : QDialog(parent), base_(base) {
  setObjectName("frmExportSelectRule");
  setWindowTitle(caption(67));
  setFixedSize(px(9924), px(7704));
  setWindowFlags(windowFlags() & ~Qt::WindowMinMaxButtonsHint);
  const ExportSelectLists lists = exportSelectLists(base);
  tabs_ = new QTabWidget(this);
  tabs_->setGeometry(px(100), px(100), px(9750), px(4500));
  // The order here fixes the tab numbers: currentList() indexes lists_ by them, and addSelected()
  // takes tab 2 for the categories.
  const QStringList* sources[3] = {&lists.completeRules, &lists.subRules, &lists.categories};
  const int captions[3] = {4, 5, 6};
  for (int i = 0; i < 3; ++i) {
    // No parent is needed yet, since addTab() gives the list to the tab widget.
    lists_[i] = pickList(nullptr, *sources[i]);
    tabs_->addTab(lists_[i], caption(captions[i]));
  }
  exportList_ = pickList(this, {});
  exportList_->setGeometry(px(100), px(4700), px(9700), px(2205));
  connect(button(this, caption(129), 100, 7250, 1200, 396), &QPushButton::clicked, this, [this] { addSelected(); });
  connect(button(this, caption(186), 1500, 7250, 1200, 396), &QPushButton::clicked, this, [this] { removeSelected(); });
  QPushButton* ok = button(this, caption(18), 5700, 7250, 2000, 396);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(button(this, caption(62), 7800, 7250, 2000, 396), &QPushButton::clicked, this, &QDialog::reject);

  // The panel spans 4500 to 4950 twips down, over the bottom edge of the tabs (4600) and the top
  // of the export list (4700), so it needs a filled background.
  findPanel_ = new QWidget(this);
  findPanel_->setGeometry(px(200), px(4500), px(6200), px(450));
  findPanel_->setAutoFillBackground(true);
  (new QLabel(QStringLiteral("Najdi :"), findPanel_))->setGeometry(0, 4, px(900), px(350));
  findText_ = new QLineEdit(findPanel_);
  findText_->setGeometry(px(1000), 2, px(5100), px(400));
  findText_->installEventFilter(this);
  connect(findText_, &QLineEdit::textChanged, this, [this](const QString& text) { find(text); });
  findPanel_->hide();
  // The form sees every key first, as the find panel needs.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

QStringList ExportSelectDialog::chosen() const {
  QStringList ids;
  for (int i = 0; i < exportList_->count(); ++i) ids.append(exportList_->item(i)->text());
  return ids;
}

QListWidget* ExportSelectDialog::currentList() const { return lists_[tabs_->currentIndex()]; }

// A selected category is replaced by its rules first. Only entries past the old length go into the
// widget, so addToExportList() must append and leave earlier entries in place: with 3 listed and 2
// added, mid(3) yields just the new 2.
void ExportSelectDialog::addSelected() {
  QStringList ids = texts(currentList(), true);
  if (tabs_->currentIndex() == 2) ids = rulesOfCategories(base_, ids);
  QStringList list = chosen();
  const qsizetype before = list.size();
  addToExportList(list, ids);
  exportList_->addItems(list.mid(before));
}

// Deleting a QListWidgetItem also takes it out of its list; selectedItems() returns a separate
// list, so the loop is not disturbed.
void ExportSelectDialog::removeSelected() { qDeleteAll(exportList_->selectedItems()); }

// The old selection goes first, so a text without a match leaves nothing selected in the current
// tab's list.
void ExportSelectDialog::find(const QString& text) {
  QListWidget* list = currentList();
  list->clearSelection();
  const int found = findByPrefix(texts(list, false), text);
  if (found < 0) return;
  list->item(found)->setSelected(true);
  list->scrollToItem(list->item(found));
}

void ExportSelectDialog::keyPressEvent(QKeyEvent* event) {
  // The modifiers must be exactly Ctrl and Alt, so adding Shift does not open the panel, and
  // pressing Ctrl or Alt themselves does not either.
  if (event->modifiers() == (Qt::ControlModifier | Qt::AltModifier) && event->key() != Qt::Key_Control && event->key() != Qt::Key_Alt) {
    findPanel_->show();
    findPanel_->raise();
    findText_->clear();
    findText_->setFocus();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Key presses in child widgets come here first. Returning true keeps a Ctrl+Alt combination from
// also reaching the focused list or text box.
bool ExportSelectDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
      keyPressEvent(key);
      return true;
    }
  }
  // The event is still passed on, so the text box does its own focus handling.
  if (watched == findText_ && event->type() == QEvent::FocusOut) findPanel_->hide();
  return QDialog::eventFilter(watched, event);
}

}  // namespace zelmo::exchange

// The import dialog as two tables: rules (name, Open, Save, In DB, Opened), a view over the
// packed list, and data tables.
#include "zelmo/exchange/import_dialog.h"

#include "platform/ui/ui_services.h"
#include "zelmo/language/twips.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zelmo::exchange {

using language::kTwipsPerPixel;

namespace {

// Shared by both tables. Whole rows are selected, and several at a time, because a tick spreads
// over the selected rows.
void setUpTable(QTableView* table) {
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
}

QTableWidget* makeTable(QWidget* parent, const QStringList& headers) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setHorizontalHeaderLabels(headers);
  setUpTable(table);
  return table;
}

// Fits every column but the last to its texts (the first thousand rows' of a long list); the
// last one keeps filling the rest of the row.
void fitColumns(QTableView* table) {
  // With five columns this fits 0 to 3 and leaves 4, which setUpTable lets stretch.
  for (int column = 0; column + 1 < table->model()->columnCount(); ++column) table->resizeColumnToContents(column);
}

QTableWidgetItem* textItem(const QString& text) { return new QTableWidgetItem(text); }

QTableWidgetItem* tickItem(bool checked) {
  auto* item = new QTableWidgetItem;
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  return item;
}

// Read from the selection's ranges: a selection of every row of a long list is one range.
QList<int> selectedRows(const QTableView* table) {
  // The rows come in the order of the ranges, not sorted. spreadTick gives them all one state, so
  // the order does not matter to it.
  QList<int> rows;
  for (const QItemSelectionRange& range : table->selectionModel()->selection())
    for (int row = range.top(); row <= range.bottom(); ++row) rows.append(row);
  return rows;
}

}  // namespace

// The rules, tables and rule base are held by reference and must outlive the dialog. choice_ is
// filled in the initializer list because the rule model and the table ticks below start from it.
ImportDialog::ImportDialog(ImportList& rules, const QList<ImportTableEntry>& tables, const rulebase::RuleBase& base,
                           std::function<bool(const QString&)> isOpen, const TextLookup& caption, const TextLookup& message,
                           QWidget* parent)
    : QDialog(parent), rules_(rules), tables_(tables), base_(base), isOpen_(std::move(isOpen)), caption_(caption), message_(message),
      choice_(initialChoice(rules, tables)) {
  setObjectName("OpenListTXT");
  setWindowTitle(caption(107));
  // The size is written in twips and divided down to pixels.
  resize(8745 / kTwipsPerPixel, 7500 / kTwipsPerPixel);
  auto* layout = new QVBoxLayout(this);
  ruleTable_ = new QTableView(this);
  setUpTable(ruleTable_);
  // The lambda asks the view for its selection only when called. The view has no selection model
  // until setModel below, so it must not be called before then.
  ruleModel_ = new ImportRulesModel(rules_, choice_, {caption(260), QStringLiteral("Open"), QStringLiteral("Save"), caption(261), caption(262)},
                                    {message(118), message(119), message(120), message(159)}, [this] { return selectedRows(ruleTable_); }, this);
  ruleTable_->setModel(ruleModel_);
  // Every row of the same height, not measured row by row: a list may hold a million rules.
  ruleTable_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  ruleTable_->verticalHeader()->setDefaultSectionSize(ruleTable_->verticalHeader()->defaultSectionSize());
  tableTable_ = makeTable(this, {QString(), caption(263), caption(264), caption(265)});
  messages_ = new QCheckBox(caption(266), this);
  messages_->setChecked(true);
  auto* ok = new QPushButton(caption(61), this);
  auto* cancel = new QPushButton(caption(62), this);
  ok->setDefault(true);
  layout->addWidget(ruleTable_, 3);
  layout->addWidget(tableTable_, 2);
  layout->addWidget(messages_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  fitColumns(ruleTable_);
  // The rows must exist before setItem can place anything in them.
  tableTable_->setRowCount(static_cast<int>(tables.size()));
  // Row i of the widget stands for tables[i] and choice_.table[i]; the OK handler counts on this,
  // so the rows must not be sorted or moved.
  for (int i = 0; i < tables.size(); ++i) {
    tableTable_->setItem(i, 0, tickItem(choice_.table[i]));
    tableTable_->setItem(i, 1, textItem(tables[i].table));
    tableTable_->setItem(i, 2, textItem(tables[i].dataSource));
    tableTable_->setItem(i, 3, textItem(tables[i].exists ? message(119) : message(118)));
  }
  fitColumns(tableTable_);
  // Connected only after the table is filled: tableTickClicked reads the item of every row in the
  // column and would meet rows that have none yet.
  connect(tableTable_, &QTableWidget::cellChanged, this, [this](int row, int column) { tableTickClicked(row, column); });
  ruleTable_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ruleTable_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // rowAt gives -1 below the last row, where there is no rule to rename.
    const int row = ruleTable_->rowAt(at.y());
    if (row >= 0) askNewName(row);
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    // Ticks on the data tables live in the widget until OK; tableTickClicked does not touch
    // choice_. After Cancel, choice_ therefore still has the table and message boxes as they were
    // at the start.
    for (int i = 0; i < tableTable_->rowCount(); ++i) choice_.table[i] = tableTable_->item(i, 0)->checkState() == Qt::Checked;
    choice_.messages = messages_->isChecked();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs when the clicked item already has its new state. The column is copied into a plain list,
// spreadTick changes the copy, and the copy is written back. With rows 1 to 3 selected, ticking
// row 2 ticks all three, while ticking row 5 changes that row alone.
void ImportDialog::tableTickClicked(int row, int column) {
  QTableWidgetItem* item = tableTable_->item(row, column);
  if (spreading_ || !item || !(item->flags() & Qt::ItemIsUserCheckable)) return;
  QList<bool> boxes;
  for (int i = 0; i < tableTable_->rowCount(); ++i) boxes.append(tableTable_->item(i, column)->checkState() == Qt::Checked);
  spreadTick(boxes, row, item->checkState() == Qt::Checked, selectedRows(tableTable_));
  // Each setCheckState that changes an item raises cellChanged again, which calls this method from
  // within the loop. The flag makes those calls return at once, so one click spreads once.
  spreading_ = true;
  for (int i = 0; i < tableTable_->rowCount(); ++i) tableTable_->item(i, column)->setCheckState(boxes[i] ? Qt::Checked : Qt::Unchecked);
  spreading_ = false;
}

// An empty result means either that the name was taken or that the text was blank and nothing
// changed. The name is trimmed before the checks, so the text checked is the text stored.
QString ImportDialog::rename(int row, const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return {};
  const QString refusal = renameRefusal(trimmed, row, rules_, base_, isOpen_, message_);
  if (!refusal.isEmpty()) return refusal;
  ruleModel_->rename(row, trimmed);
  // The new name may be wider than the column, which was fitted when the dialog was built.
  ruleTable_->resizeColumnToContents(ImportRulesModel::kName);
  ruleTable_->selectRow(row);
  return {};
}

// Asks until a name is taken or the user gives up. A refused name is shown again in the next box,
// so it can be corrected instead of typed anew.
void ImportDialog::askNewName(int row) {
  QString name = rules_.newName(row);
  while (true) {
    const std::optional<QString> typed = platform::ui::current().inputBox(
        caption_(244) + QStringLiteral(": ") + rules_.jointId(row).toString() + QLatin1Char('\n') + caption_(245), caption_(243), name);
    // Cancel and a blank text both leave the rule's name as it was, including a new name given
    // earlier.
    if (!typed || typed->trimmed().isEmpty()) return;
    name = typed->trimmed();
    const QString refusal = rename(row, name);
    if (refusal.isEmpty()) return;
    platform::ui::current().messageBox(refusal, caption_(9), platform::ui::Buttons::Ok, platform::ui::Icon::Critical);
  }
}

}  // namespace zelmo::exchange

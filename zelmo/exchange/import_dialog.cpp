// The import dialog as two tables: rules (name, Open, Save, In DB, Opened) and data tables.
#include "zelmo/exchange/import_dialog.h"

#include "platform/ui/ui_services.h"
#include "zelmo/language/twips.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zelmo::exchange {

using language::kTwipsPerPixel;

namespace {

QTableWidget* makeTable(QWidget* parent, const QStringList& headers) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setHorizontalHeaderLabels(headers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

// Fits every column but the last to its texts; the last one keeps filling the rest of the row.
void fitColumns(QTableWidget* table) {
  for (int column = 0; column + 1 < table->columnCount(); ++column) table->resizeColumnToContents(column);
}

QTableWidgetItem* textItem(const QString& text) { return new QTableWidgetItem(text); }

QTableWidgetItem* tickItem(bool checked) {
  auto* item = new QTableWidgetItem;
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  return item;
}

QList<int> selectedRows(const QTableWidget* table) {
  QList<int> rows;
  for (const QModelIndex& index : table->selectionModel()->selectedRows()) rows.append(index.row());
  return rows;
}

}  // namespace

ImportDialog::ImportDialog(QList<ImportRow>& rows, const QList<ImportTableEntry>& tables, const rulebase::RuleBase& base,
                           std::function<bool(const QString&)> isOpen, const TextLookup& caption, const TextLookup& message,
                           QWidget* parent)
    : QDialog(parent), rows_(rows), tables_(tables), base_(base), isOpen_(std::move(isOpen)), caption_(caption), message_(message),
      choice_(initialChoice(rows, tables)) {
  setObjectName("OpenListTXT");
  setWindowTitle(caption(107));
  resize(8745 / kTwipsPerPixel, 7500 / kTwipsPerPixel);
  auto* layout = new QVBoxLayout(this);
  ruleTable_ = makeTable(this, {caption(260), QStringLiteral("Open"), QStringLiteral("Save"), caption(261), caption(262)});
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

  fillRules();
  tableTable_->setRowCount(static_cast<int>(tables.size()));
  for (int i = 0; i < tables.size(); ++i) {
    tableTable_->setItem(i, 0, tickItem(choice_.table[i]));
    tableTable_->setItem(i, 1, textItem(tables[i].table));
    tableTable_->setItem(i, 2, textItem(tables[i].dataSource));
    tableTable_->setItem(i, 3, textItem(tables[i].exists ? message(119) : message(118)));
  }
  fitColumns(tableTable_);
  connect(ruleTable_, &QTableWidget::cellChanged, this, [this](int row, int column) { tickClicked(ruleTable_, row, column); });
  connect(tableTable_, &QTableWidget::cellChanged, this, [this](int row, int column) { tickClicked(tableTable_, row, column); });
  ruleTable_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ruleTable_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const int row = ruleTable_->rowAt(at.y());
    if (row >= 0) askNewName(row);
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    for (int i = 0; i < ruleTable_->rowCount(); ++i) {
      choice_.open[i] = ruleTable_->item(i, 1)->checkState() == Qt::Checked;
      choice_.save[i] = ruleTable_->item(i, 2)->checkState() == Qt::Checked;
    }
    for (int i = 0; i < tableTable_->rowCount(); ++i) choice_.table[i] = tableTable_->item(i, 0)->checkState() == Qt::Checked;
    choice_.messages = messages_->isChecked();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ImportDialog::fillRules() {
  const StandingTexts standing{message_(118), message_(119), message_(120), message_(159)};
  const QSignalBlocker block(ruleTable_);
  ruleTable_->setRowCount(static_cast<int>(rows_.size()));
  for (int i = 0; i < rows_.size(); ++i) {
    const ImportRow& row = rows_[i];
    const QString name = row.newName.isEmpty() ? row.jointId : row.newName + QLatin1Char('/') + row.jointId;
    ruleTable_->setItem(i, 0, textItem(name));
    if (!row.idProblem.isEmpty() && row.newName.isEmpty()) ruleTable_->item(i, 0)->setToolTip(row.idProblem);
    ruleTable_->setItem(i, 1, tickItem(choice_.open[i]));
    ruleTable_->setItem(i, 2, tickItem(choice_.save[i]));
    ruleTable_->setItem(i, 3, textItem(inRuleBaseText(row, standing)));
    ruleTable_->setItem(i, 4, textItem(openedText(row, standing)));
    // A rule whose id cannot be used is opened or saved only under a new name.
    const bool usable = row.idProblem.isEmpty() || !row.newName.isEmpty();
    for (int column : {1, 2}) {
      QTableWidgetItem* box = ruleTable_->item(i, column);
      box->setFlags(usable ? box->flags() | Qt::ItemIsEnabled : box->flags() & ~Qt::ItemIsEnabled);
    }
  }
  fitColumns(ruleTable_);
}

void ImportDialog::tickClicked(QTableWidget* table, int row, int column) {
  QTableWidgetItem* item = table->item(row, column);
  if (spreading_ || !item || !(item->flags() & Qt::ItemIsUserCheckable)) return;
  QList<bool> boxes;
  for (int i = 0; i < table->rowCount(); ++i) boxes.append(table->item(i, column)->checkState() == Qt::Checked);
  spreadTick(boxes, row, item->checkState() == Qt::Checked, selectedRows(table));
  spreading_ = true;
  for (int i = 0; i < table->rowCount(); ++i)
    if (table->item(i, column)->flags() & Qt::ItemIsEnabled) table->item(i, column)->setCheckState(boxes[i] ? Qt::Checked : Qt::Unchecked);
  spreading_ = false;
}

QString ImportDialog::rename(int row, const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return {};
  const QString refusal = renameRefusal(trimmed, row, rows_, base_, isOpen_, message_);
  if (!refusal.isEmpty()) return refusal;
  for (int i = 0; i < ruleTable_->rowCount(); ++i) {
    choice_.open[i] = ruleTable_->item(i, 1)->checkState() == Qt::Checked;
    choice_.save[i] = ruleTable_->item(i, 2)->checkState() == Qt::Checked;
  }
  rows_[row].newName = trimmed;
  fillRules();
  ruleTable_->selectRow(row);
  return {};
}

void ImportDialog::askNewName(int row) {
  QString name = rows_[row].newName;
  while (true) {
    const std::optional<QString> typed = platform::ui::current().inputBox(
        caption_(244) + QStringLiteral(": ") + rows_[row].jointId + QLatin1Char('\n') + caption_(245), caption_(243), name);
    if (!typed || typed->trimmed().isEmpty()) return;
    name = typed->trimmed();
    const QString refusal = rename(row, name);
    if (refusal.isEmpty()) return;
    platform::ui::current().messageBox(refusal, caption_(9), platform::ui::Buttons::Ok, platform::ui::Icon::Critical);
  }
}

}  // namespace zelmo::exchange

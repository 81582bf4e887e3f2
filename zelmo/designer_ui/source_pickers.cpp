// The table, record and value pickers of the designer.
#include "zelmo/designer_ui/source_pickers.h"

#include "platform/db/db.h"
#include "platform/ui/ui_services.h"
#include "zelmo/designer_ui/picker_position.h"
#include "zelmo/language/twips.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zelmo::designer_ui {
namespace {

using namespace Qt::StringLiterals;
using platform::ui::Buttons;
using platform::ui::Icon;

using language::kTwipsPerPixel;
// Handed to dbError to tell what the failure leads to. The default reporter in hostSourceContext
// adds message 61 for this number and message 62 for any other.
constexpr int kConsequenceRecordsNotShown = 7;
constexpr int kConsequenceCheckNotOk = 8;

// The OK and Cancel buttons at the bottom right: OK answers Enter, Cancel Escape.
QHBoxLayout* okCancelRow(QDialog& dialog, const TextLookup& caption, const std::function<void()>& onOk) {
  // The row has no parent until the caller adds it to the dialog's layout, which then owns it. The
  // pickers also put their own field in front of the stretch.
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(caption(61), &dialog);
  auto* cancel = new QPushButton(caption(62), &dialog);
  ok->setDefault(true);
  // The button only calls onOk and does not close the dialog itself, so ValuePicker can refuse a
  // value and stay open.
  QObject::connect(ok, &QPushButton::clicked, &dialog, onOk);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

QString unquoted(const QString& key) {
  // The length test keeps a lone quote, which both starts and ends with the same character, as it
  // is. "A1" in quotes becomes A1, and two quotes become an empty text.
  return key.size() >= 2 && key.startsWith(u'"') && key.endsWith(u'"') ? key.mid(1, key.size() - 2) : key;
}

}  // namespace

SourceContext hostSourceContext(QList<language::TableListEntry> catalogue, ConnectionStringLookup connectionString,
                                TextLookup caption, TextLookup message, DbErrorReporter dbError) {
  if (!dbError) {
    // The lambda holds its own copy of message, since it outlives this call and the parameter is
    // moved into the context below.
    dbError = [message](const QString& database, int consequence, const QString& detail) {
      // The three texts are filled in by one call, so a percent sign with a digit inside the
      // database's own error text is not taken for a placeholder.
      platform::ui::current().messageBox(
          u"DB : %1\r\n%2\r\n%3"_s.arg(database, detail, message(consequence == kConsequenceRecordsNotShown ? 61 : 62)),
          message(48), Buttons::Ok, Icon::Critical);
    };
  }
  return {std::move(catalogue), designer::hostColumnReader(connectionString), designer::hostRecordReader(connectionString),
          std::move(caption), std::move(message), std::move(dbError)};
}

// ---- the table picker ----

TablePicker::TablePicker(const QList<TableChoice>& choices, const TableChoice& current, const SourceContext& context,
                         QWidget* parent)
    : QDialog(parent), choices_(choices) {
  setWindowTitle(context.caption(215));
  setMinimumSize(3000 / kTwipsPerPixel, 3000 / kTwipsPerPixel);
  // The sizes are written in twips; the integer division drops any fraction of a pixel.
  resize(8244 / kTwipsPerPixel, 5640 / kTwipsPerPixel);
  list_ = new QListWidget(this);
  // Entries run downwards and wrap into further columns; they are laid out again when the width
  // changes, with the column width set in resizeEvent.
  list_->setFlow(QListView::TopToBottom);
  list_->setWrapping(true);
  list_->setResizeMode(QListView::Adjust);
  table_ = new QLineEdit(this);
  table_->setReadOnly(true);
  // Each entry keeps its place in the choices, so that two databases' tables of one name stay apart.
  for (qsizetype i = 0; i < choices_.size(); ++i) {
    // Giving the list as parent adds the entry at once.
    auto* entry = new QListWidgetItem(choices_[i].table, list_);
    entry->setData(Qt::UserRole, int(i));
    entry->setToolTip(choices_[i].database);  // tells tables of one name apart
  }
  // Sorting moves the entries but not choices_, so from here on a row number must be turned into a
  // choice through the stored index.
  list_->sortItems();
  for (int row = 0; row < list_->count(); ++row) {
    // The first entry of that name is preselected. If there is none, the field stays empty and
    // chosen gives nullopt until an entry is clicked.
    if (list_->item(row)->text() != current.table) continue;
    list_->setCurrentRow(row);
    table_->setText(current.table);
    picked_ = choices_[list_->item(row)->data(Qt::UserRole).toInt()];
    break;
  }
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* entry) {
    // The text and picked_ are set together everywhere: chosen tests the one and returns the
    // other.
    table_->setText(entry->text());
    picked_ = choices_[entry->data(Qt::UserRole).toInt()];
  });
  // The first click of the pair has already set picked_ through itemClicked, so accepting is
  // enough.
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { accept(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  QHBoxLayout* row = okCancelRow(*this, context.caption, [this] { accept(); });
  // Placed before the stretch with a factor of 1, the field takes the free width and the buttons
  // stay at the right.
  row->insertWidget(0, table_, 1);
  layout->addLayout(row);
}

void TablePicker::choose(const QString& table) {
  const QList<QListWidgetItem*> found = list_->findItems(table, Qt::MatchExactly);
  if (found.isEmpty()) return;
  list_->setCurrentItem(found.front());
  // Setting the current item does not emit itemClicked, so it is emitted here to run the same
  // handler as a mouse click. An unknown name leaves the earlier choice as it was.
  emit list_->itemClicked(found.front());
}

std::optional<TableChoice> TablePicker::chosen() const {
  // Gives a table only after the dialog was accepted, so it must be called after the dialog has
  // run.
  if (result() != Accepted || table_->text().isEmpty()) return std::nullopt;
  return picked_;
}

void TablePicker::resizeEvent(QResizeEvent* event) {
  // The resize in the constructor comes before list_ exists, but Qt delivers its event only when
  // the dialog is shown.
  QDialog::resizeEvent(event);
  // As many columns of 2800 twips as the width holds, at least one.
  const int columns = std::max(1, list_->viewport()->width() / (2800 / kTwipsPerPixel));
  // The columns share the whole width: 600 pixels with three columns give 200 each. The minimum of
  // one column also keeps this division from dividing by zero in a narrow window.
  list_->setGridSize(QSize(list_->viewport()->width() / columns, list_->fontMetrics().height() + 4));
}

std::optional<TableChoice> pickTable(QWidget* parent, const QList<TableChoice>& choices, const TableChoice& current,
                                     const SourceContext& context) {
  TablePicker picker(choices, current, context, parent);
  execRememberingPosition(picker, u"DesignTable"_s, context.settings);
  return picker.chosen();
}

std::optional<TableChoice> chooseComboTable(QWidget* parent, const QString& currentSource, const SourceContext& context) {
  const designer::TableChoices choices = designer::comboTableChoices(context.catalogue, context.readColumns);
  // A failed read is reported and the picker still opens, with whatever tables the choices hold.
  if (choices.failure && context.dbError)
    context.dbError(choices.failure->database, kConsequenceCheckNotOk, choices.failure->detail);
  TableChoice current{currentSource, {}, {}};
  if (const std::optional<TableChoice> known = designer::catalogueChoice(currentSource, context.catalogue))
    current.database = known->database;
  return pickTable(parent, choices.tables, current, context);
}

std::optional<TableChoice> chooseListTable(QWidget* parent, const QString& currentTable, const SourceContext& context) {
  // List tables are chosen from the catalogue alone; no columns are read, so there is no failure
  // to report.
  return pickTable(parent, designer::listTableChoices(context.catalogue), TableChoice{currentTable, {}, {}}, context);
}

// ---- the record picker ----

RecordPicker::RecordPicker(const QList<designer::ComboRecord>& records, const QString& currentKey,
                           const SourceContext& context, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(context.caption(214));
  resize(4680 / kTwipsPerPixel, 4845 / kTwipsPerPixel);
  grid_ = new QTableWidget(int(records.size()), 2, this);
  grid_->setHorizontalHeaderLabels({u"Key"_s, u"Name"_s});
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->hide();
  grid_->setColumnWidth(0, 2950 / kTwipsPerPixel);
  grid_->setColumnWidth(1, 1100 / kTwipsPerPixel);
  grid_->horizontalHeader()->setStretchLastSection(true);
  for (int row = 0; row < records.size(); ++row) {
    grid_->setItem(row, 0, new QTableWidgetItem(records[row].key));
    grid_->setItem(row, 1, new QTableWidgetItem(records[row].name));
  }
  key_ = new QLineEdit(this);
  key_->setReadOnly(true);
  // The stored key may be in quotes while the records hold bare keys, so the quotes go before
  // comparing.
  const QString wanted = unquoted(currentKey);
  int current = -1;
  for (int row = 0; row < records.size() && current < 0; ++row)
    if (records[row].key == wanted) current = row;
  // Without a match the first row is selected but the key field stays empty until a row is
  // clicked. selectRow does not emit cellClicked, so the field is filled separately when there is
  // a match.
  if (!records.isEmpty()) grid_->selectRow(std::max(current, 0));
  if (current >= 0) key_->setText(records[current].key);
  connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { chooseRow(row); });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    // Sets the key field before closing, because chosenKey reads that field and not the selection.
    chooseRow(row);
    accept();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_, 1);
  QHBoxLayout* row = okCancelRow(*this, context.caption, [this] { accept(); });
  row->insertWidget(0, key_, 1);
  layout->addLayout(row);
}

void RecordPicker::chooseRow(int row) {
  // Rows out of range are ignored. Within range the key cell exists, since the constructor fills
  // every row.
  if (row < 0 || row >= grid_->rowCount()) return;
  grid_->selectRow(row);
  key_->setText(grid_->item(row, 0)->text());
}

// Does not look at how the dialog ended; chooseComboRecord asks for the key only after it was
// accepted.
QString RecordPicker::chosenKey() const { return designer::storedComboKey(key_->text()); }

std::optional<QString> chooseComboRecord(QWidget* parent, const TableChoice& table, const QString& currentKey,
                                         const SourceContext& context) {
  // A table named with its database is read there; a bare name where the catalogue has it first.
  const std::optional<TableChoice> known =
      designer::catalogueChoice(table.database.isEmpty() ? table.table : table.database + u'.' + table.table, context.catalogue);
  QList<designer::ComboRecord> records;
  // A table the catalogue does not know is not read; the picker then opens without rows.
  if (known) {
    try {
      // Table and database come from the catalogue's entry, the name column from the caller's
      // choice.
      records = context.readRecords(TableChoice{known->table, known->database, table.nameColumn});
    } catch (const platform::db::DbError& error) {
      // After a failed read records is still empty, and the picker opens all the same once the
      // error has been reported.
      if (context.dbError) context.dbError(known->database, kConsequenceRecordsNotShown, error.message());
    }
  }
  RecordPicker picker(records, currentKey, context, parent);
  if (execRememberingPosition(picker, u"DesignRecordCombo"_s, context.settings) != QDialog::Accepted) return std::nullopt;
  return picker.chosenKey();
}

// ---- the value picker ----

ValuePicker::ValuePicker(const QString& oldTypedValue, std::optional<ValueKind> kind, const SourceContext& context,
                         QWidget* parent)
    : QDialog(parent), context_(context), kind_(kind) {
  setWindowTitle(context.caption(219));
  resize(5460 / kTwipsPerPixel, 1500 / kTwipsPerPixel);
  old_ = new QLineEdit(oldTypedValue, this);
  old_->setReadOnly(true);
  new_ = new QLineEdit(this);
  kinds_ = new QComboBox(this);
  kinds_->addItems({u"Int"_s, u"Dou"_s, u"Str"_s, u"SQL"_s});  // in the order of ValueKind
  // -1 leaves the box without an entry when the kind is not known; confirm then accepts only an
  // empty value.
  kinds_->setCurrentIndex(kind ? int(*kind) : -1);
  auto* toNew = new QPushButton(context.caption(242), this);
  // In a dialog a push button with the focus would otherwise become the default one and take Enter
  // away from OK.
  toNew->setAutoDefault(false);
  connect(toNew, &QPushButton::clicked, this, &ValuePicker::copyOldValue);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(context.caption(220), this), 0, 0);
  grid->addWidget(old_, 0, 1);
  grid->addWidget(toNew, 0, 2);
  grid->addWidget(new QLabel(context.caption(221), this), 1, 0);
  grid->addWidget(new_, 1, 1);
  grid->addWidget(kinds_, 1, 2);
  // OK goes to confirm and not straight to accept, so that the value is checked first.
  grid->addLayout(okCancelRow(*this, context.caption, [this] { confirm(); }), 2, 0, 1, 3);
  grid->setColumnStretch(1, 1);
}

void ValuePicker::copyOldValue() {
  const QString old = old_->text();
  const std::optional<ValueKind> kind = designer::typedValueKind(old);
  // Drops the mark of the type in front of the old value: three characters for SQL, one for any
  // other kind. Ten characters of SQL value leave the last seven. A text shorter than its mark
  // gives an empty one, and the kind box is not changed.
  new_->setText(old.mid(kind == ValueKind::Sql ? 3 : 1));
}

void ValuePicker::confirm() {
  const QString value = new_->text().trimmed();
  const int index = kinds_->currentIndex();
  // An empty value is accepted whatever the entry; with none, it keeps the kind it came with.
  const std::optional<ValueKind> kind =
      index >= 0 ? std::optional(ValueKind(index)) : kind_ ? kind_ : designer::typedValueKind(old_->text());
  // A value with text needs both a chosen entry and a successful conversion to that kind. The
  // index is tested first because only then is kind sure to hold something to dereference.
  if (!(value.isEmpty() || (index >= 0 && designer::typedValue(*kind, value)))) {
    platform::ui::current().messageBox(context_.message(109), context_.message(105), Buttons::Ok, Icon::Critical);
    // The dialog stays open with the input as it was, so the user can correct it or cancel.
    return;
  }
  // Stored before accept so that the caller finds it when the dialog ends. The value is the
  // trimmed text without a type mark; String stands in when no source gave a kind, which can
  // happen only with an empty value.
  result_ = TypedValue{kind.value_or(ValueKind::String), value};
  accept();
}

std::optional<TypedValue> pickItemValue(QWidget* parent, const QString& oldTypedValue, std::optional<ValueKind> kind,
                                        const SourceContext& context) {
  ValuePicker picker(oldTypedValue, kind, context, parent);
  if (execRememberingPosition(picker, u"ChangeValueQDesign"_s, context.settings) != QDialog::Accepted) return std::nullopt;
  // This result is the TypedValue stored by confirm, not the accepted or rejected code of QDialog,
  // which was tested above.
  return picker.result();
}

}  // namespace zelmo::designer_ui

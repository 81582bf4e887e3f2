// The table model over one own table.
#include "tarsel/edit/record_table_model.h"

#include "platform/db/db.h"

namespace tarsel {

using platform::db::Recordset;

// Until open() the model has its columns and headers but no rows.
RecordTableModel::RecordTableModel(std::vector<RecordColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}
RecordTableModel::~RecordTableModel() = default;

// Can be called again with another select: the old recordset is destroyed, so a pointer taken from
// table() earlier dangles. A filter lives in the recordset, not in the model, and has to be set
// again.
void RecordTableModel::open(platform::db::Connection& connection, const QString& sql, const QVariantList& params) {
  beginResetModel();
  table_ = std::make_unique<Recordset>(connection, sql, params, platform::db::LockType::Optimistic);
  endResetModel();
}

void RecordTableModel::close() {
  beginResetModel();
  table_.reset();
  endResetModel();
}

void RecordTableModel::setFilter(std::function<bool(const Recordset&)> keep) {
  // Without an open table the filter is dropped, not kept for the next open().
  if (!table_) return;
  beginResetModel();
  table_->setFilter(std::move(keep));
  endResetModel();
}

void RecordTableModel::setCaption(int column, const QString& caption) {
  columns_[size_t(column)].caption = caption;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

int RecordTableModel::columnOf(const QString& field) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

QVariant RecordTableModel::value(int row, const QString& field) const {
  // Views read while a write waits for AutoCAD's lock: the read must neither move nor post.
  return table_ ? table_->valueAt(row, table_->fieldIndex(field)) : QVariant();
}

int RecordTableModel::findRow(const QString& field, const QString& text) const {
  // Both sides are folded the same way. With duplicates the lowest row wins, and a closed table
  // gives -1 because rowCount() is 0.
  const QString wanted = platform::db::foldCase(text);
  for (int row = 0; row < rowCount(); ++row)
    if (platform::db::foldCase(this->text(row, field)) == wanted) return row;
  return -1;
}

QString RecordTableModel::write(const std::function<void()>& change) {
  // Only DbError becomes a refusal text; other exceptions travel on to the caller. The text is
  // never empty, so empty can stand for success. Callers check table_ first, since the cancel()
  // below uses it.
  try {
    change();
    return {};
  } catch (const platform::db::DbError& e) {
    // A pending edit would be posted again by every later read of the table.
    table_->cancel();
    return e.message(platform::db::Language::Russian) + QStringLiteral("\nИзменение не сохранено.");
  }
}

// The views show the rows as stored before the box that tells the refusal appears, an open
// cell editor included.
bool RecordTableModel::tellIfRefused(const QString& refusal) {
  if (refusal.isEmpty()) return true;
  emit refused(refusal);
  return false;
}

bool RecordTableModel::setValue(int row, const QString& field, const QVariant& value) {
  if (!table_ || row < 0 || row >= table_->recordCount()) return false;
  const QString refusal = write([&] {
    table_->setPosition(row);
    table_->setValue(field, value);
    table_->post();
  });
  // Sent after a refusal too, and for the whole row, because field need not be one of the shown
  // columns.
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  return tellIfRefused(refusal);
}

// Rows come and go with the views reset: a refused write leaves the rows as they were.
int RecordTableModel::appendRow(const QVariantHash& values) {
  if (!table_) return -1;
  beginResetModel();
  const QString refusal = write([&] {
    table_->addNew();
    // A hash has no fixed order, so no value may depend on another being set before it. The keys
    // are field names and need not be columns.
    for (auto it = values.begin(); it != values.end(); ++it) table_->setValue(it.key(), it.value());
    table_->post();
  });
  endResetModel();
  // The returned number counts on the new row standing last.
  return tellIfRefused(refusal) ? table_->recordCount() - 1 : -1;
}

bool RecordTableModel::deleteRow(int row) {
  if (!table_ || row < 0 || row >= table_->recordCount()) return false;
  beginResetModel();
  const QString refusal = write([&] {
    table_->setPosition(row);
    table_->deleteCurrent();
  });
  endResetModel();
  return tellIfRefused(refusal);
}

int RecordTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !table_ ? 0 : table_->recordCount();
}
int RecordTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const RecordColumn& c = columns_[size_t(index.column())];
  if (role == Qt::DecorationRole) return decoration ? decoration(index.row(), index.column()) : QVariant();
  const QVariant v = value(index.row(), c.field);
  if (c.flag) {
    // Any non-zero value is checked, so -1 and 1 both count as true. Other roles give nothing,
    // which keeps the number from being drawn beside the box.
    if (role == Qt::CheckStateRole) return v.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
    return {};
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  // With pickKeys a, b and pickNames One, Two, a stored b is at position 1 and shows Two. An
  // unknown key gives position -1 and so an empty text. The edit role gets the name as well, and
  // setCell() turns it back into the key.
  if (!c.pickKeys.isEmpty()) return c.pickNames.value(c.pickKeys.indexOf(v.toString()));
  return v;
}

bool RecordTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Item editors and delegates call this from Qt's event handling, which must see no exception.
  try {
    return setCell(index, value, role);
  } catch (const std::exception& e) {
    emit refused(QString::fromUtf8(e.what()));
    return false;
  }
}

bool RecordTableModel::setCell(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
  const RecordColumn& c = columns_[size_t(index.column())];
  // Only the value of Qt::Checked, 2, stores true. Check boxes are written here and so never reach
  // validate.
  if (c.flag && role == Qt::CheckStateRole) return setValue(index.row(), c.field, value.toInt() == Qt::Checked);
  if (c.flag || role != Qt::EditRole) return false;
  QVariant stored = value;
  if (!c.pickKeys.isEmpty()) {
    const qsizetype i = c.pickNames.indexOf(value.toString());
    // A name outside the list is turned down without refused().
    if (i < 0) return false;
    stored = c.pickKeys[i];
  }
  if (validate) {
    // validate sees the key to be stored, not the name picked.
    const QString message = validate(index.row(), c.field, stored);
    if (!message.isEmpty()) {
      emit refused(message);
      return false;
    }
  }
  return setValue(index.row(), c.field, stored);
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A flag column is checkable but not editable, so no text editor opens over its box.
  if (editable_) f |= columns_[size_t(index.column())].flag ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  return f;
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
  return columns_[size_t(section)].caption;
}

}  // namespace tarsel

// The static recordset: reading at open, navigation, fields, client-side sort, filter, locate.
#include "platform/db/recordset_data.h"
#include "platform/db/value_order.h"

#include <algorithm>
#include <numeric>

namespace platform::db {

Recordset::Recordset(Connection& connection, const QString& sql, const QVariantList& params,
                     LockType lock)
    : d(std::make_unique<Data>()) {
  d->db = detail::handleOf(connection);
  d->source = readRecordsetSource(d->db, sql, params, lock);
  for (int i = int(d->source.fields.size()) - 1; i >= 0; --i)  // the first of equal names wins
    d->fieldByFoldedName.insert(foldCase(d->source.fields[i].name), i);
  d->visible.resize(std::size_t(d->source.rowCount()));
  std::iota(d->visible.begin(), d->visible.end(), 0);
}

Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

std::optional<QVariant> Recordset::Data::readValue(int field) const {
  if (probe >= 0) return source.cells.value(probe, field);
  if (mode != EditMode::None) return pending.values[field];
  if (onRow()) return source.cells.value(visible[cursor], field);
  return std::nullopt;
}

int Recordset::Data::requireField(const QString& name, const char* action) const {
  const auto it = fieldByFoldedName.constFind(foldCase(name));
  if (it == fieldByFoldedName.constEnd())
    throw DbError(QStringLiteral("cannot %1 field \"%2\": the recordset has no such field")
                      .arg(QLatin1String(action), name));
  return *it;
}

int Recordset::recordCount() const { return d->visibleCount(); }
bool Recordset::eof() const { return d->mode != EditMode::Add && d->cursor >= d->visibleCount(); }
bool Recordset::bof() const {
  return d->mode != EditMode::Add && (d->cursor < 0 || d->visible.empty());
}

// Moving off a row being edited saves it first, as a data-aware cursor does.
void Recordset::moveFirst() {
  post();
  d->cursor = 0;
}
void Recordset::moveLast() {
  post();
  d->cursor = d->visible.empty() ? 0 : d->visibleCount() - 1;
}
void Recordset::moveNext() {
  post();
  d->cursor = std::min(d->cursor + 1, d->visibleCount());
}
void Recordset::movePrevious() {
  post();
  d->cursor = std::max(d->cursor - 1, -1);
}

// While a row is appended, it stands after the last visible row.
int Recordset::position() const {
  if (d->mode == EditMode::Add) return d->visibleCount();
  return d->onRow() ? d->cursor : -1;
}

void Recordset::setPosition(int index) {
  if (index < 0 || index >= d->visibleCount())
    throw DbError(QStringLiteral("cannot move to row %1: the recordset shows %2 rows")
                      .arg(index).arg(d->visibleCount()));
  post();
  d->cursor = index;
}

int Recordset::fieldCount() const { return int(d->source.fields.size()); }

QString Recordset::fieldName(int index) const { return d->source.fields.at(index).name; }

AdoType Recordset::fieldType(int index) const { return d->source.fields.at(index).type; }

int Recordset::fieldIndex(const QString& name) const {
  return d->fieldByFoldedName.value(foldCase(name), -1);
}

QVariant Recordset::value(const QString& field) const {
  return value(d->requireField(field, "read"));
}

QVariant Recordset::value(int index) const {
  if (index < 0 || index >= fieldCount())
    throw DbError(QStringLiteral("cannot read field %1: the recordset has %2 fields")
                      .arg(index).arg(fieldCount()));
  std::optional<QVariant> cell = d->readValue(index);
  if (!cell)
    throw DbError(QStringLiteral("cannot read field \"%1\": there is no current row")
                      .arg(fieldName(index)));
  return *std::move(cell);
}

QVariant Recordset::valueAt(int row, int field) const {
  if (row < 0 || row >= d->visibleCount() || field < 0 || field >= fieldCount()) return {};
  if (d->mode == EditMode::Edit && row == d->cursor) return d->pending.values[field];
  return d->source.cells.value(d->visible[std::size_t(row)], field);
}

QString Recordset::text(const QString& field) const {
  const QVariant v = value(field);
  return v.isValid() ? v.toString() : QString();
}

bool Recordset::locate(const QString& field, const QVariant& wanted) {
  const int index = d->requireField(field, "search");
  post();
  for (int i = 0; i < d->visibleCount(); ++i) {
    if (detail::cellMatches(d->source.cells.value(d->visible[i], index), wanted)) {
      d->cursor = i;
      return true;
    }
  }
  return false;
}

namespace {

// One "name [ASC|DESC]" item; the name may be quoted with [] or "" and hold blanks.
SortKey parseSortItem(const QString& item, const Recordset& recordset) {
  QString name = item.trimmed();
  bool descending = false;
  const qsizetype blank = name.lastIndexOf(QLatin1Char(' '));
  if (blank > 0) {
    const QString last = name.mid(blank + 1);
    if (last.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ||
        last.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0) {
      descending = last.size() == 4;
      name = name.left(blank).trimmed();
    }
  }
  if (name.size() >= 2 && ((name.front() == QLatin1Char('[') && name.back() == QLatin1Char(']')) ||
                           (name.front() == QLatin1Char('"') && name.back() == QLatin1Char('"'))))
    name = name.mid(1, name.size() - 2);
  const int field = recordset.fieldIndex(name);
  if (field < 0)
    throw DbError(QStringLiteral("cannot sort by \"%1\": the recordset has no such field").arg(name));
  return {field, descending};
}

}  // namespace

void Recordset::sort(const QString& orderBy) {
  std::vector<SortKey> keys;
  for (const QString& item : orderBy.split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (!item.trimmed().isEmpty()) keys.push_back(parseSortItem(item, *this));
  post();
  d->sortKeys = std::move(keys);
  rebuildVisible();
}

void Recordset::setFilter(std::function<bool(const Recordset&)> keep) {
  post();
  d->filter = std::move(keep);
  rebuildVisible();
}

// Orders and filters the rows again; the cursor stays on its row when that row is still
// shown, else goes to the first row.
void Recordset::rebuildVisible() {
  const int currentRow = d->onRow() ? d->visible[d->cursor] : -1;
  std::vector<int> order;
  order.reserve(std::size_t(d->source.rowCount()));
  for (int i = 0; i < d->source.rowCount(); ++i)
    if (!d->source.deleted[std::size_t(i)]) order.push_back(i);

  if (d->filter) {
    std::erase_if(order, [&](int row) {
      d->probe = row;
      struct ProbeReset {
        int& probe;
        ~ProbeReset() { probe = -1; }
      } reset{d->probe};
      return !d->filter(*this);
    });
  }

  if (!d->sortKeys.empty()) {
    // Keys are folded once per row, not once per comparison.
    const std::size_t keyCount = d->sortKeys.size();
    std::vector<QVariant> keys(std::size_t(d->source.rowCount()) * keyCount);
    for (int row : order)
      for (std::size_t k = 0; k < keyCount; ++k)
        keys[row * keyCount + k] = detail::sortKey(d->source.cells.value(row, d->sortKeys[k].field));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      for (std::size_t k = 0; k < keyCount; ++k) {
        const int c = detail::compareSortKeys(keys[a * keyCount + k], keys[b * keyCount + k]);
        if (c != 0) return d->sortKeys[k].descending ? c > 0 : c < 0;
      }
      return false;
    });
  }

  d->visible = std::move(order);
  const auto found = std::find(d->visible.begin(), d->visible.end(), currentRow);
  d->cursor = found != d->visible.end() ? int(found - d->visible.begin()) : 0;
}

}  // namespace platform::db

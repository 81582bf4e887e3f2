// Changing a recordset: edit, append and delete, written back to the source table by rowid.
//
// Only the fields that were set are written, so columns the caller did not touch keep their
// stored (or default) values; the written row is read back so that defaults, affinity
// conversions and trigger results show. Concurrency is by rowid only: a row deleted by
// another program since it was read makes post() fail; changes by others to other columns
// of the row are kept.
#include "platform/db/recordset_data.h"
#include "platform/db/statement.h"

namespace platform::db {

using detail::Statement;

void Recordset::Data::requireUpdatable(const QString& action) const {
  if (source.table.isEmpty())
    throw DbError(QStringLiteral("cannot %1: %2").arg(action, source.notUpdatableReason));
}

bool Recordset::editing() const { return d->mode != EditMode::None; }

void Recordset::edit() {
  if (d->mode != EditMode::None) return;
  d->requireUpdatable(QStringLiteral("edit the row"));
  if (!d->onRow()) throw DbError(QStringLiteral("cannot edit the row: there is no current row"));
  if (beforeEdit) beforeEdit(*this);  // EditRefused passes to the caller's event wrapper
  d->pending = d->source.row(d->visible[d->cursor]);
  d->changed.assign(d->source.fields.size(), false);
  d->mode = EditMode::Edit;
}

void Recordset::addNew() {
  d->requireUpdatable(QStringLiteral("add a row"));
  post();
  d->pending = RecordsetRow{};
  for (size_t i = 0; i < d->source.fields.size(); ++i) d->pending.values.append(QVariant());
  d->changed.assign(d->source.fields.size(), false);
  d->cursorBeforeAdd = d->cursor;
  d->mode = EditMode::Add;
}

void Recordset::setValue(const QString& field, const QVariant& value) {
  const int index = d->requireField(field, "set");
  d->requireUpdatable(QStringLiteral("set field \"%1\"").arg(field));
  if (d->source.fields[index].origin.isEmpty())
    throw DbError(QStringLiteral("cannot set field \"%1\": it is not a column of table \"%2\"")
                      .arg(field, d->source.table));
  edit();
  d->pending.values[index] = value;
  d->changed[index] = true;
}

void Recordset::cancel() {
  if (d->mode == EditMode::Add) d->cursor = d->cursorBeforeAdd;
  d->mode = EditMode::None;
  d->pending = RecordsetRow{};
}

namespace {

// Reads the table columns of a written row back into it.
void rereadRow(sqlite3* db, const RecordsetSource& source, RecordsetRow& row) {
  QStringList columns;
  std::vector<int> fields;
  for (int i = 0; i < int(source.fields.size()); ++i) {
    if (source.fields[i].origin.isEmpty()) continue;
    columns << quoteIdentifier(source.fields[i].origin);
    fields.push_back(i);
  }
  Statement select(db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                           .arg(columns.join(QLatin1String(", ")), quoteIdentifier(source.table)));
  select.bind({row.rowid});
  if (!select.step()) return;
  for (int k = 0; k < int(fields.size()); ++k) row.values[fields[k]] = select.column(k);
}

}  // namespace

void Recordset::post() {
  if (d->mode == EditMode::None) return;
  sqlite3* db = d->db;
  const RecordsetSource& source = d->source;
  const QString table = quoteIdentifier(source.table);
  QStringList columns;
  QVariantList values;
  for (size_t i = 0; i < source.fields.size(); ++i) {
    if (!d->changed[i]) continue;
    columns << quoteIdentifier(source.fields[i].origin);
    values << d->pending.values[int(i)];
  }

  if (d->mode == EditMode::Edit && !columns.isEmpty()) {
    QStringList assignments;
    for (const QString& column : columns) assignments << column + QLatin1String(" = ?");
    Statement update(db, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                             .arg(table, assignments.join(QLatin1String(", "))));
    update.bind(values + QVariantList{d->pending.rowid});
    if (update.run() == 0) {
      const QString russian = QStringLiteral("другая программа или другой пользователь удалили её");
      throw DbError(QStringLiteral("cannot save the row of table \"%1\": another user or program has deleted it").arg(source.table), 0, {},
                    {QStringLiteral("Не удалось сохранить строку таблицы \"%1\": %2").arg(source.table, russian), russian});
    }
    rereadRow(db, source, d->pending);
  } else if (d->mode == EditMode::Add) {
    QString sql = columns.isEmpty()
                      ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns.join(QLatin1String(", ")),
                                 QStringList(columns.size(), QStringLiteral("?"))
                                     .join(QLatin1String(", ")));
    Statement insert(db, sql);
    insert.bind(values);
    insert.run();
    d->pending.rowid = sqlite3_last_insert_rowid(db);
    rereadRow(db, source, d->pending);
  }

  if (d->mode == EditMode::Add) {
    d->source.appendRow(d->pending);
    d->visible.push_back(d->source.rowCount() - 1);
    d->cursor = d->visibleCount() - 1;
  } else {
    d->source.replaceRow(d->visible[d->cursor], d->pending);
  }
  d->mode = EditMode::None;
  d->pending = RecordsetRow{};
  if (afterPost) afterPost(*this);
}

// A row already deleted by someone else counts as deleted: the caller wanted it gone.
void Recordset::deleteCurrent() {
  const bool adding = d->mode == EditMode::Add;
  cancel();
  if (adding) return;  // the row being appended was never written
  d->requireUpdatable(QStringLiteral("delete the row"));
  if (!d->onRow()) throw DbError(QStringLiteral("cannot delete the row: there is no current row"));
  const int row = d->visible[d->cursor];
  Statement remove(d->db, QStringLiteral("DELETE FROM %1 WHERE rowid = ?")
                              .arg(quoteIdentifier(d->source.table)));
  remove.bind({d->source.rowids[std::size_t(row)]});
  remove.run();
  d->source.deleted[std::size_t(row)] = true;
  d->visible.erase(d->visible.begin() + d->cursor);
  // The cursor goes to the next row, or to the new last row when the last was deleted.
  d->cursor = std::min(d->cursor, std::max(d->visibleCount() - 1, 0));
}

}  // namespace platform::db

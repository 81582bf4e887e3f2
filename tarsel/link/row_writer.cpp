// Bulk inserts through one prepared statement per table, values bound per row.
#include "tarsel/link/row_writer.h"

namespace tarsel::link {

namespace {

QString insertSql(platform::db::Connection& db, const QString& table, const QStringList& columns, bool temporary) {
  QStringList quoted, marks;
  for (const auto& c : columns) {
    quoted << platform::db::quoteIdentifier(c);
    marks << "?";
  }
  return "INSERT INTO " + platform::db::quoteIdentifier(temporary ? table : db.requireTable(table)) + " (" +
         quoted.join(", ") + ") VALUES (" + marks.join(", ") + ")";
}

}  // namespace

RowWriter::RowWriter(platform::db::Connection& db, const QString& table, const QStringList& columns, bool temporary)
    : insert_(db, insertSql(db, table, columns, temporary)) {}

void RowWriter::add(const QVariantList& row) { insert_.execute(row); }

}  // namespace tarsel::link

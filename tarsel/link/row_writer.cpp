// Bulk inserts through one prepared statement per table, values bound per row. The database
// layer opens the connection; this uses its SQLite handle for the one statement it needs.
#include "tarsel/link/row_writer.h"

#include <sqlite3.h>

namespace tarsel::link {

namespace {

[[noreturn]] void fail(sqlite3* db, const QString& what) {
  throw platform::db::DbError(what + ": " + QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_errcode(db));
}

void bind(sqlite3* db, sqlite3_stmt* st, int index, const QVariant& v) {
  int rc = SQLITE_OK;
  switch (v.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: rc = sqlite3_bind_null(st, index); break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: rc = sqlite3_bind_int64(st, index, v.toLongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: rc = sqlite3_bind_double(st, index, v.toDouble()); break;
    default: {
      if (v.isNull()) {
        rc = sqlite3_bind_null(st, index);
        break;
      }
      const QString text = v.toString();
      rc = sqlite3_bind_text16(st, index, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    }
  }
  if (rc != SQLITE_OK) fail(db, "binding a value");
}

}  // namespace

RowWriter::RowWriter(platform::db::Connection& db, const QString& table, const QStringList& columns, bool temporary)
    : db_(db), columns_(int(columns.size())) {
  QStringList quoted, marks;
  for (const auto& c : columns) {
    quoted << platform::db::quoteIdentifier(c);
    marks << "?";
  }
  const QString sql = "INSERT INTO " + platform::db::quoteIdentifier(temporary ? table : db.requireTable(table)) + " (" +
                      quoted.join(", ") + ") VALUES (" + marks.join(", ") + ")";
  if (sqlite3_prepare_v3(db.handle(), sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK)
    fail(db.handle(), sql);
}

RowWriter::~RowWriter() { sqlite3_finalize(statement_); }

void RowWriter::add(const QVariantList& row) {
  Q_ASSERT(row.size() == columns_);
  sqlite3* db = db_.handle();
  for (int i = 0; i < columns_; ++i) bind(db, statement_, i + 1, row[i]);
  const int rc = sqlite3_step(statement_);
  sqlite3_reset(statement_);
  if (rc != SQLITE_DONE) fail(db, "inserting a row");
}

}  // namespace tarsel::link

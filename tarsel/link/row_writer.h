// Appends many rows to one table of Tarsel's own database through one prepared statement, all
// values bound (far faster than one statement per row for the model tables).
#pragma once

#include "platform/db/db.h"

#include <QStringList>
#include <QVariantList>

struct sqlite3_stmt;

namespace tarsel::link {

class RowWriter {
 public:
  // The table must exist in the schema, or be a temporary table of this connection (temporary).
  RowWriter(platform::db::Connection& db, const QString& table, const QStringList& columns, bool temporary = false);
  ~RowWriter();
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;
  // Inserts one row (as many values as columns); DbError when SQLite refuses it.
  void add(const QVariantList& row);

 private:
  platform::db::Connection& db_;
  int columns_;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace tarsel::link

// Appends many rows to one table of Tarsel's own database through one prepared statement, all
// values bound (far faster than one statement per row for the model tables).
#pragma once

#include "platform/db/prepared_statement.h"

#include <QStringList>
#include <QVariantList>

namespace tarsel::link {

class RowWriter {
 public:
  // The table must exist in the schema, or be a temporary table of this connection (temporary).
  RowWriter(platform::db::Connection& db, const QString& table, const QStringList& columns, bool temporary = false);
  // Inserts one row (as many values as columns, bound as the database layer binds them: True
  // as -1, text as UTF-8); DbError when SQLite refuses it.
  void add(const QVariantList& row);

 private:
  platform::db::PreparedStatement insert_;
};

}  // namespace tarsel::link

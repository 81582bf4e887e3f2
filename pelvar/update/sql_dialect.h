// The SQL words that differ between the drivers the engine talks to: identifier quoting, the
// column types of CREATE TABLE, and how a column is read without losing digits.
#pragma once

#include <optional>

#include "pelvar/mrv_string.h"
#include "platform/odbc/connection_string.h"

namespace pelvar::update {

class ColumnDefinition;

class SqlDialect {
 public:
  static const SqlDialect& Access();
  static const SqlDialect& Sqlite();
  static const SqlDialect& For(platform::odbc::DriverFamily family);

  // A table or column name as SQL text: [Name] for Access, "Name" (quotes doubled) for SQLite.
  MrvString Quote(const MrvString& identifier) const;
  // The type part of a column clause, e.g. TEXT(50) / VARCHAR(50).
  MrvString TypeWords(const ColumnDefinition& column) const;
  // Whether the driver is SQLite's, which takes SQLite's own statements (PRAGMA).
  bool IsSqlite() const { return sqlite_; }
  // Whether one INSERT may carry several rows: VALUES (..),(..).
  bool HasMultiRowValues() const { return sqlite_; }
  // The select-list expression reading the column's full value.
  MrvString ReadExpression(const ColumnDefinition& column) const;
  // A write (INSERT, UPDATE, DELETE) run many times, in the form the driver keeps compiled
  // from one execution to the next; nothing where the driver has no such form. That form never
  // answers SQL_NO_DATA: ChangeCountQuery, run right after it, tells whether it changed a record.
  std::optional<MrvString> KeptWrite(const MrvString& write) const;
  // Whether the driver's native error code says the file is no database at all.
  bool IsNotADatabase(long nativeError) const { return sqlite_ && nativeError == kSqliteNotADatabase; }
  // A query whose one value is the number of records the last write changed.
  static MrvString ChangeCountQuery() { return MrvString(u"SELECT changes()"); }

 private:
  static constexpr long kSqliteNotADatabase = 26;  // SQLITE_NOTADB

  explicit SqlDialect(bool sqlite) : sqlite_(sqlite) {}
  bool sqlite_;
};

}  // namespace pelvar::update

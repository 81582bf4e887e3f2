// Type vocabularies of the Access and the SQLite3 driver, chosen so that a table created from
// a definition reports the same SQL types and sizes when its definition is read back.
#include "pelvar/update/sql_dialect.h"

#include <sqlext.h>

#include "pelvar/update/table_definition.h"

namespace pelvar::update {

namespace {

constexpr int kLongestShortText = 255;

MrvString Sized(const char16_t* word, int size) { return MrvString().Format(u"%s(%d)", word, size); }

}  // namespace

const SqlDialect& SqlDialect::Access() {
  static const SqlDialect dialect(false);
  return dialect;
}

const SqlDialect& SqlDialect::Sqlite() {
  static const SqlDialect dialect(true);
  return dialect;
}

const SqlDialect& SqlDialect::For(platform::odbc::DriverFamily family) {
  return family == platform::odbc::DriverFamily::Sqlite3 ? Sqlite() : Access();
}

MrvString SqlDialect::Quote(const MrvString& identifier) const {
  if (!sqlite_) return u"[" + identifier + u"]";  // Access names cannot hold "]"
  MrvString quoted = identifier;
  quoted.Replace(u"\"", u"\"\"");
  return u"\"" + quoted + u"\"";
}

MrvString SqlDialect::TypeWords(const ColumnDefinition& column) const {
  const int size = column.Size();
  switch (column.SqlType()) {
    case SQL_NUMERIC: case SQL_DOUBLE: case SQL_FLOAT: return u"DOUBLE";
    case SQL_DECIMAL: return sqlite_ ? u"DOUBLE" : u"DECIMAL";
    case SQL_REAL: return sqlite_ ? u"DOUBLE" : u"REAL";
    case SQL_INTEGER: return sqlite_ ? u"INTEGER" : u"LONG";
    case SQL_SMALLINT: return u"SMALLINT";
    case SQL_TINYINT: return sqlite_ ? u"TINYINT" : u"BYTE";
    case SQL_BIGINT: return sqlite_ ? u"BIGINT" : u"DECIMAL";
    case SQL_BIT: return u"BIT";
    case SQL_DATE: case SQL_TIMESTAMP: case SQL_TYPE_DATE: case SQL_TYPE_TIME: case SQL_TYPE_TIMESTAMP:
      return sqlite_ ? u"TIMESTAMP" : u"DATE";
    case SQL_WVARCHAR: case SQL_VARCHAR:
      if (size <= kLongestShortText) return Sized(sqlite_ ? u"VARCHAR" : u"TEXT", size);
      return sqlite_ ? Sized(u"LONGVARCHAR", size) : MrvString(u"MEMO");
    default:  // long texts, and kinds no vocabulary knows, are kept as text
      return sqlite_ ? Sized(u"LONGVARCHAR", size) : MrvString(u"MEMO");
  }
}

MrvString SqlDialect::ReadExpression(const ColumnDefinition& column) const {
  const MrvString name = Quote(column.GetName());
  // The SQLite3 driver hands doubles over as text of 15 digits; 17 keep every bit.
  if (sqlite_ && column.CType() == SQL_C_DOUBLE)
    return u"CASE WHEN " + name + u" IS NULL THEN NULL ELSE printf('%!.17g'," + name + u") END";
  return name;
}

std::optional<MrvString> SqlDialect::KeptWrite(const MrvString& write) const {
  if (!sqlite_) return std::nullopt;
  // The SQLite3 driver keeps the compiled statement only of what it takes for a query, by the
  // first word (SELECT, PRAGMA, WITH, EXPLAIN), and compiles any other text anew on every
  // execution, which costs more than the write itself. A WITH clause of one unused table makes
  // the write look like a query to the driver and changes nothing of what the write does.
  return u"WITH \"unused\" AS (SELECT 1) " + write;
}

}  // namespace pelvar::update

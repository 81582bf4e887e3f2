// Builds the SQL the table patching runs: CREATE TABLE from a definition, the SELECT that
// reads a table, and DELETE, UPDATE and INSERT for the row last fetched. Values never enter
// the text: each "?" is bound to the buffer of the column listed for it.
#pragma once

#include <string>
#include <vector>

#include "pelvar/mrv_string.h"
#include "pelvar/update/sql_dialect.h"
#include "pelvar/update/table_definition.h"

namespace pelvar::update {

struct BuiltStatement {
  MrvString text;
  std::vector<const ColumnDefinition*> parameters;  // one per "?", in order
};

MrvString BuildColumnDefinition(const ColumnDefinition& column, const SqlDialect& dialect);
MrvString BuildCreateTableSql(const TableDefinition& table, const SqlDialect& dialect);
// Every column of the definition, in definition order.
MrvString BuildSelectSql(const TableDefinition& table, const SqlDialect& dialect);
// The given columns of a table, in the given order.
MrvString BuildSelectSql(const std::vector<const ColumnDefinition*>& columns, const MrvString& table, const SqlDialect& dialect);

// DELETE of the record whose key columns hold the current values (NULL keys match IS NULL).
BuiltStatement BuildDeleteSql(const TableDefinition& table, const SqlDialect& dialect);
// DELETE from `other` of the records equal to `row` in every column the two share.
BuiltStatement BuildDeleteByMatchSql(const TableDefinition& row, const TableDefinition& other, const SqlDialect& dialect);
// UPDATE of the target record that has the source row's key with the source row's values.
BuiltStatement BuildUpdateSql(const TableDefinition& source, const TableDefinition& target, const SqlDialect& dialect);
// INSERT of the source row into the target table.
BuiltStatement BuildInsertSql(const TableDefinition& source, const TableDefinition& target, const SqlDialect& dialect);

// The column whose value a source column writes: its language-specific column when that holds
// a value in the current row, else the column itself.
const ColumnDefinition& WrittenValue(const TableDefinition& source, const ColumnDefinition& column);

// What decides the text and the parameters of the statements built from the current row:
// which values are NULL and which language values are taken.
std::string RowShape(const TableDefinition& row);

// The current value as an SQL literal, for reports.
MrvString FormatValueLiteral(const ColumnDefinition& column);
// A text as an SQL string literal, for reports.
MrvString TextLiteral(const MrvString& text);
// The statement text with each "?" replaced by its value's literal, for reports.
MrvString WithValues(const BuiltStatement& statement);
// The statement text with each "?" replaced by the next of the given literals, for reports.
MrvString WithLiterals(const MrvString& text, const std::vector<MrvString>& literals);

}  // namespace pelvar::update

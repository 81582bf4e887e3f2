// Statement texts with parameters, built from table definitions and the row last fetched.
#include "pelvar/update/sql_statements.h"

#include <charconv>

namespace pelvar::update {

namespace {

// Joins terms with a separator placed before every term but the first.
class TermList {
 public:
  explicit TermList(const char16_t* separator) : separator_(separator) {}
  void Add(const MrvString& term) {
    if (!text_.IsEmpty()) text_.Append(separator_);
    text_.Append(term);
  }
  const MrvString& Text() const { return text_; }
  bool IsEmpty() const { return text_.IsEmpty(); }

 private:
  const char16_t* separator_;
  MrvString text_;
};

// "[c]=?" with the value bound, or "[c] IS NULL": "=NULL" would never match.
void AddCondition(TermList& conditions, BuiltStatement& statement, const MrvString& name,
                  const ColumnDefinition& value, const SqlDialect& dialect) {
  if (value.IsNull()) {
    conditions.Add(dialect.Quote(name) + u" IS NULL");
  } else {
    conditions.Add(dialect.Quote(name) + u"=?");
    statement.parameters.push_back(&value);
  }
}


}  // namespace

MrvString BuildColumnDefinition(const ColumnDefinition& column, const SqlDialect& dialect) {
  return dialect.Quote(column.GetName()) + u" " + dialect.TypeWords(column) +
         (column.IsNullable() ? u" NULL" : u" NOT NULL");
}

MrvString BuildCreateTableSql(const TableDefinition& table, const SqlDialect& dialect) {
  MrvString sql = u"CREATE TABLE " + dialect.Quote(table.GetName());
  TermList columns(u" ,");
  TermList keys(u",");
  for (int i = 0; i < table.Count(); ++i) {
    const ColumnDefinition& column = table.Column(i);
    columns.Add(BuildColumnDefinition(column, dialect));
    if (column.IsKey()) keys.Add(dialect.Quote(column.GetName()));
  }
  if (table.Count() == 0) return sql;
  sql.Append(u" (" + columns.Text());
  sql.Append(keys.IsEmpty() ? MrvString(u");") : u",PRIMARY KEY (" + keys.Text() + u"));");
  return sql;
}

MrvString BuildSelectSql(const TableDefinition& table, const SqlDialect& dialect) {
  std::vector<const ColumnDefinition*> columns;
  for (int i = 0; i < table.Count(); ++i) columns.push_back(&table.Column(i));
  return BuildSelectSql(columns, table.GetName(), dialect);
}

MrvString BuildSelectSql(const std::vector<const ColumnDefinition*>& columns, const MrvString& table, const SqlDialect& dialect) {
  TermList list(u",");
  for (const ColumnDefinition* column : columns) list.Add(dialect.ReadExpression(*column));
  return u"SELECT " + list.Text() + u" FROM " + dialect.Quote(table);
}

BuiltStatement BuildDeleteSql(const TableDefinition& table, const SqlDialect& dialect) {
  BuiltStatement statement;
  TermList conditions(u" AND ");
  for (int i = 0; i < table.Count(); ++i) {
    const ColumnDefinition& column = table.Column(i);
    if (column.IsKey()) AddCondition(conditions, statement, column.GetName(), column, dialect);
  }
  statement.text = u"DELETE FROM " + dialect.Quote(table.GetName()) + u" WHERE " + conditions.Text() + u";";
  return statement;
}

BuiltStatement BuildDeleteByMatchSql(const TableDefinition& row, const TableDefinition& other, const SqlDialect& dialect) {
  BuiltStatement statement;
  TermList conditions(u" AND ");
  for (int i = 0; i < row.Count(); ++i) {
    const ColumnDefinition& column = row.Column(i);
    if (other.FindMatching(column)) AddCondition(conditions, statement, column.GetName(), column, dialect);
  }
  statement.text = u"DELETE FROM " + dialect.Quote(other.GetName()) + u" WHERE " + conditions.Text() + u";";
  return statement;
}

BuiltStatement BuildUpdateSql(const TableDefinition& source, const TableDefinition& target, const SqlDialect& dialect) {
  BuiltStatement statement;
  BuiltStatement where;  // its parameters follow those of SET
  TermList assignments(u",");
  TermList conditions(u" AND ");
  MrvString firstKey;
  for (int i = 0; i < source.Count(); ++i) {
    const ColumnDefinition& column = source.Column(i);
    const ColumnDefinition* targetColumn = target.FindMatching(column);
    if (!targetColumn) continue;
    if (targetColumn->IsKey()) {
      if (firstKey.IsEmpty()) firstKey = targetColumn->GetName();
      AddCondition(conditions, where, targetColumn->GetName(), column, dialect);
    } else {
      assignments.Add(dialect.Quote(targetColumn->GetName()) + u"=?");
      statement.parameters.push_back(&WrittenValue(source, column));
    }
  }
  // A table of key columns only: assigning a key to itself still tells whether the record exists.
  if (assignments.IsEmpty() && !firstKey.IsEmpty()) assignments.Add(dialect.Quote(firstKey) + u"=" + dialect.Quote(firstKey));
  statement.text = u"UPDATE " + dialect.Quote(target.GetName()) + u"  SET " + assignments.Text() + u" WHERE " + conditions.Text();
  statement.parameters.insert(statement.parameters.end(), where.parameters.begin(), where.parameters.end());
  return statement;
}

BuiltStatement BuildInsertSql(const TableDefinition& source, const TableDefinition& target, const SqlDialect& dialect) {
  BuiltStatement statement;
  TermList names(u",");
  TermList values(u",");
  for (int i = 0; i < source.Count(); ++i) {
    const ColumnDefinition& column = source.Column(i);
    const ColumnDefinition* targetColumn = target.FindMatching(column);
    if (!targetColumn) continue;
    names.Add(dialect.Quote(targetColumn->GetName()));
    values.Add(u"?");
    statement.parameters.push_back(&WrittenValue(source, column));
  }
  statement.text = u"INSERT INTO " + dialect.Quote(target.GetName()) + u" (" + names.Text() + u") VALUES (" + values.Text() + u");";
  return statement;
}

const ColumnDefinition& WrittenValue(const TableDefinition& source, const ColumnDefinition& column) {
  if (!column.IsLanguageMapped()) return column;
  const ColumnDefinition* language = source.FindColumn(column.GetLanguageColumnName());
  return language && !language->IsNull() ? *language : column;
}

std::string RowShape(const TableDefinition& row) {
  std::string shape;
  shape.reserve(static_cast<std::size_t>(row.Count()));
  for (int i = 0; i < row.Count(); ++i) {
    const ColumnDefinition& column = row.Column(i);
    shape.push_back(column.IsNull() ? 'n' : &WrittenValue(row, column) != &column ? 'l' : 'v');
  }
  return shape;
}

MrvString FormatValueLiteral(const ColumnDefinition& column) {
  if (column.IsNull()) return u"NULL";
  switch (column.CType()) {
    case SQL_C_DOUBLE: {
      char buffer[32];
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, column.DoubleValue()).ptr;
      return MrvString().FromNarrow(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    }
    case SQL_C_TYPE_TIMESTAMP: {
      const SQL_TIMESTAMP_STRUCT t = column.TimestampValue();
      return MrvString().Format(u"'%04d-%02d-%02d %02d:%02d:%02d'", t.year, t.month, t.day, t.hour, t.minute, t.second);
    }
    case SQL_C_SLONG: case SQL_C_SBIGINT:
      return MrvString().Format(u"%d", column.IntegerValue());
    default:
      return TextLiteral(column.TextValue());
  }
}

MrvString TextLiteral(const MrvString& text) {
  MrvString quoted = text;
  quoted.Replace(u"'", u"''");
  return u"'" + quoted + u"'";
}

MrvString WithValues(const BuiltStatement& statement) {
  std::vector<MrvString> literals;
  for (const ColumnDefinition* parameter : statement.parameters) literals.push_back(FormatValueLiteral(*parameter));
  return WithLiterals(statement.text, literals);
}

MrvString WithLiterals(const MrvString& text, const std::vector<MrvString>& literals) {
  std::u16string out;
  std::size_t next = 0;
  char16_t closing = 0;  // the end of the quoted name being copied
  for (const char16_t c : text.View()) {
    if (closing) {
      if (c == closing) closing = 0;
    } else if (c == u'[' || c == u'"' || c == u'\'') {
      closing = c == u'[' ? u']' : c;
    } else if (c == u'?' && next < literals.size()) {
      out.append(literals[next++].View());
      continue;
    }
    out.push_back(c);
  }
  return MrvString(out);
}

}  // namespace pelvar::update

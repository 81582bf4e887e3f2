// Reading a recordset's rows, and finding the table and rowids its edits are written back to.
//
// Rows can be written back when the select reads plain columns of one table: every field
// that comes from a table (sqlite3_column_table_name) comes from the same table of the main
// database. The rowid is then read with the rows by adding "<table>".rowid (or a bare rowid
// when the table has an alias) as a first column right after the top-level SELECT, and the
// amended statement is accepted only when SQLite confirms that column is that table's rowid
// and the other columns are unchanged. Selects that are DISTINCT, grouped, compound or start
// with WITH, tables without rowid, and views whose rowid is not the table's open read-only
// for editing purposes: edit() then reports why.
#include "platform/db/recordset_data.h"
#include "platform/db/statement.h"

#include <memory>

namespace platform::db {

using detail::Statement;

namespace {

struct ColumnOrigin {
  QString database, table, column;
  bool operator==(const ColumnOrigin&) const = default;
};

QString utf8OrEmpty(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

std::vector<ColumnOrigin> columnOrigins(sqlite3_stmt* stmt) {
  std::vector<ColumnOrigin> origins;
  for (int i = 0; i < sqlite3_column_count(stmt); ++i)
    origins.push_back({utf8OrEmpty(sqlite3_column_database_name(stmt, i)),
                       utf8OrEmpty(sqlite3_column_table_name(stmt, i)),
                       utf8OrEmpty(sqlite3_column_origin_name(stmt, i))});
  return origins;
}

// The one table all table columns come from; empty with a reason otherwise.
QString singleSourceTable(const std::vector<ColumnOrigin>& origins, QString& reason) {
  QString table;
  for (const ColumnOrigin& origin : origins) {
    if (origin.table.isEmpty()) continue;
    if (origin.database != QLatin1String("main")) {
      reason = QStringLiteral("its fields come from an attached database");
      return {};
    }
    if (!table.isEmpty() && origin.table != table) {
      reason = QStringLiteral("its fields come from several tables");
      return {};
    }
    table = origin.table;
  }
  if (table.isEmpty()) reason = QStringLiteral("none of its fields is a column of a table");
  return table;
}

struct Token {
  QString word;   // upper-cased word, or the punctuation character
  qsizetype end;  // where the token ends in the SQL text
};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// The tokens outside parentheses, skipping comments; a quoted item is one token.
std::vector<Token> topLevelTokens(const QString& sql) {
  std::vector<Token> tokens;
  int depth = 0;
  const qsizetype n = sql.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = sql[i];
    if (c.isSpace()) {
      ++i;
    } else if (sql.mid(i, 2) == QLatin1String("--")) {
      const qsizetype eol = sql.indexOf(QLatin1Char('\n'), i);
      i = eol < 0 ? n : eol + 1;
    } else if (sql.mid(i, 2) == QLatin1String("/*")) {
      const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
      i = close < 0 ? n : close + 2;
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
               c == QLatin1Char('[')) {
      const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
      qsizetype j = i + 1;
      while (j < n) {
        if (sql[j] == close) {
          const bool doubled = close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close;
          if (!doubled) break;
          ++j;  // a doubled quote stands for one and does not close
        }
        ++j;
      }
      i = std::min(j + 1, n);
      if (depth == 0) tokens.push_back({QString(c), i});
    } else if (isWordChar(c)) {
      qsizetype j = i;
      while (j < n && isWordChar(sql[j])) ++j;
      if (depth == 0) tokens.push_back({sql.mid(i, j - i).toUpper(), j});
      i = j;
    } else {
      if (c == QLatin1Char(')')) --depth;
      if (depth == 0) tokens.push_back({QString(c), i + 1});
      if (c == QLatin1Char('(')) ++depth;
      ++i;
    }
  }
  return tokens;
}

// Where a first column can be added to the select's result columns; -1 with a reason when
// the select's rows do not stand one-to-one for table rows.
qsizetype rowidInsertPoint(const QString& sql, QString& reason) {
  const std::vector<Token> tokens = topLevelTokens(sql);
  if (tokens.empty() || tokens[0].word != QLatin1String("SELECT")) {
    reason = QStringLiteral("it is not a simple SELECT");
    return -1;
  }
  for (const Token& token : tokens) {
    if (token.word == QLatin1String("GROUP") || token.word == QLatin1String("UNION") ||
        token.word == QLatin1String("INTERSECT") || token.word == QLatin1String("EXCEPT")) {
      reason = QStringLiteral("its rows are grouped or combined");
      return -1;
    }
  }
  if (tokens.size() > 1 && tokens[1].word == QLatin1String("DISTINCT")) {
    reason = QStringLiteral("it selects DISTINCT rows");
    return -1;
  }
  return tokens.size() > 1 && tokens[1].word == QLatin1String("ALL") ? tokens[1].end
                                                                      : tokens[0].end;
}

// The select with the table's rowid as an extra first column, checked by SQLite's own
// column metadata; nullptr with a reason when no such statement works.
std::unique_ptr<Statement> rowidStatement(sqlite3* db, const QString& sql, const QString& table,
                                          const std::vector<ColumnOrigin>& origins,
                                          QString& reason) {
  const qsizetype at = rowidInsertPoint(sql, reason);
  if (at < 0) return nullptr;
  const QStringList rowidColumns = {quoteIdentifier(table) + QLatin1String(".rowid"),
                                    QStringLiteral("rowid")};
  for (const QString& rowidColumn : rowidColumns) {
    const QString amended = sql.left(at) + QLatin1Char(' ') + rowidColumn + QLatin1String(", ") +
                            sql.mid(at);
    std::unique_ptr<Statement> statement;
    try {
      statement = std::make_unique<Statement>(db, amended);
    } catch (const DbError&) {
      continue;  // e.g. the table has an alias, or the bare rowid is ambiguous
    }
    std::vector<ColumnOrigin> amendedOrigins = columnOrigins(statement->get());
    const bool isTableRowid = !amendedOrigins.empty() &&
                              amendedOrigins[0].database == QLatin1String("main") &&
                              amendedOrigins[0].table == table;
    amendedOrigins.erase(amendedOrigins.begin());
    if (isTableRowid && amendedOrigins == origins) return statement;
  }
  reason = QStringLiteral("its rows cannot be matched to rows of table \"%1\"").arg(table);
  return nullptr;
}

AdoType typeFromValue(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::LongLong: {
      const qlonglong v = value.toLongLong();
      return v >= INT32_MIN && v <= INT32_MAX ? adInteger : adBigInt;
    }
    case QMetaType::Double: return adDouble;
    case QMetaType::QString: return adVarWChar;
    case QMetaType::QByteArray: return adLongVarBinary;
    default: return adEmpty;
  }
}

}  // namespace

RecordsetRow RecordsetSource::row(int index) const {
  return {rowids.empty() ? 0 : rowids[std::size_t(index)], cells.row(index)};
}

void RecordsetSource::appendRow(const RecordsetRow& row) {
  cells.appendRow(row.values);
  rowids.push_back(row.rowid);
  deleted.push_back(false);
}

void RecordsetSource::replaceRow(int index, const RecordsetRow& row) {
  cells.setRow(index, row.values);
  rowids[std::size_t(index)] = row.rowid;
}

RecordsetSource readRecordsetSource(sqlite3* db, const QString& sql, const QVariantList& params,
                                    LockType lock) {
  RecordsetSource source;
  Statement original(db, sql);
  const std::vector<ColumnOrigin> origins = columnOrigins(original.get());
  const int fieldCount = original.columnCount();
  for (int i = 0; i < fieldCount; ++i)
    source.fields.push_back(
        {QString::fromUtf8(sqlite3_column_name(original.get(), i)),
         origins[i].table.isEmpty() ? QString() : origins[i].column,
         adoTypeFromDeclared(utf8OrEmpty(sqlite3_column_decltype(original.get(), i)))});

  std::unique_ptr<Statement> withRowid;
  if (lock == LockType::ReadOnly) {
    source.notUpdatableReason = QStringLiteral("the recordset is read-only");
  } else {
    source.table = singleSourceTable(origins, source.notUpdatableReason);
    if (!source.table.isEmpty())
      withRowid = rowidStatement(db, sql, source.table, origins, source.notUpdatableReason);
    if (!withRowid) source.table.clear();
  }

  Statement& reader = withRowid ? *withRowid : original;
  const int first = withRowid ? 1 : 0;
  reader.bind(params);
  source.cells = detail::CellStore(fieldCount);
  bool everyRowHasRowid = true;
  while (reader.step()) {
    if (withRowid) {
      everyRowHasRowid = everyRowHasRowid && sqlite3_column_type(reader.get(), 0) == SQLITE_INTEGER;
      source.rowids.push_back(sqlite3_column_int64(reader.get(), 0));
    }
    source.cells.appendRow(reader.get(), first);
  }
  source.deleted.assign(std::size_t(source.rowCount()), false);
  if (!everyRowHasRowid) {
    source.table.clear();
    source.notUpdatableReason = QStringLiteral("its rows have no rowid");
  }

  // Computed fields have no declared type: the first value that is not Null tells.
  for (int i = 0; i < fieldCount; ++i) {
    if (source.fields[i].type != adEmpty) continue;
    for (int row = 0; row < source.rowCount(); ++row) {
      if (!source.cells.isNull(row, i)) {
        source.fields[i].type = typeFromValue(source.cells.value(row, i));
        break;
      }
    }
  }
  return source;
}

}  // namespace platform::db

// Table definitions and rows copied between SQLite files, and the text form of rule parts.
#include "zelmo/exchange/exchange_file.h"

#include "platform/db/prepared_statement.h"
#include "platform/db/reader.h"
#include "zelmo/language/function_names.h"

#include <QRegularExpression>

namespace zelmo::exchange {
namespace {

using platform::db::Connection;
using platform::db::quoteIdentifier;
using platform::db::Reader;

// A declared type from another file goes into our CREATE statement, so only a type name that
// the exchange format knows passes, with an optional size ("VARCHAR(255)", "DOUBLE",
// "DECIMAL(10, 2)"). Anything else gives the column no declared type: constraints the file chose
// ("INT NOT NULL DEFAULT 7", "INT AS (1)"), and single words that SQLite reads as a constraint
// ("UNIQUE", "CHECK(0)", "DEFAULT(5)").
QString safeDeclaredType(const QString& type) {
  static const QRegularExpression plain(QStringLiteral("^([A-Za-z]+) *(\\( *[0-9]{1,9} *(, *[0-9]{1,9} *)?\\))?$"));
  static const QStringList names = {
      QStringLiteral("BIGINT"),   QStringLiteral("BIT"),        QStringLiteral("BLOB"),     QStringLiteral("BOOLEAN"),
      QStringLiteral("BYTE"),     QStringLiteral("CHAR"),       QStringLiteral("COUNTER"),  QStringLiteral("CURRENCY"),
      QStringLiteral("DATE"),     QStringLiteral("DATETIME"),   QStringLiteral("DECIMAL"),  QStringLiteral("DOUBLE"),
      QStringLiteral("FLOAT"),    QStringLiteral("INT"),        QStringLiteral("INTEGER"),  QStringLiteral("LOGICAL"),
      QStringLiteral("LONG"),     QStringLiteral("LONGBINARY"), QStringLiteral("LONGCHAR"), QStringLiteral("LONGTEXT"),
      QStringLiteral("MEMO"),     QStringLiteral("MONEY"),      QStringLiteral("NCHAR"),    QStringLiteral("NUMERIC"),
      QStringLiteral("NVARCHAR"), QStringLiteral("OLEOBJECT"),  QStringLiteral("REAL"),     QStringLiteral("SHORT"),
      QStringLiteral("SINGLE"),   QStringLiteral("SMALLINT"),   QStringLiteral("TEXT"),     QStringLiteral("TIME"),
      QStringLiteral("TIMESTAMP"), QStringLiteral("TINYINT"),   QStringLiteral("VARCHAR"),  QStringLiteral("YESNO")};
  const QString trimmed = type.trimmed();
  const QRegularExpressionMatch match = plain.match(trimmed);
  return match.hasMatch() && names.contains(match.captured(1), Qt::CaseInsensitive) ? trimmed : QString();
}

struct Column {
  QString name;
  QString type;
  int primaryKeyOrder = 0;
};

QList<Column> columnsOf(Connection& source, const QString& table) {
  QList<Column> columns;
  Reader info(source, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid"), {table});
  while (info.next()) columns.append({info.text(0), info.text(1), static_cast<int>(info.integer(2))});
  return columns;
}

struct Index {
  QString name;
  bool unique = false;
  QStringList keyColumns;  // quoted, with DESC where the index sorts down
};

QList<Index> indexesOf(Connection& source, const QString& table) {
  QList<Index> indexes;
  Reader list(source, QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?) ORDER BY seq DESC"), {table});
  while (list.next()) {
    if (list.text(2) == QLatin1String("pk")) continue;  // the table's PRIMARY KEY carries it
    Index index{list.text(0), list.integer(1) != 0, {}};
    Reader keys(source, QStringLiteral("SELECT name, \"desc\", cid FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno"),
                {index.name});
    bool expression = false;
    while (keys.next()) {
      if (keys.integer(2) < 0) expression = true;
      index.keyColumns.append(quoteIdentifier(keys.text(0)) + (keys.integer(1) ? QStringLiteral(" DESC") : QString()));
    }
    if (!expression && !index.keyColumns.isEmpty()) indexes.append(index);
  }
  return indexes;
}

// A property value as the copy writes it: negative numbers become 0, a column width below
// the default display width gets that width, and hidden columns are shown.
QVariant copiedPropertyValue(const QString& property, QVariant value) {
  bool number = false;
  const double n = value.toDouble(&number);
  if (number && n < 0) value = 0;
  if (property.toUpper() == QLatin1String("COLUMNWIDTH") && number && value.toDouble() <= 500) return 500;
  if (property.toUpper() == QLatin1String("COLUMNHIDDEN")) return 0;
  return value;
}

void copyFieldProperties(Connection& source, Connection& target, const QString& sourceTable,
                         const QString& targetTable) {
  const QString sourceSide = source.findTable(kFieldProperties);
  if (sourceSide.isEmpty()) return;
  if (target.findTable(kFieldProperties).isEmpty())
    target.execute(QStringLiteral("CREATE TABLE %1 (TableName VARCHAR(255), FieldName VARCHAR(255), "
                                  "PropertyName VARCHAR(255), PropertyValue)").arg(quoteIdentifier(kFieldProperties)));
  Reader rows(source, QStringLiteral("SELECT FieldName, PropertyName, PropertyValue FROM %1 WHERE ulower(TableName) = ulower(?)")
                          .arg(quoteIdentifier(sourceSide)), {sourceTable});
  while (rows.next())
    target.execute(QStringLiteral("INSERT INTO %1 (TableName, FieldName, PropertyName, PropertyValue) VALUES (?, ?, ?, ?)")
                       .arg(quoteIdentifier(kFieldProperties)),
                   {targetTable, rows.text(0), rows.text(1), copiedPropertyValue(rows.text(1), rows.value(2))});
}

}  // namespace

QString convertFunctionNames(const QString& text) {
  return text.isEmpty() ? QString() : language::storedFunctionNames(text);
}

void writeTableDefinition(Connection& source, Connection& target, const QString& sourceTable,
                          const QString& targetTable) {
  const QString table = source.requireTable(sourceTable);
  const QList<Column> columns = columnsOf(source, table);
  QStringList definitions;
  QList<const Column*> key;
  for (const Column& column : columns) {
    const QString type = safeDeclaredType(column.type);
    definitions.append(quoteIdentifier(column.name) + (type.isEmpty() ? QString() : QLatin1Char(' ') + type));
    if (column.primaryKeyOrder > 0) key.append(&column);
  }
  std::sort(key.begin(), key.end(), [](const Column* a, const Column* b) { return a->primaryKeyOrder < b->primaryKeyOrder; });
  if (!key.isEmpty()) {
    QStringList names;
    for (const Column* column : key) names.append(quoteIdentifier(column->name));
    definitions.append(QStringLiteral("PRIMARY KEY (%1)").arg(names.join(QStringLiteral(", "))));
  }
  const QList<Index> indexes = indexesOf(source, table);
  target.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(targetTable), definitions.join(QStringLiteral(", "))));
  for (const Index& index : indexes) {
    // Index names are one namespace per file: a copy under another table name keeps its
    // index names apart by prefixing them with that name.
    const QString name = targetTable.compare(table, Qt::CaseInsensitive) == 0 ? index.name : targetTable + QLatin1Char('_') + index.name;
    target.execute(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                       .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(name),
                            quoteIdentifier(targetTable), index.keyColumns.join(QStringLiteral(", "))));
  }
  copyFieldProperties(source, target, table, targetTable);
}

int copyRows(Connection& source, const QString& sourceTable, Connection& target, const QString& targetTable,
             const std::function<bool(const Reader&)>& keep) {
  const QString from = source.requireTable(sourceTable);
  const QString to = target.requireTable(targetTable);
  const QStringList targetColumns = target.columnNames(to);
  Reader rows(source, QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(from)));
  // Every source column that the target has, by name ignoring case.
  QList<int> sourceIndexes;
  QStringList names, marks;
  for (int i = 0; i < rows.columnCount(); ++i) {
    const QString name = rows.columnName(i);
    if (!targetColumns.contains(name, Qt::CaseInsensitive) || names.contains(name, Qt::CaseInsensitive)) continue;
    sourceIndexes.append(i);
    names.append(quoteIdentifier(name));
    marks.append(QStringLiteral("?"));
  }
  if (names.isEmpty()) return 0;
  platform::db::PreparedStatement insert(target, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(quoteIdentifier(to), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
  int written = 0;
  while (rows.next()) {
    if (keep && !keep(rows)) continue;
    insert.execute(rows, sourceIndexes);
    ++written;
  }
  return written;
}

namespace {

// What makes a file no exchange file, found from what SQLite makes of its schema (never from
// the schema's text, which may be spelt any way): an entry other than a plain table, a column
// whose value is computed as it is read (generated or hidden columns, and defaults, which rows
// stored before their column was added read), or a damaged file, whose rows may share pages so
// that a small file reads as a vast one. DbError saying which, for the user.
void refuseWhatIsNoStoredTable(Connection& file) {
  Reader entries(file, QStringLiteral("SELECT l.type, l.name FROM pragma_table_list AS l LEFT JOIN sqlite_master AS m ON m.name = l.name "
                                      "WHERE l.schema = 'main' AND l.type <> 'table' ORDER BY m.rowid"));
  if (entries.next()) {
    const QString type = entries.text(0);
    const QString what = type == QLatin1String("view")      ? QStringLiteral("view")
                         : type == QLatin1String("virtual") ? QStringLiteral("virtual table")
                         : type == QLatin1String("shadow")  ? QStringLiteral("table of a virtual table")
                                                            : type;
    throw platform::db::DbError(QStringLiteral("it holds the %1 \"%2\", and an exchange file holds tables only.").arg(what, entries.text(1)));
  }
  QStringList tables;
  Reader list(file, QStringLiteral("SELECT name FROM pragma_table_list WHERE schema = 'main' ORDER BY name"));
  while (list.next()) tables.append(list.text(0));
  for (const QString& table : tables) {
    Reader columns(file, QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?) WHERE hidden <> 0 OR dflt_value IS NOT NULL ORDER BY cid"),
                   {table});
    if (!columns.next()) continue;
    const qint64 hidden = columns.integer(1);
    const QString what = hidden == 2 || hidden == 3 ? QStringLiteral("is computed from other columns")
                         : hidden != 0              ? QStringLiteral("is hidden")
                                                    : QStringLiteral("has a default value");
    throw platform::db::DbError(QStringLiteral("the column \"%1\" of its table \"%2\" %3, and an exchange file holds stored values only.")
                                    .arg(columns.text(0), table, what));
  }
  // CHECK constraints are the file's own expressions: the check leaves them alone.
  file.execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
  const QString verdict = file.scalar(QStringLiteral("PRAGMA quick_check(1)")).toString();
  if (verdict != QLatin1String("ok")) {
    QStringList finding = verdict.split(QLatin1Char('\n'));
    finding.removeIf([](const QString& line) { return line.startsWith(QLatin1String("***")); });  // "*** in database main ***"
    throw platform::db::DbError(QStringLiteral("it is damaged (%1).").arg(finding.join(QLatin1Char(' ')).simplified()), platform::db::kDamagedFile);
  }
}

}  // namespace

Connection openExchangeFile(const QString& path) {
  Connection file = Connection::openUntouched(path);
  file.limitValueLength(kLongestValue);
  // Reading a table costs a few steps per stored byte, its schema and lookups a bounded amount more.
  constexpr qint64 kStepsPerByte = 200, kStepsForAnyFile = 50'000'000;
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(file.file(), ec);
  file.limitWork(kStepsForAnyFile + kStepsPerByte * static_cast<qint64>(ec ? 0 : bytes));
  refuseWhatIsNoStoredTable(file);
  return file;
}

QString readFailure(const platform::db::DbError& e) {
  if (e.workSpent()) return QStringLiteral("reading it takes far more work than a file of its size can need.");
  if (e.valueTooLong())
    return QStringLiteral("it holds a value longer than %1 MB, more than any rule part or table cell holds.").arg(kLongestValue >> 20);
  return e.reason();
}

QString itemFailure(const platform::db::DbError& e) { return e.cause().isEmpty() ? readFailure(e) : e.message(); }

void createTableMapTable(Connection& target) {
  target.execute(QStringLiteral("CREATE TABLE %1 (NameTable VARCHAR(255), ODBCTable VARCHAR(255))").arg(quoteIdentifier(kTableMap)));
}

}  // namespace zelmo::exchange

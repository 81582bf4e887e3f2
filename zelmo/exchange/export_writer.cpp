// The writing half of an export: rule tables, texts, table map and data tables.
#include "zelmo/exchange/export_writer.h"

#include "platform/db/db.h"
#include "platform/db/prepared_statement.h"
#include "platform/db/reader.h"
#include "platform/db/utf8_texts.h"
#include "zelmo/exchange/exchange_file.h"
#include "zelmo/language/function_names.h"

#include <QSet>
#include <algorithm>
#include <optional>
#include <vector>

namespace zelmo::exchange {
namespace {

using platform::db::Connection;
using platform::db::DbError;
using platform::db::Reader;

QString display(const std::filesystem::path& file) { return QString::fromStdString(file.string()); }

Connection openSource(const QString& dataSource, const ExportSources& sources) {
  const QString path = sources.databasePath ? sources.databasePath(dataSource) : QString();
  if (path.isEmpty()) throw ExportError(QStringLiteral("The data source %1 is not known.").arg(dataSource));
  try {
    return Connection::openReadOnly(path);
  } catch (const DbError& e) {
    throw ExportError(e.message());
  }
}

// The schema name under which the rule database is attached to the file being written.
const QString kRulesSchema = QStringLiteral("rules");

// Rules are inserted this many to a statement: one run appends them all, so SQLite's cursor
// stays at the end of the table instead of seeking it again for every rule.
constexpr qsizetype kRulesPerInsert = 25;

QString insertRulesSql(qsizetype rows) {
  QStringList values;
  for (qsizetype i = 0; i < rows; ++i) values.append(QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  return QStringLiteral("INSERT INTO RulesNew (Key, JointID, JointName, Subtypename, P, Q, D, A, T, TPQ, TPG, TPS, NF, "
                        "Convert, Version, Contents, BitmapKey) VALUES ") + values.join(QStringLiteral(", "));
}

// One rule's texts as the file keeps them: the id as it is, the others with function names
// converted and an empty one as Null. A text kept as the rule database stores it is bound from
// there when the file keeps it the same, as nearly always: nothing decoded, nothing encoded.
// The rest go through the buffer, their UTF-16 units counted to size it.
class FiledRule {
 public:
  using Field = ExportRecord::Field;
  // In the order of the insert's parameters.
  static constexpr std::array<Field, 14> kTexts{Field::JointId, Field::JointName, Field::Subtypename, Field::P, Field::Q,
                                                Field::D, Field::A, Field::T, Field::TPQ, Field::TPG, Field::TPS,
                                                Field::NF, Field::Convert, Field::Contents};

  explicit FiledRule(const ExportRecord& r) : rule_(r) {
    for (const Field field : kTexts) {
      const std::optional<QByteArrayView> stored = r.stored(field);
      if (stored && (field == Field::JointId || !language::holdsDoubledFunctionName(*stored)))
        asStored_[field] = field != Field::JointId && stored->isEmpty() ? QByteArrayView() : *stored;
      else
        bufferUnits_ += r.text(field).size();
    }
  }
  // Besides the texts, the picture's number goes through the buffer.
  qsizetype bufferUnits() const { return bufferUnits_ + 12; }
  QByteArrayView text(Field field, platform::db::Utf8Texts& texts) const {
    if (const std::optional<QByteArrayView> stored = asStored_[field]) return *stored;
    return texts.add(field == Field::JointId ? rule_.jointId() : convertFunctionNames(rule_.text(field)));
  }

 private:
  const ExportRecord& rule_;
  std::array<std::optional<QByteArrayView>, StoredRuleRows::kTexts> asStored_{};
  qsizetype bufferUnits_ = 0;
};

void writeRules(Connection& file, const QList<ExportRecord>& rules) {
  constexpr int kParameters = 17;  // Key, the texts up to Convert, Version, Contents, BitmapKey
  platform::db::PreparedStatement full(file, insertRulesSql(kRulesPerInsert));
  platform::db::Utf8Texts texts;  // the texts of one statement's rows
  std::vector<FiledRule> filed;  // the rules of one statement
  filed.reserve(kRulesPerInsert);
  for (qsizetype first = 0; first < rules.size(); first += kRulesPerInsert) {
    const qsizetype count = std::min(kRulesPerInsert, rules.size() - first);
    std::optional<platform::db::PreparedStatement> rest;
    if (count < kRulesPerInsert) rest.emplace(file, insertRulesSql(count));
    platform::db::PreparedStatement& insert = rest ? *rest : full;
    qsizetype units = 0;
    filed.clear();
    for (qsizetype i = first; i < first + count; ++i) units += filed.emplace_back(rules[i]).bufferUnits();
    texts.reset(units);
    // Most cells of a rule are Null (the parts it does not use): only the others are bound.
    insert.clearBindings();
    const auto bindText = [&](int parameter, QByteArrayView utf8) {
      if (utf8.data()) insert.bindUtf8Kept(parameter, utf8);
    };
    for (qsizetype i = first; i < first + count; ++i) {
      const ExportRecord& r = rules[i];
      const FiledRule& rule = filed[static_cast<size_t>(i - first)];
      const int p = static_cast<int>(i - first) * kParameters;
      insert.bindInteger(p + 1, i + 1);
      for (int k = 0; k < 13; ++k) bindText(p + 2 + k, rule.text(FiledRule::kTexts[static_cast<size_t>(k)], texts));
      insert.bindInteger(p + 15, r.version());
      bindText(p + 16, rule.text(ExportRecord::Contents, texts));
      bindText(p + 17, texts.add(QString::number(r.bitmapKey())));
    }
    insert.execute();
  }
}

// Keys folded as foldCase folds them, held in UTF-8, so that a cell as Reader::utf8 gives it
// is looked up without making a QString of it.
class FoldedKeys {
 public:
  explicit FoldedKeys(qsizetype expected) { keys_.reserve(expected); }
  // Adds the text a record holds in that field.
  void add(const ExportRecord& record, ExportRecord::Field field) {
    const QByteArrayView key = record.foldedText(field, buffer_);
    // Many rules share a key: it is copied only once.
    if (!keys_.contains(QByteArray::fromRawData(key.data(), key.size()))) keys_.insert(key.toByteArray());
  }
  bool contains(QByteArrayView cell) {
    const QByteArrayView folded = platform::db::foldCaseUtf8(cell, buffer_);
    return keys_.contains(QByteArray::fromRawData(folded.data(), folded.size()));
  }

 private:
  QSet<QByteArray> keys_;
  QByteArray buffer_;  // reused for every key that needs folding
};

// Copies the rows of a rule table whose key column holds one of the keys (ignoring case,
// Cyrillic too; a missing key counts as ""), in the rule database's order. When every row
// qualifies, as in an export of a whole rule base, one INSERT ... SELECT from the attached
// rule database copies them at SQLite's pace; otherwise they are copied row by row.
void copyRowsWithKeys(Connection& rules, Connection& file, const QString& table, const QString& keyColumn,
                      FoldedKeys& wanted) {
  using platform::db::quoteIdentifier;
  const QString from = quoteIdentifier(kRulesSchema) + QLatin1Char('.') + quoteIdentifier(rules.requireTable(table));
  bool every = true;
  {
    Reader scan(file, QStringLiteral("SELECT %1 FROM %2").arg(quoteIdentifier(keyColumn), from));
    while (every && scan.next()) every = wanted.contains(scan.utf8(0));
  }
  if (every) {
    QStringList columns;
    for (const QString& column : file.columnNames(table)) columns.append(quoteIdentifier(column));
    file.execute(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM %3")
                     .arg(quoteIdentifier(table), columns.join(QStringLiteral(", ")), from));
    return;
  }
  copyRows(rules, table, file, table, [&, column = -1](const Reader& row) mutable {
    if (column < 0) column = row.columnIndex(keyColumn);
    return wanted.contains(row.utf8(column));
  });
}

// Copies the first ErrorMessages row of the class for each wanted number.
void copyMessages(Connection& control, Connection& file, const QString& errorClass, QList<qint64> wanted) {
  if (wanted.isEmpty()) return;
  const QString source = control.requireTable(QStringLiteral("ErrorMessages"));
  // Rows are taken in the source's order; each number brings its first row only.
  QSet<qint64> open(wanted.begin(), wanted.end());
  copyRows(control, source, file, QStringLiteral("ErrorMessages"), [&](const Reader& row) {
    if (open.isEmpty()) return false;
    if (row.text(row.columnIndex(QStringLiteral("ErrorClass"))) != errorClass ||
        row.text(row.columnIndex(QStringLiteral("ErrorType"))) != QLatin1String("PRP"))
      return false;
    return open.remove(row.integer(row.columnIndex(QStringLiteral("ErrorNumber"))));
  });
}

void writeMessages(Connection& control, Connection& file, const QStringList& references) {
  QList<qint64> prompts, captions;
  for (const QString& ref : references) (ref.startsWith(u'p') ? prompts : captions).append(ref.mid(1).toLongLong());
  copyMessages(control, file, QStringLiteral("GUI"), prompts);
  copyMessages(control, file, QStringLiteral("UPS"), captions);
}

void writeTables(Connection& file, const QStringList& references, const ExportSources& sources) {
  createTableMapTable(file);
  for (const QString& reference : references) {
    const auto [dataSource, table] = resolveTableReference(reference, *sources.tableList);
    if (table.isEmpty()) continue;  // not in the catalogue: rule text named no real table
    Connection home = openSource(dataSource, sources);
    const QString homeTable = home.findTable(table);
    if (homeTable.isEmpty())
      throw ExportError(QStringLiteral("The table %1 is missing from %2.").arg(table, display(home.file())));
    writeTableDefinition(home, file, homeTable, homeTable);
    copyRows(home, homeTable, file, homeTable);
    file.execute(QStringLiteral("INSERT INTO PozitionOfExpTable (NameTable, ODBCTable) VALUES (?, ?)"), {homeTable, dataSource});
  }
}

// Takes the indexes out of the file until its rows are in, so that each is built by one sort
// rather than kept in order through every insert; returns their statements, in schema order,
// to make them again in that order, so that the file's schema ends as it would.
QStringList setIndexesAside(Connection& file) {
  QStringList names, statements;
  {
    Reader indexes(file, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql NOT NULL ORDER BY rowid"));
    while (indexes.next()) names.append(indexes.text(0)), statements.append(indexes.text(1));
  }
  for (const QString& name : names) file.execute(QStringLiteral("DROP INDEX %1").arg(platform::db::quoteIdentifier(name)));
  return statements;
}

// Writes everything inside the one transaction the caller holds on file; rules is the rule
// database, also attached to file as kRulesSchema.
void writeAll(Connection& file, Connection& rules, const ExportContent& content, const ExportSources& sources) {
  int step = 1;
  const auto next = [&](int text) { if (sources.progress) sources.progress(++step > 11 ? 11 : step, text); };
  for (const char* table : {"RulesNew", "Rules2nd", "RulesSubtypes"}) {
    writeTableDefinition(rules, file, QString::fromLatin1(table), QString::fromLatin1(table));
    next(162);
  }
  const QStringList indexes = setIndexesAside(file);
  writeRules(file, content.rules);
  next(162);
  FoldedKeys ids(content.rules.size()), categories(0);
  for (const ExportRecord& r : content.rules) ids.add(r, ExportRecord::JointId), categories.add(r, ExportRecord::Subtypename);
  copyRowsWithKeys(rules, file, QStringLiteral("Rules2nd"), QStringLiteral("JointID"), ids);
  next(162);
  copyRowsWithKeys(rules, file, QStringLiteral("RulesSubtypes"), QStringLiteral("Subtypename"), categories);
  for (const QString& index : indexes) file.execute(index);
  next(162);
  if (sources.databasePath && !sources.databasePath(QStringLiteral("MIRELCONTROLSTRUCTURE")).isEmpty()) {
    Connection control = openSource(QStringLiteral("MIRELCONTROLSTRUCTURE"), sources);
    writeTableDefinition(control, file, QStringLiteral("ErrorMessages"), QStringLiteral("ErrorMessages"));
    next(163);
    if (content.messages) writeMessages(control, file, content.messageReferences);
    next(163);
  } else if (content.messages) {
    throw ExportError(QStringLiteral("The messages cannot be exported: the data source MIRELCONTROLSTRUCTURE is not known."));
  }
  writeTables(file, content.tables, sources);
  next(164);
}

}  // namespace

std::pair<QString, QString> resolveTableReference(const QString& reference,
                                                  const QList<language::TableListEntry>& tableList) {
  const qsizetype point = reference.indexOf(u'.');
  const QString table = (point < 0 ? reference : reference.mid(point + 1)).trimmed();
  const QString wantedSource = point < 0 ? QString() : reference.left(point).trimmed();
  for (const language::TableListEntry& entry : tableList) {
    if (entry.name.compare(table, Qt::CaseInsensitive) != 0) continue;
    if (!wantedSource.isEmpty() && entry.database.compare(wantedSource, Qt::CaseInsensitive) != 0) return {};
    return {entry.database, entry.name};
  }
  return {};
}

void writeExchangeFile(const std::filesystem::path& target, const ExportContent& content,
                       const ExportSources& sources) {
  try {
    // Built whole in its final form (only inserts, so no unused pages), in rollback-journal
    // mode: the one file is all there is to send.
    // The rule database is attached for the rows copied as they are; a source that cannot be
    // named or opened is reported as such, before anything is written.
    Connection rules = openSource(QStringLiteral("MIRELRULES"), sources);
    platform::db::writeNewDatabase(target, {{kRulesSchema, display(rules.file())}}, [&](Connection& file) {
      if (sources.maxPageCount > 0) file.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(sources.maxPageCount));
      writeAll(file, rules, content, sources);
    });
  } catch (const DbError& e) {
    throw ExportError(QStringLiteral("The export to %1 failed: %2").arg(display(target), e.message()));
  }
}

}  // namespace zelmo::exchange

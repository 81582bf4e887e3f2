// The writing half of an export: rule tables, texts, table map and data tables.
#include "zelmo/exchange/export_writer.h"

#include "platform/db/db.h"
#include "platform/db/prepared_statement.h"
#include "platform/db/reader.h"
#include "zelmo/exchange/exchange_file.h"

#include <QSet>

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

void writeRules(Connection& file, const QList<ExportRecord>& rules) {
  platform::db::PreparedStatement insert(file, QStringLiteral(
      "INSERT INTO RulesNew (Key, JointID, JointName, Subtypename, P, Q, D, A, T, TPQ, TPG, TPS, NF, "
      "Convert, Version, Contents, BitmapKey) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  // The parameters after Key, in order: texts are stored converted (an empty one as Null).
  constexpr int kPartParameters[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 8};
  int key = 0;
  for (const ExportRecord& r : rules) {
    insert.bind(1, ++key);
    insert.bindText(2, r.jointId);
    insert.bindText(3, convertFunctionNames(r.jointName));
    insert.bindText(4, convertFunctionNames(r.subtypename));
    for (int i = 0; i < 10; ++i) insert.bindText(5 + i, convertFunctionNames(r.part(kPartParameters[i])));
    insert.bind(15, r.version);
    insert.bindText(16, convertFunctionNames(r.contents));
    insert.bindText(17, convertFunctionNames(QString::number(r.bitmapKey)));
    insert.execute();
  }
}

QSet<QString> foldedSet(const QStringList& texts) {
  QSet<QString> set;
  for (const QString& t : texts) set.insert(platform::db::foldCase(t));
  return set;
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

// Writes everything inside the one transaction the caller holds on file.
void writeAll(Connection& file, const ExportContent& content, const ExportSources& sources) {
  int step = 1;
  const auto next = [&](int text) { if (sources.progress) sources.progress(++step > 11 ? 11 : step, text); };
  {
    Connection rules = openSource(QStringLiteral("MIRELRULES"), sources);
    for (const char* table : {"RulesNew", "Rules2nd", "RulesSubtypes"}) {
      writeTableDefinition(rules, file, QString::fromLatin1(table), QString::fromLatin1(table));
      next(162);
    }
    writeRules(file, content.rules);
    next(162);
    QStringList ids, categories;
    for (const ExportRecord& r : content.rules) ids.append(r.jointId), categories.append(r.subtypename);
    const QSet<QString> idSet = foldedSet(ids), categorySet = foldedSet(categories);
    copyRows(rules, QStringLiteral("Rules2nd"), file, QStringLiteral("Rules2nd"), [&, column = -1](const Reader& row) mutable {
      if (column < 0) column = row.columnIndex(QStringLiteral("JointID"));
      return idSet.contains(platform::db::foldCase(row.text(column)));
    });
    next(162);
    copyRows(rules, QStringLiteral("RulesSubtypes"), file, QStringLiteral("RulesSubtypes"), [&, column = -1](const Reader& row) mutable {
      if (column < 0) column = row.columnIndex(QStringLiteral("Subtypename"));
      return categorySet.contains(platform::db::foldCase(row.text(column)));
    });
    next(162);
  }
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
    platform::db::writeNewDatabase(target, [&](Connection& file) {
      if (sources.maxPageCount > 0) file.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(sources.maxPageCount));
      writeAll(file, content, sources);
    });
  } catch (const DbError& e) {
    throw ExportError(QStringLiteral("The export to %1 failed: %2").arg(display(target), e.message()));
  }
}

}  // namespace zelmo::exchange

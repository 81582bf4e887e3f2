// Loading the reference lists from the function library, the base database and the schemas
// of the catalogued host databases.
#include "zelmo/language/reference_lists.h"

#include "platform/db/db.h"

#include <limits>

namespace zelmo::language {

namespace {
using platform::db::Connection;
using platform::db::Recordset;
}  // namespace

ReferenceLoadError::ReferenceLoadError(Source source, QString database, const QString& detail)
    : std::runtime_error(detail.toStdString()), source_(source), database_(std::move(database)) {}

ReferenceLists::ReferenceLists(ConnectionStringLookup connectionString)
    : connectionString_(std::move(connectionString)) {}

QStringList ReferenceLists::readColumn(const QString& database, const QString& sql) const {
  Connection connection(connectionString_(database));
  Recordset rs(connection, sql);
  QStringList values;
  values.reserve(rs.recordCount());
  for (; !rs.eof(); rs.moveNext()) values.append(rs.text(rs.fieldName(0)));
  return values;
}

namespace {
// Runs one loader; any failure becomes the loader's error naming its database.
template <typename F>
void loadOrFail(ReferenceLoadError::Source source, const QString& database, F&& load) {
  try {
    load();
  } catch (const ReferenceLoadError&) {
    throw;
  } catch (const std::exception& e) {
    throw ReferenceLoadError(source, database, e.what());
  }
}
constexpr auto kLibrary = ReferenceLoadError::Source::FunctionLibrary;
}  // namespace

void ReferenceLists::loadFunctionNames() {
  loadOrFail(kLibrary, db_names::kZelmo, [&] { functionNames_ = readColumn(db_names::kZelmo, "select Name from Function"); });
}

void ReferenceLists::loadClasses() {
  loadOrFail(kLibrary, db_names::kZelmo, [&] {
    Connection connection(connectionString_(db_names::kZelmo));
    Recordset rs(connection, "select Class,Typ from Class");
    QList<ClassEntry> classes;
    for (; !rs.eof(); rs.moveNext()) {
      bool ok = false;
      const qlonglong number = rs.value("Class").toLongLong(&ok);
      if (!ok || number < std::numeric_limits<int16_t>::min() || number > std::numeric_limits<int16_t>::max())
        throw std::runtime_error("class number " + rs.text("Class").toStdString() + " is not a 16-bit integer");
      classes.append({static_cast<int>(number), rs.text("Typ")});
    }
    classes_ = std::move(classes);
  });
}

void ReferenceLists::loadInputParams() {
  loadOrFail(kLibrary, db_names::kZelmo, [&] { inputParams_ = readColumn(db_names::kZelmo, "select Param from InputParam"); });
}

void ReferenceLists::loadRoles() {
  loadOrFail(ReferenceLoadError::Source::Roles, db_names::kBase,
             [&] { roles_ = readColumn(db_names::kBase, "select Key from ModelRole Order by Key"); });
}

void ReferenceLists::loadTablesOf(const QString& database, QList<TableListEntry>& into) const {
  loadOrFail(ReferenceLoadError::Source::Tables, database, [&] {
    Connection connection(connectionString_(database));
    for (const QString& table : connection.tableNames()) {
      const QString upper = table.toUpper();
      if (upper.startsWith(u"MSYS")) continue;
      into.append({table, upper, {}, database});
    }
  });
}

void ReferenceLists::loadTables() {
  QList<TableListEntry> tables;
  for (const QString& database : kCatalogueDatabases) loadTablesOf(database, tables);
  tables_ = std::move(tables);
}

QStringList ReferenceLists::reloadCatalogueLists() {
  QStringList failures;
  for (void (ReferenceLists::*load)() : {&ReferenceLists::loadTables, &ReferenceLists::loadRoles}) {
    try {
      (this->*load)();
    } catch (const ReferenceLoadError& e) {
      failures.append(e.database() + QStringLiteral(": ") + e.detail());
    }
  }
  return failures;
}

QStringList ReferenceLists::tableColumns(int index) const {
  const TableListEntry& entry = tables_.at(index);
  Connection connection(connectionString_(entry.database));
  return connection.columnNames(entry.name);
}

bool ReferenceLists::isKnownTable(const QString& reference, const QString& database) const {
  QString table = reference.trimmed();
  QString db = database;
  if (db.isEmpty()) {
    const qsizetype dot = table.indexOf(u'.');
    if (dot < 0) {
      for (const TableListEntry& e : tables_)
        if (e.name.compare(table, Qt::CaseInsensitive) == 0) return true;
      return false;
    }
    db = table.left(dot);
    table = table.mid(dot + 1);
  }
  for (const TableListEntry& e : tables_)
    if (e.name.compare(table, Qt::CaseInsensitive) == 0 && e.database.compare(db, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

QString ReferenceLists::tableDatabase(const QString& tableName) const {
  const QString name = tableName.trimmed();
  for (const TableListEntry& e : tables_)
    if (e.name.compare(name, Qt::CaseInsensitive) == 0) return e.database;
  return {};
}

}  // namespace zelmo::language

// The reference lists of the rule language, loaded once at start-up: function names,
// classes, generic parameter names, model roles and the catalogue of host-database tables.
#pragma once

#include "zelmo/language/host_databases.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace zelmo::language {

struct ClassEntry {
  int number = 0;  // 16-bit in the function library
  QString name;
};

struct TableListEntry {
  QString name;       // as the database lists it
  QString upperName;
  QStringList columns;  // empty until a user caches tableColumns() here
  QString database;     // logical name
};

// A loader could not read its database. The start-up words the box from these facts; the
// program cannot go on without the lists.
class ReferenceLoadError : public std::runtime_error {
 public:
  enum class Source { FunctionLibrary, Roles, Tables };
  ReferenceLoadError(Source source, QString database, const QString& detail);
  Source source() const { return source_; }
  const QString& database() const { return database_; }
  QString detail() const { return QString::fromUtf8(what()); }

 private:
  Source source_;
  QString database_;
};

// The databases of the table catalogue, in catalogue order.
inline const QStringList kCatalogueDatabases = {db_names::kRules,    db_names::kAddition,
                                                db_names::kProfiles, db_names::kDetails,
                                                db_names::kBase,     db_names::kSettings};

class ReferenceLists {
 public:
  explicit ReferenceLists(ConnectionStringLookup connectionString);

  // Each loader replaces its list; on failure it throws ReferenceLoadError and leaves the
  // list as it was.
  void loadFunctionNames();
  void loadClasses();
  void loadInputParams();
  void loadRoles();
  void loadTables();

  // Reads again the lists that tables of the catalogue's databases feed (the catalogue and the
  // model roles), as after an import replaced such tables during the run. A list that cannot
  // be read keeps what it held; each failure is returned as "database: error".
  QStringList reloadCatalogueLists();

  const QStringList& functionNames() const { return functionNames_; }
  const QList<ClassEntry>& classes() const { return classes_; }
  const QStringList& inputParams() const { return inputParams_; }
  const QStringList& roles() const { return roles_; }
  const QList<TableListEntry>& tables() const { return tables_; }
  QList<TableListEntry>& tables() { return tables_; }

  // Column names of a catalogue entry (0-based index), in the database's column order.
  // Throws platform::db::DbError when the database cannot be read; the caller reports it.
  QStringList tableColumns(int index) const;

  // Whether a reference ("Table" or "Database.Table") names a catalogued table; with a
  // database given, the whole reference is the table name. Case is ignored.
  bool isKnownTable(const QString& reference, const QString& database = {}) const;
  // The database of the first catalogue entry with that table name (case ignored), or "".
  QString tableDatabase(const QString& tableName) const;

 private:
  QStringList readColumn(const QString& database, const QString& sql) const;
  void loadTablesOf(const QString& database, QList<TableListEntry>& into) const;

  ConnectionStringLookup connectionString_;
  QStringList functionNames_;
  QList<ClassEntry> classes_;
  QStringList inputParams_;
  QStringList roles_;
  QList<TableListEntry> tables_;
};

}  // namespace zelmo::language

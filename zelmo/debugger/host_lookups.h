// What the debugger reads from the host databases while a run goes on: the texts of dialog
// prompts and the definitions of the tables that the table functions name. One connection per
// database is kept for the run and dropped by reset().
#pragma once

#include "zelmo/language/host_databases.h"
#include "zelmo/language/reference_lists.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace platform::db {
class Connection;
}

namespace zelmo::debugger {

// The kind of a column as the debugger's type names have it: "Integer" (small and long
// integers), "Double" (single and double), "String" (text and memo) or "" (anything else).
// One mapping for key types and item checks alike.
QString columnKind(int adoType);

struct TableColumn {
  QString name;
  QString kind;
  bool key = false;  // part of the primary key
};

class HostLookups {
 public:
  HostLookups(ConnectionStringLookup connectionString, const language::ReferenceLists& references);
  ~HostLookups();

  const language::ReferenceLists& references() const { return references_; }

  // The text of dialog prompt `number` (an ErrorMessages row of class "GUI" and type "PRP"),
  // or "Unknown". The prompts are read once per run; an unreadable database reads as none.
  QString promptText(int number);
  // Whether dialog prompt `number` exists, from the same read.
  bool isPrompt(int number);

  // The columns of a catalogued table, in table order, read from the table's own database.
  // Throws platform::db::DbError when the database or the table cannot be read.
  QList<TableColumn> tableColumns(const language::TableListEntry& table);

  // The catalogue entry of that name ignoring case, or nothing.
  const language::TableListEntry* findTable(const QString& name) const;

  // Forgets the connections and what was read: the next run reads afresh.
  void reset();

 private:
  platform::db::Connection& connection(const QString& database);
  const QHash<int, QString>& prompts();

  ConnectionStringLookup connectionString_;
  const language::ReferenceLists& references_;
  QHash<QString, std::shared_ptr<platform::db::Connection>> connections_;
  std::optional<QHash<int, QString>> prompts_;
};

}  // namespace zelmo::debugger

// Prompt texts and table definitions for the debugger.
#include "zelmo/debugger/host_lookups.h"

#include "platform/db/db.h"
#include "platform/db/reader.h"

namespace zelmo::debugger {

using platform::db::Connection;
using platform::db::Reader;

// Looks up prompt texts and table definitions in the databases. Connections are opened on first
// use, one per database name, and kept; the prompt texts are read in one go into a map, and reset
// drops both. Table columns are read afresh at each call, with their types reduced to Integer,
// Double or String, or an empty text for other types.
QString columnKind(int adoType) {
  switch (adoType) {
    case platform::db::adSmallInt:
    case platform::db::adInteger:
      return QStringLiteral("Integer");
    case platform::db::adSingle:
    case platform::db::adDouble:
      return QStringLiteral("Double");
    case 200:  // adVarChar
    case 201:  // adLongVarChar
    case platform::db::adVarWChar:
    case platform::db::adLongVarWChar:
      return QStringLiteral("String");
    default:
      return {};
  }
}

HostLookups::HostLookups(ConnectionStringLookup connectionString, const language::ReferenceLists& references)
    : connectionString_(std::move(connectionString)), references_(references) {}

HostLookups::~HostLookups() = default;

void HostLookups::reset() {
  connections_.clear();
  prompts_.reset();
}

Connection& HostLookups::connection(const QString& database) {
  auto& slot = connections_[database];
  // If opening throws, the slot stays empty and the next call tries again.
  if (!slot) slot = std::make_shared<Connection>(connectionString_(database));
  return *slot;
}

const QHash<int, QString>& HostLookups::prompts() {
  if (!prompts_) {
    // Set before the query, so a failed load still counts as loaded and the database is not asked
    // again until reset.
    prompts_.emplace();
    try {
      Reader rows(connection(db_names::kControlStructure),
                  "SELECT ErrorNumber, ErrorText FROM ErrorMessages WHERE ErrorClass = 'GUI' AND ErrorType = 'PRP' "
                  "ORDER BY ErrorNumber");
      // If a number occurs twice, the row read first keeps its place.
      while (rows.next())
        if (!prompts_->contains(int(rows.integer(0)))) prompts_->insert(int(rows.integer(0)), rows.text(1));
    } catch (const platform::db::DbError&) {
      // Without the messages database every prompt reads as unknown; the run goes on.
    }
  }
  return *prompts_;
}

QString HostLookups::promptText(int number) { return prompts().value(number, QStringLiteral("Unknown")); }

bool HostLookups::isPrompt(int number) { return prompts().contains(number); }

QList<TableColumn> HostLookups::tableColumns(const language::TableListEntry& table) {
  Connection& db = connection(table.database);
  const QString name = db.requireTable(table.name);
  // SQLite gives pk as 0 for an ordinary column and otherwise as the column's place in the key, so
  // in a key of two columns both are marked.
  Reader rows(db, "SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid", {name});
  QList<TableColumn> columns;
  while (rows.next())
    columns.append({rows.text(0), columnKind(platform::db::adoTypeFromDeclared(rows.text(1))), rows.integer(2) > 0});
  return columns;
}

// The case of letters is ignored; of two matching entries the first wins, and an unknown name
// gives null.
const language::TableListEntry* HostLookups::findTable(const QString& name) const {
  for (const language::TableListEntry& entry : references_.tables())
    if (entry.name.compare(name, Qt::CaseInsensitive) == 0) return &entry;
  return nullptr;
}

}  // namespace zelmo::debugger

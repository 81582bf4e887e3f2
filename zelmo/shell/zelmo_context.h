// What a running Zelmo holds for its whole run: the registry and settings it works with, the
// connection-string service, the reference lists and the rule base.
#pragma once

#include "platform/db/db.h"
#include "platform/registry/registry.h"
#include "platform/settings/settings.h"
#include "zelmo/language/reference_lists.h"
#include "zelmo/rulebase/rule_base.h"
#include "zelmo/shell/connection_strings.h"

namespace zelmo::shell {

// One triple of the data-source list: kind ("USER" for the host databases), the database
// file's path and the data source's name.
struct DataSource {
  QString kind;
  QString path;
  QString name;
};

struct ZelmoContext {
  explicit ZelmoContext(platform::registry::Registry reg)
      : registry(std::move(reg)),
        settings(registry),
        connections(registry),
        references([this](const QString& name) { return connections.get(name); }) {}
  ZelmoContext(const ZelmoContext&) = delete;
  ZelmoContext& operator=(const ZelmoContext&) = delete;

  ConnectionStringLookup lookup() const {
    return [this](const QString& name) { return connections.get(name); };
  }

  platform::registry::Registry registry;
  platform::settings::SettingsStore settings;
  ConnectionStringService connections;
  language::ReferenceLists references;
  rulebase::RuleBase ruleBase;
  // The rule database as the start found it: the exit compacts that file and no other.
  platform::db::FileIdentity openedRules;
};

// The host databases of the Browser menu: each with the file after the last "DBQ=" of its
// connection string; a database without one is left out.
QList<DataSource> listDataSources(const ConnectionStringService& connections);
// The ODBC data sources whose database is an Access file (DBQ ending in ".mdb"): the user's,
// then the machine's that no user one shadows; a bare DBQ file name goes into DefaultDir.
QList<DataSource> listOdbcDataSources(const platform::registry::Registry& registry);
// The whole data-source list: the host databases, then the ODBC data sources.
QList<DataSource> listAllDataSources(const ConnectionStringService& connections,
                                     const platform::registry::Registry& registry);
// The database file of a data source by its name (letter case ignored; the first of a name
// wins), as the export and the import look databases up; empty when the list has no such name.
QString dataSourcePath(const QList<DataSource>& sources, const QString& name);

}  // namespace zelmo::shell

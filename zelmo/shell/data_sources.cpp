// The data-source list: the host databases from their connection strings, then the ODBC data
// sources of Access files, the user's before the machine's.
#include "zelmo/shell/zelmo_context.h"

namespace zelmo::shell {

namespace {

using platform::registry::Hive;
constexpr const char* kOdbcIni = "Software\\ODBC\\ODBC.INI";

QString readValue(const platform::registry::Registry& registry, Hive hive, const QString& name, const char* value) {
  const std::string key = std::string(kOdbcIni) + "\\" + name.toStdString();
  const QString text = QString::fromStdString(registry.getString(hive, key, value).value_or(std::string()));
  return text.section(QChar(0), 0, 0);
}

}  // namespace

QList<DataSource> listOdbcDataSources(const platform::registry::Registry& registry) {
  QList<DataSource> pairs;
  QStringList userNames;
  for (const auto& [hive, kind] : {std::pair{Hive::CurrentUser, "USER"}, std::pair{Hive::LocalMachine, "SYSTEM"}})
    for (const std::string& subkey : registry.subkeys(hive, kOdbcIni)) {
      const QString name = QString::fromStdString(subkey).section(QChar(0), 0, 0).trimmed();
      if (name.isEmpty()) continue;
      if (hive == Hive::CurrentUser) userNames.append(name);
      else if (userNames.contains(name)) continue;  // the user's data source of that name wins
      pairs.append({QString::fromLatin1(kind), QString(), name});
    }
  QList<DataSource> sources;
  for (DataSource& source : pairs) {
    const Hive hive = source.kind == u"USER" ? Hive::CurrentUser : Hive::LocalMachine;
    const QString dbq = readValue(registry, hive, source.name, "DBQ");
    if (!dbq.endsWith(QStringLiteral(".MDB"), Qt::CaseInsensitive)) continue;
    const QString folder = readValue(registry, hive, source.name, "DefaultDir");
    source.path = !dbq.contains(QStringLiteral(":\\")) && !folder.isEmpty() ? folder + "\\" + dbq : dbq;
    sources.append(source);
  }
  return sources;
}

QList<DataSource> listDataSources(const ConnectionStringService& connections) {
  QList<DataSource> sources;
  for (const QString& name : {db_names::kAddition, db_names::kBase, db_names::kControlStructure,
                              db_names::kProfiles, db_names::kRules, db_names::kSettings}) {
    QString text;
    try {
      text = connections.get(name);
    } catch (const std::exception&) {
      continue;
    }
    const qsizetype at = text.lastIndexOf(QStringLiteral("DBQ="), -1, Qt::CaseInsensitive);
    if (at < 0) continue;
    sources.append({QStringLiteral("USER"), text.mid(at + 4).section(u';', 0, 0), name});
  }
  return sources;
}

QList<DataSource> listAllDataSources(const ConnectionStringService& connections,
                                     const platform::registry::Registry& registry) {
  return listDataSources(connections) + listOdbcDataSources(registry);
}

QString dataSourcePath(const QList<DataSource>& sources, const QString& name) {
  for (const DataSource& source : sources)
    if (source.name.compare(name, Qt::CaseInsensitive) == 0) return source.path;
  return QString();
}

}  // namespace zelmo::shell

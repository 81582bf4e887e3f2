// The data-source list of the host databases, built from their connection strings.
#include "zelmo/shell/zelmo_context.h"

namespace zelmo::shell {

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

}  // namespace zelmo::shell

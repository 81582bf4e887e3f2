// Mapping logical database names to the component's indexes, and the function library's own
// connection string from the registry.
#include "zelmo/shell/connection_strings.h"

#include "common/host_installation.h"
#include "installation/host_lookup.h"
#include "platform/registry/registry.h"
#include "zelmo/language/host_databases.h"

#include <QHash>

namespace zelmo::shell {

ConnectionStringService::ConnectionStringService(const platform::registry::Registry& registry)
    : registry_(registry) {}

int ConnectionStringService::indexOf(const QString& name) {
  static const QHash<QString, int> indexes = {
      {"MirelRules", 0},           {"MirelAddition", 1},          {"MirelDetails", 2},
      {"MirelBase", 3},            {"MirelProfiles", 4},          {"MirelSettings", 5},
      {"MirelControlStructure", 6}, {"MirelBitmaps", 7},          {"MirelProject", 8},
      {"MirelCurrentProject", 9},  {"MirelCurrentAddIn", 10},     {"MirelProjectStandards", 11},
      {"MirelDetailsBase", 12},    {"MirelKernelEnvironment", 13}, {"MirelJointsCalculation", 14},
      {"MirelGratings", 16},       {"MirelDetailsCurrent", 17}};
  return indexes.value(name, -1);
}

void ConnectionStringService::open() {
  auto provider = std::make_unique<ConnectionStringProvider>(registry_);
  provider->initialise();
  provider_ = std::move(provider);
  // The text is read whole (a long value is no reason to refuse it) and cut at a NUL.
  const QString text = installation::databaseConnectionText(registry_, db_names::kZelmo);
  ownConnectionString_ = withNativeDatabasePath(text.left(text.indexOf(QChar(u'\0'))));
}

QString ConnectionStringService::get(const QString& name) const {
  const int index = indexOf(name);
  if (index >= 0) return provider_ ? provider_->connectionString(index) : QString();
  return name == db_names::kZelmo ? ownConnectionString_ : QString();
}

}  // namespace zelmo::shell

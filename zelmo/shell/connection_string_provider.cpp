// The connection-string component over the sample host installation: database files in the
// regional edition's data folder, the release's profile database as the registry names it.
#include "zelmo/shell/connection_string_provider.h"

#include "common/host_installation.h"
#include "common/hostpath.h"
#include "installation/host_lookup.h"
#include "platform/registry/registry.h"

#include <array>
#include <stdexcept>

namespace zelmo::shell {

namespace {

// The file name of each index; "MirelProfiles" is resolved per release.
constexpr std::array<const char*, 18> kDatabaseFiles = {
    "MirelRules",            "MirelAddition",       "MirelDetails",        "MirelBase",
    nullptr,                 "MirelSettings",       "MirelControlStructure", "MirelBitmaps",
    "MirelProject",          "MirelCurrentProject", "MirelCurrentAddIn",   "MirelProjectStandards",
    "MirelDetailsBase",      "MirelKernelEnvironment", "MirelJointsCalculation", nullptr,
    "MirelGratings",         "MirelDetailsCurrent"};
constexpr int kProfilesIndex = 4;
constexpr int kTarget = common::kTarget2010;

}  // namespace

QString withNativeDatabasePath(const QString& connectionText) {
  for (const char* name : {"DBQ=", "Data Source="}) {
    const QString key = QString::fromLatin1(name);
    const qsizetype at = connectionText.lastIndexOf(key, -1, Qt::CaseInsensitive);
    if (at < 0) continue;
    const qsizetype start = at + key.size();
    qsizetype end = connectionText.indexOf(u';', start);
    if (end < 0) end = connectionText.size();
    return connectionText.left(start) + common::hostpath::toNative(connectionText.mid(start, end - start)) +
           connectionText.mid(end);
  }
  return connectionText;
}

ConnectionStringProvider::ConnectionStringProvider(const platform::registry::Registry& registry)
    : registry_(registry) {}

void ConnectionStringProvider::initialise() {
  using platform::registry::Hive;
  const QString key = common::environmentKey(kTarget);
  const auto dataPath = registry_.getString(Hive::LocalMachine, key.toStdString(), common::kDataPathValue);
  if (!dataPath || dataPath->empty())
    throw std::runtime_error("the host installation is missing: no \"DataPath\" under HKEY_LOCAL_MACHINE" +
                             key.toStdString());
  dataFolder_ = common::hostpath::join(QString::fromStdString(*dataPath), QStringLiteral("Tavrina/Data/"));
}

QString ConnectionStringProvider::connectionString(int index) const {
  if (index < 0 || index >= static_cast<int>(kDatabaseFiles.size()) || index == 15)
    throw std::out_of_range("no host database has the index " + std::to_string(index));
  if (index == kProfilesIndex) {
    const QString text = installation::databaseConnectionText(registry_, common::profileConnectionValue(kTarget));
    if (!text.isEmpty()) return withNativeDatabasePath(text);
    return kAccessDriverPrefix + dataFolder_ + common::profileDatabaseFile(kTarget);
  }
  return kAccessDriverPrefix + dataFolder_ + QString::fromLatin1(kDatabaseFiles[index]) + QStringLiteral(".mdb");
}

}  // namespace zelmo::shell

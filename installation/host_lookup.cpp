// Finds the host installation that holds a program and derives its folders from the registry.
#include "installation/host_lookup.h"

#include "common/hostpath.h"
#include "platform/registry/registry.h"

namespace installation {

using namespace common;

namespace {

using platform::registry::Hive;
using platform::registry::Registry;

QString readString(const Registry& registry, const QString& key, const QString& name) {
  auto value = registry.getString(Hive::LocalMachine, key.toStdString(), name.toStdString());
  return value ? QString::fromStdString(*value) : QString();
}

bool sameFolder(const QString& a, const QString& b) { return a.toUpper() == b.toUpper(); }

// Fills the two folders of the regional edition below a root.
void setEditionFolders(HostInstallation& host, const QString& dataSub, const QString& supportSub,
                       const QString& root) {
  host.dataFolder = root + hostpath::toNative(dataSub);
  host.supportFolder = root + hostpath::toNative(supportSub);
}

}  // namespace

QString databaseConnectionText(const Registry& registry, const QString& name) {
  return readString(registry, QString::fromLatin1(kDatabaseConnectionsKey), name);
}

HostInstallation detectHostInstallation(const Registry& registry, const QString& exeFolder,
                                        const QString& binSubFolder) {
  HostInstallation host;
  host.exeFolder = exeFolder;
  const QString binSub = hostpath::toNative(binSubFolder);

  // The predecessor product keeps one root for programs and data.
  const QString root = hostpath::toNative(
      readString(registry, QString::fromLatin1(kPredecessorKey), QString::fromLatin1(kPredecessorRootValue)));
  if (root.isEmpty()) {
    host.diagnostics << QStringLiteral("7: нет значения \"svTarget\" в \"%1\"").arg(QString::fromLatin1(kPredecessorKey));
  } else if (!sameFolder(root + QLatin1Char('/') + binSub, exeFolder)) {
    host.diagnostics << QStringLiteral("7: программа не в папке %1/%2").arg(root, binSub);
  } else {
    host.target = kTargetPredecessor;
    host.hostBinRoot = root + QLatin1Char('/');
    host.hostDataRoot = host.hostBinRoot;
    host.hostSteelFolder = host.hostBinRoot + QStringLiteral("Steel/");
    host.hostSteelDataFolder = host.hostBinRoot + QStringLiteral("Steel/Data/");
    host.profilesDbPath = host.hostSteelDataFolder + profileDatabaseFile(kTargetPredecessor);
    setEditionFolders(host, QStringLiteral("Tavrina\\Bin\\Data\\"),
                      QStringLiteral("Tavrina\\Bin\\Support\\"), host.hostBinRoot);
    return host;
  }

  for (int target : {kTarget81, kTarget2009, kTarget2010}) {
    const QString key = environmentKey(target);
    const QString binPath = hostpath::toNative(readString(registry, key, QString::fromLatin1(kBinPathValue)));
    const QString dataPath = hostpath::toNative(readString(registry, key, QString::fromLatin1(kDataPathValue)));
    const QString release = QString::number(target);
    if (binPath.isEmpty() || dataPath.isEmpty()) {
      host.diagnostics << QStringLiteral("%1: нет значений \"BinPath\" и \"DataPath\" в \"%2\"").arg(release, key);
      continue;
    }
    if (!sameFolder(binPath + binSub, exeFolder)) {
      host.diagnostics << QStringLiteral("%1: программа не в папке %2%3").arg(release, binPath, binSub);
      continue;
    }
    const QString valueName = profileConnectionValue(target);
    const QString fileName = profileDatabaseFile(target);
    const QString folder = folderBeforeFileName(databaseConnectionText(registry, valueName), fileName);
    if (folder.isEmpty()) {
      host.diagnostics << QStringLiteral("%1: значение \"%2\" в \"%3\" не указывает DBQ=...%4")
                              .arg(release, valueName, QString::fromLatin1(kDatabaseConnectionsKey), fileName);
      continue;
    }
    host.target = target;
    host.hostBinRoot = binPath;
    host.hostDataRoot = dataPath;
    host.hostSteelFolder = binPath + QStringLiteral("Steel/");
    host.hostSteelDataFolder = dataPath + QStringLiteral("Steel/Data/");
    host.profilesDbPath = hostpath::toNative(folder) + fileName;
    break;
  }
  if (host.target == kTargetNone) {
    // The folders are formed whatever the result; nobody uses them without a target.
    setEditionFolders(host, QStringLiteral("Tavrina\\Data\\"), QStringLiteral("Tavrina\\Support\\"), QString());
    return host;
  }
  setEditionFolders(host, QStringLiteral("Tavrina\\Data\\"), QStringLiteral("Tavrina\\Support\\"), host.hostDataRoot);
  return host;
}

}  // namespace installation

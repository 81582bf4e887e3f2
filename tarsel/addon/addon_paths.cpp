// Finding Tarsel's folders from the host installation's registry entries.
#include "tarsel/addon/addon.h"

#include "common/host_installation.h"
#include "common/hostpath.h"
#include "installation/host_lookup.h"
#include "platform/registry/registry.h"

namespace tarsel::addon {

AddonPaths findAddonPaths() {
  using platform::registry::Hive;
  const auto registry = platform::registry::Registry::fromEnvironment();
  for (int target : {common::kTarget2010, common::kTarget2009, common::kTarget81}) {
    const std::string key = common::environmentKey(target).toStdString();
    const auto bin = registry.getString(Hive::LocalMachine, key, common::kBinPathValue);
    const auto data = registry.getString(Hive::LocalMachine, key, common::kDataPathValue);
    if (!bin || !data) continue;
    auto folder = [](const std::string& text) {
      QString f = common::hostpath::toNative(QString::fromStdString(text));
      return f.endsWith('/') ? f : f + '/';
    };
    AddonPaths p;
    p.target = target;
    p.ownDatabase = folder(*data) + "Tavrina/Data/vorek.mdb";
    p.exeFolder = folder(*bin) + "Tavrina/Bin/";
    p.supportFolder = folder(*data) + "Tavrina/Support/";
    const QString connection = installation::databaseConnectionText(registry, common::profileConnectionValue(target));
    p.profileDatabase = common::hostpath::toNative(common::databaseFileOfConnectionText(connection));
    return p;
  }
  return {};
}

}  // namespace tarsel::addon

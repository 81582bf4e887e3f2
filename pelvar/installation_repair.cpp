// Per-user repair: the two signs of a stale installation and the reinstall of each product.
#include "pelvar/installation_repair.h"

#include "common/hostpath.h"
#include "pelvar/qt_text.h"
#include "platform/pe/pe_file.h"

namespace pelvar {

using platform::registry::Status;
using platform::registry::Value;

namespace {

const MrvString kProductListKey = u"SOFTWARE\\Valmora\\KelvianSteel\\2010\\Products";
const MrvString kComServerKey = u"CLSID\\{4996A28C-5085-4349-8D86-81F00F3376F5}\\InprocServer32";
constexpr int kNameBufferUnits = 512;
constexpr std::size_t kDataBufferBytes = 1024;

}  // namespace

void InstallationRepair::RepairInstalledProducts() {
  const bool comSign = IsComServerRegistered();
  const bool outdated = IsStartupLoaderOutdated();
  if (!comSign && !outdated) return;
  const View view = flavour_.Wow64View32();
  if (!KeyExists(registry_, Hive::LocalMachine, kProductListKey, view)) return;
  const uint32_t mode = outdated ? kRepairOutdatedLoader : kRepairUserData;
  const std::string key = kProductListKey.ToUtf8();
  std::string name;
  Value value;
  // The enumeration stops at its first error: the end, or a name or data too long for the buffers.
  for (uint32_t i = 0; registry_.enumValue(Hive::LocalMachine, key, i, name, value, view) == Status::Ok; ++i) {
    if (MrvString::FromUtf8(name).Length() >= kNameBufferUnits || value.data.size() > kDataBufferBytes) break;
    installer_.reinstallProduct(name, mode);
  }
}

bool InstallationRepair::IsComServerRegistered() const {
  MrvString server;
  if (!QueryString(registry_, Hive::ClassesRoot, kComServerKey, u"", kNameBufferUnits * 2, server,
                   flavour_.Wow64View32()))
    return false;
  return server.Length() > 15;
}

MrvString InstallationRepair::StartupLoaderPath() const {
  return commonFiles_(flavour_.LoaderCheckCommonFiles()) + u"/Valmora/MirelStartupLoader8x86.arx";
}

bool InstallationRepair::IsStartupLoaderOutdated() const {
  const QString loader = common::hostpath::resolveCaseInsensitive(ToQString(StartupLoaderPath()));
  const int loaderMajor = platform::pe::fileMajorVersion(loader.toStdString());
  return ownMajorVersion_ != 0 && loaderMajor != 0 && loaderMajor < ownMajorVersion_;
}

}  // namespace pelvar

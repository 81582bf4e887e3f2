// Start-up, profile and demand-load registrations of the host product for AutoCAD.
#include "pelvar/acad_registration.h"

#include <array>

#include "pelvar/acad_detection.h"

namespace pelvar {

using platform::registry::Status;
using platform::registry::Value;

namespace {

const MrvString kLoaderDescription = u"Vlk component in charge of loading or unloading the proper Vlk version";
const MrvString kDemandLoadDescription = u"Vlk component in charge of loading the proper Vlk version on demand";
const MrvString kContourDescription =
    u"Vlk component in charge of loading the proper Contour Designer version on demand";
constexpr uint32_t kLoadOnStartup = 2;
constexpr uint32_t kLoadOnDemand = 13;  // on proxy detection, on command and on request
constexpr std::array<const char16_t*, 6> kContourCommands{u"MrvM4ContourDesigner", u"ZORV_AddCoord",
                                                          u"ZORV_addProfiles",     u"ZORV_addSelectedProfiles",
                                                          u"ZORV_NUMDIVS",         u"ZORV_userprofmenu"};

bool SetString(Registry& registry, const MrvString& key, const MrvString& name, const MrvString& text,
               bool withTerminator) {
  return registry.setValue(Hive::CurrentUser, key.ToUtf8(), name.ToUtf8(), Value::string(text.View(), withTerminator)) ==
         Status::Ok;
}

}  // namespace

const StringArray& ProductTable() {
  static const StringArray table = [] {
    StringArray entries;
    entries.Add(u"KelvianSteel");
    return entries;
  }();
  return table;
}

MrvString StartupKeyPath() { return u"SoftWare\\Valmora\\KelvianSteel\\2010\\Startup"; }

MrvString ProfileKeyPath() { return u"SoftWare\\Valmora\\KelvianSteel\\2010"; }

MrvString StartupModuleSuffix(int releaseIndex, bool is64) {
  switch (releaseIndex) {
    case 0: return u"6x86.arx";
    case 1: return u"7x86.arx";
    case 2: return is64 ? u"8x64.arx" : u"8x86.arx";
    case 3: return is64 ? u"9x64.arx" : u"9x86.arx";
    default: return MrvString();
  }
}

MrvString StartupValue(const MrvString& binPath, const MrvString& entry, int releaseIndex, bool is64) {
  return binPath + u"/Steel/BIN/" + entry + StartupModuleSuffix(releaseIndex, is64);
}

void WriteStartupValues(Registry& registry, const MrvString& binPath, int releaseIndex, bool is64) {
  for (const MrvString& entry : ProductTable())
    SetString(registry, StartupKeyPath(), entry, StartupValue(binPath, entry, releaseIndex, is64), false);
}

void WriteProfileValues(Registry& registry) {
  SetString(registry, ProfileKeyPath(), u"ProfileName", u"KelvianSteel", true);
  SetString(registry, ProfileKeyPath(), u"ProfDescription", u"KelvianSteel Profile", true);
}

LoaderModulePaths BuildLoaderModulePaths(int releaseIndex, bool is64, Flavour flavour,
                                         const CommonFilesLookup& commonFiles) {
  const MrvString folder = commonFiles(flavour.ModuleCommonFiles(is64)) + u"/Valmora/";
  const char16_t* const releaseParts[] = {u"6x", u"7x", u"8x", u"9x"};
  const MrvString releasePart = releaseIndex >= 0 && releaseIndex <= 3 ? releaseParts[releaseIndex] : u"";
  const MrvString tail = releasePart + (is64 ? u"64" : u"86") + u".arx";
  return {folder + u"MirelStartupLoader" + tail, folder + u"VlkDemandLoadHelper" + tail,
          folder + u"ContourDesignDemandLoadHelper" + tail};
}

void AcadRegistration::RegisterAcadApplications(const MrvString& productKey, int releaseIndex, bool is64) {
  if (!OpenForWrite(registry_, Hive::CurrentUser, productKey)) return;
  const MrvString applicationsKey = productKey + u"Applications";
  if (IsLoaderRegistered(applicationsKey)) return;
  WriteApplicationEntries(applicationsKey, releaseIndex, is64);
}

bool AcadRegistration::IsLoaderRegistered(const MrvString& applicationsKey) const {
  return KeyExists(registry_, Hive::CurrentUser, applicationsKey + u"\\MirelStartupLoader");
}

int AcadRegistration::WriteApplicationEntries(const MrvString& applicationsKey, int releaseIndex, bool is64) {
  if (releaseIndex == kReleaseUnknown) return 0;
  const LoaderModulePaths paths = BuildLoaderModulePaths(releaseIndex, is64, flavour_, commonFiles_);
  const MrvString loader = applicationsKey + u"\\MirelStartupLoader";
  const MrvString zorva = applicationsKey + u"\\Zorvasteel";
  const MrvString kelvian = applicationsKey + u"\\KelvianSteel";
  const MrvString contour = applicationsKey + u"\\MirelContourDesigner";
  // Each write opens or creates its key itself; one failure does not stop the others. The
  // loader's key comes last: its presence tells later starts that everything is registered, so an
  // interrupted registration is done again.
  SetRegistryString(zorva, u"DESCRIPTION", kDemandLoadDescription);
  SetRegistryString(kelvian, u"DESCRIPTION", kDemandLoadDescription);
  SetRegistryDword(zorva, kLoadOnDemand);
  SetRegistryDword(kelvian, kLoadOnDemand);
  SetRegistryString(zorva, u"LOADER", paths.demandLoad);
  SetRegistryString(kelvian, u"LOADER", paths.demandLoad);
  SetRegistryString(contour, u"DESCRIPTION", kContourDescription);
  SetRegistryDword(contour, kLoadOnDemand);
  SetRegistryString(contour, u"LOADER", paths.contourDesigner);
  for (const char16_t* command : kContourCommands) SetRegistryString(contour + u"\\Commands", command, command);
  SetRegistryString(loader, u"DESCRIPTION", kLoaderDescription);
  SetRegistryDword(loader, kLoadOnStartup);
  SetRegistryString(loader, u"LOADER", paths.loader);
  return 1;
}

bool AcadRegistration::SetRegistryString(const MrvString& keyPath, const MrvString& valueName, const MrvString& text) {
  return SetString(registry_, keyPath, valueName, text, false);
}

bool AcadRegistration::SetRegistryDword(const MrvString& keyPath, uint32_t number) {
  return registry_.setValue(Hive::CurrentUser, keyPath.ToUtf8(), "LOADCTRLS", Value::dword(number)) == Status::Ok;
}

}  // namespace pelvar

// The host product's registrations for AutoCAD: the start-up value naming the host's main
// module, the profile values, and the demand-load entries of the host's loader modules.
#pragma once

#include <functional>

#include "pelvar/flavour.h"
#include "pelvar/registry_access.h"

namespace pelvar {

// Names of the host's start-up values, each also the base name of a main module.
const StringArray& ProductTable();

MrvString StartupKeyPath();  // below HKEY_CURRENT_USER
MrvString ProfileKeyPath();  // below HKEY_CURRENT_USER
// "6x86.arx" ... "9x64.arx" for the release index; empty for an unknown release.
MrvString StartupModuleSuffix(int releaseIndex, bool is64);
// BinPath + "/Steel/BIN/" + the entry + the module suffix.
MrvString StartupValue(const MrvString& binPath, const MrvString& entry, int releaseIndex, bool is64);

// Writes the start-up value of every ProductTable entry (without terminating zero); each
// failed write is ignored.
void WriteStartupValues(Registry& registry, const MrvString& binPath, int releaseIndex, bool is64);
// Writes "ProfileName" and "ProfDescription" (with terminating zero); failed writes are ignored.
void WriteProfileValues(Registry& registry);

// Where the Common Files folders are.
using CommonFilesLookup = std::function<MrvString(CommonFilesFolder)>;

struct LoaderModulePaths {
  MrvString loader, demandLoad, contourDesigner;
};
LoaderModulePaths BuildLoaderModulePaths(int releaseIndex, bool is64, Flavour flavour, const CommonFilesLookup& commonFiles);

class AcadRegistration {
 public:
  AcadRegistration(Registry& registry, Flavour flavour, CommonFilesLookup commonFiles)
      : registry_(registry), flavour_(flavour), commonFiles_(std::move(commonFiles)) {}

  // Writes the demand-load entries below the AutoCAD product's "Applications" key once per
  // product and user: nothing when the loader is registered already or the key is not writable.
  void RegisterAcadApplications(const MrvString& productKey, int releaseIndex, bool is64);
  bool IsLoaderRegistered(const MrvString& applicationsKey) const;
  int WriteApplicationEntries(const MrvString& applicationsKey, int releaseIndex, bool is64);

 private:
  bool SetRegistryString(const MrvString& keyPath, const MrvString& valueName, const MrvString& text);
  bool SetRegistryDword(const MrvString& keyPath, uint32_t number);

  Registry& registry_;
  Flavour flavour_;
  CommonFilesLookup commonFiles_;
};

}  // namespace pelvar

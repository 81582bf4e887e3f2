// The per-user repair: when the user's installation looks incomplete or stale, every
// installed host product is reinstalled for the user before AutoCAD starts.
#pragma once

#include "pelvar/acad_registration.h"
#include "platform/installer/installer.h"

namespace pelvar {

constexpr uint32_t kRepairUserData = platform::installer::kReinstallUserData;
constexpr uint32_t kRepairOutdatedLoader =
    platform::installer::kReinstallUserData | platform::installer::kReinstallFileOlderVersion;

class InstallationRepair {
 public:
  // ownMajorVersion: the launcher's own file version's major number.
  InstallationRepair(const Registry& registry, Flavour flavour, CommonFilesLookup commonFiles,
                     platform::installer::Installer& installer, int ownMajorVersion)
      : registry_(registry), flavour_(flavour), commonFiles_(std::move(commonFiles)), installer_(installer),
        ownMajorVersion_(ownMajorVersion) {}

  void RepairInstalledProducts();
  bool IsComServerRegistered() const;
  bool IsStartupLoaderOutdated() const;
  MrvString StartupLoaderPath() const;

 private:
  const Registry& registry_;
  Flavour flavour_;
  CommonFilesLookup commonFiles_;
  platform::installer::Installer& installer_;
  int ownMajorVersion_;
};

}  // namespace pelvar

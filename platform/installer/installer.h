// The Windows Installer stand-in: the reinstall of an installed product by its product code,
// which re-applies the product's per-user defaults kept in the installation's product cache.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry/registry.h"

namespace platform::installer {

// Reinstall-mode bits (REINSTALLMODE_*) the callers pass.
constexpr uint32_t kReinstallFileOlderVersion = 0x004;  // also replace older per-user files
constexpr uint32_t kReinstallUserData = 0x100;          // rewrite the per-user registry data

class Installer {
 public:
  virtual ~Installer() = default;
  // Reinstalls the product and returns when it is done; false when the product is unknown
  // or its defaults could not be applied, and lastError() then says why.
  virtual bool reinstallProduct(const std::string& productCode, uint32_t mode) = 0;
  const std::string& lastError() const { return lastError_; }

 protected:
  std::string lastError_;
};

// Keeps each product's per-user defaults in <cache>/<product code>/:
//   "user.reg"  per-user registry data (regedit text of HKEY_CURRENT_USER), merged into the
//               user's hive with kReinstallUserData;
//   "AppData/"  per-user files, copied into the user's application data folder: missing
//               ones always, older ones (by modification time) with kReinstallFileOlderVersion.
class CachedProductInstaller : public Installer {
 public:
  CachedProductInstaller(registry::Registry& registry, std::filesystem::path cacheRoot,
                         std::filesystem::path appDataFolder);
  bool reinstallProduct(const std::string& productCode, uint32_t mode) override;

 private:
  bool mergeUserRegistry(const std::filesystem::path& regFile);
  bool copyUserFiles(const std::filesystem::path& from, bool replaceOlder);

  registry::Registry& registry_;
  std::filesystem::path cacheRoot_;
  std::filesystem::path appDataFolder_;
};

// Records every reinstall asked for; for tests.
class RecordingInstaller : public Installer {
 public:
  struct Call {
    std::string productCode;
    uint32_t mode;
    bool operator==(const Call&) const = default;
  };
  bool reinstallProduct(const std::string& productCode, uint32_t mode) override {
    calls.push_back({productCode, mode});
    return true;
  }
  std::vector<Call> calls;
};

}  // namespace platform::installer

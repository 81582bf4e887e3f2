// The reinstall of a product from the product cache: per-user registry data and files.
#include "platform/installer/installer.h"

#include <optional>
#include <system_error>

#include "common/read_file.h"
#include "platform/registry/reg_file.h"

namespace platform::installer {

namespace fs = std::filesystem;
using registry::Hive;
using registry::KeyNode;
using registry::Status;

namespace {

// A product code names a folder of the cache: "{GUID}" and nothing that could leave it.
bool isSafeFolderName(const std::string& code) {
  return !code.empty() && code != "." && code != ".." && code.find_first_of("/\\") == std::string::npos &&
         code.find('\0') == std::string::npos;
}

// Writes every key and value of the parsed tree below `path` into the user's hive.
Status applyTree(registry::Registry& reg, const KeyNode& node, const std::string& path) {
  if (!path.empty()) {
    if (const Status s = reg.createKey(Hive::CurrentUser, path); s != Status::Ok) return s;
  }
  for (const registry::NamedValue& value : node.values)
    if (const Status s = reg.setValue(Hive::CurrentUser, path, value.name, value.value); s != Status::Ok) return s;
  for (const KeyNode& child : node.subkeys)
    if (const Status s = applyTree(reg, child, path.empty() ? child.name : path + "\\" + child.name); s != Status::Ok)
      return s;
  return Status::Ok;
}

}  // namespace

CachedProductInstaller::CachedProductInstaller(registry::Registry& registry, fs::path cacheRoot, fs::path appDataFolder)
    : registry_(registry), cacheRoot_(std::move(cacheRoot)), appDataFolder_(std::move(appDataFolder)) {}

bool CachedProductInstaller::reinstallProduct(const std::string& productCode, uint32_t mode) {
  std::error_code ec;
  const fs::path product = cacheRoot_ / productCode;
  if (!isSafeFolderName(productCode) || !fs::is_directory(product, ec)) {
    lastError_ = "product " + productCode + " is not in the product cache " + cacheRoot_.string();
    return false;
  }
  lastError_.clear();
  bool ok = true;
  if ((mode & kReinstallUserData) && fs::exists(product / "user.reg", ec)) ok = mergeUserRegistry(product / "user.reg");
  if (fs::is_directory(product / "AppData", ec))
    ok = copyUserFiles(product / "AppData", (mode & kReinstallFileOlderVersion) != 0) && ok;
  return ok;
}

bool CachedProductInstaller::mergeUserRegistry(const fs::path& regFile) {
  common::ReadFailure failure;
  const std::optional<QByteArray> text = common::readRegularFile(regFile, &failure);
  if (!text) {
    lastError_ = failure.message().toStdString();
    return false;
  }
  const registry::RegParseResult parsed = registry::parseRegText(text->toStdString(), "HKEY_CURRENT_USER");
  if (!parsed.root) {
    lastError_ = regFile.string() + ":" + std::to_string(parsed.errorLine) + ": " + parsed.error;
    return false;
  }
  if (const Status s = applyTree(registry_, *parsed.root, ""); s != Status::Ok) {
    lastError_ = "applying " + regFile.string() + ": " + registry::statusText(s);
    return false;
  }
  return true;
}

bool CachedProductInstaller::copyUserFiles(const fs::path& from, bool replaceOlder) {
  std::error_code ec;
  bool ok = true;
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const fs::path target = appDataFolder_ / fs::relative(it->path(), from, ec);
    const bool missing = !fs::exists(target, ec);
    if (!missing && !(replaceOlder && fs::last_write_time(target, ec) < it->last_write_time(ec))) continue;
    fs::create_directories(target.parent_path(), ec);
    if (ec || !fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec)) {
      lastError_ = "cannot copy " + it->path().string() + " to " + target.string() + ": " + ec.message();
      ok = false;
      ec.clear();
    }
  }
  if (ec) {
    lastError_ = "cannot list " + from.string() + ": " + ec.message();
    return false;
  }
  return ok;
}

}  // namespace platform::installer

// The registry calls: each maps its hive and view to a file, then reads it or changes it atomically.
#include "platform/registry/registry.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/registry/hive_file.h"

namespace platform::registry {

namespace {

const char* rootName(Hive h) {
  switch (h) {
    case Hive::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case Hive::CurrentUser: return "HKEY_CURRENT_USER";
    case Hive::ClassesRoot: return "HKEY_CLASSES_ROOT";
  }
  return "";
}

using KeyPath = std::vector<std::string>;

// Runs read on the key at that path; NotFound when it is missing.
template <class Read>
Status withKey(const Registry& registry, Hive h, View v, std::string_view key, Read&& read) {
  const auto parts = splitKeyPath(key);
  if (!parts) return Status::InvalidParameter;
  const HiveRead hive = readHive(registry.hiveFile(h, v), rootName(h));
  if (hive.status != Status::Ok) return hive.status;
  const KeyNode* node = findKey(*hive.root, *parts);
  return node ? read(*node) : Status::NotFound;
}

// Runs change on the hive with the key path split; the hive is written when change reports a change.
template <class Change>
Status changeHive(const Registry& registry, Hive h, View v, std::string_view key, Change&& change) {
  const auto parts = splitKeyPath(key);
  if (!parts) return Status::InvalidParameter;
  if (!std::all_of(parts->begin(), parts->end(), [](const std::string& p) { return isStorableName(p); }))
    return Status::InvalidParameter;
  return updateHive(registry.hiveFile(h, v), rootName(h),
                    [&](KeyNode& root, bool& changed) { return change(root, *parts, changed); });
}

// The key named by a non-empty path, its parent and its name within the parent.
struct KeyInParent {
  KeyNode* parent = nullptr;
  const KeyNode* key = nullptr;
};

KeyInParent locate(KeyNode& root, const KeyPath& parts) {
  KeyPath parentParts(parts.begin(), parts.end() - 1);
  KeyNode* parent = findKey(root, parentParts);
  return {parent, parent ? parent->findSubkey(parts.back()) : nullptr};
}

// RegDeleteKey and RegDeleteTree: the root cannot go; read-only keys refuse.
Status removeKey(KeyNode& root, const KeyPath& parts, bool withSubkeys, bool& changed) {
  if (parts.empty()) return Status::AccessDenied;
  const KeyInParent found = locate(root, parts);
  if (!found.key) return Status::NotFound;
  if (readOnlyOnPath(root, parts) || found.key->anyReadOnly()) return Status::AccessDenied;
  if (!withSubkeys && !found.key->subkeys.empty()) return Status::AccessDenied;
  changed = found.parent->removeSubkey(parts.back());
  return Status::Ok;
}

std::filesystem::path dataHome() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* user = ::getpwuid(::getuid());
    home = user ? user->pw_dir : "/";
  }
  return std::filesystem::path(home) / ".local" / "share";
}

}  // namespace

Registry::Registry(std::filesystem::path root, bool process32Bit)
    : root_(std::move(root)), process32Bit_(process32Bit) {}

Registry Registry::fromEnvironment(bool process32Bit) {
  if (const char* root = std::getenv(kRootVariable); root && *root) return Registry(root, process32Bit);
  return Registry(dataHome() / "steelsuite" / "registry", process32Bit);
}

std::filesystem::path Registry::hiveFile(Hive h, View v) const {
  switch (h) {
    case Hive::CurrentUser: return root_ / "HKCU.reg";
    case Hive::ClassesRoot: return root_ / "HKCR.reg";
    case Hive::LocalMachine: break;
  }
  const bool view32 = v == View::Force32 || (v == View::Default && process32Bit_);
  return root_ / (view32 ? "HKLM32.reg" : "HKLM64.reg");
}

HiveFileProblem Registry::hiveFileProblem(Hive h, View v) const {
  return hiveProblem(hiveFile(h, v), rootName(h));
}

Status Registry::keyExists(Hive h, std::string_view key, View v) const {
  return withKey(*this, h, v, key, [](const KeyNode&) { return Status::Ok; });
}

Status Registry::createKey(Hive h, std::string_view key, View v) {
  return changeHive(*this, h, v, key, [](KeyNode& root, const KeyPath& parts, bool& changed) {
    if (readOnlyOnPath(root, parts)) return Status::AccessDenied;
    changed = !findKey(root, parts);
    makeKey(root, parts);
    return Status::Ok;
  });
}

Status Registry::deleteKey(Hive h, std::string_view key, View v) {
  return changeHive(*this, h, v, key, [](KeyNode& root, const KeyPath& parts, bool& changed) {
    return removeKey(root, parts, false, changed);
  });
}

Status Registry::deleteTree(Hive h, std::string_view key, View v) {
  return changeHive(*this, h, v, key, [](KeyNode& root, const KeyPath& parts, bool& changed) {
    return removeKey(root, parts, true, changed);
  });
}

Status Registry::getValue(Hive h, std::string_view key, std::string_view name, Value& out,
                          View v) const {
  return withKey(*this, h, v, key, [&](const KeyNode& node) {
    const NamedValue* found = node.findValue(name);
    if (!found) return Status::NotFound;
    out = found->value;
    return Status::Ok;
  });
}

Status Registry::queryValue(Hive h, std::string_view key, std::string_view name, ValueType* type,
                            uint8_t* buffer, uint32_t* size, View v) const {
  if (buffer && !size) return Status::InvalidParameter;
  Value value;
  const Status status = getValue(h, key, name, value, v);
  if (status != Status::Ok) return status;
  if (type) *type = value.type;
  if (!size) return Status::Ok;
  const uint32_t needed = uint32_t(value.data.size());
  if (buffer && *size < needed) {
    *size = needed;
    return Status::MoreData;
  }
  if (buffer) std::copy(value.data.begin(), value.data.end(), buffer);
  *size = needed;
  return Status::Ok;
}

Status Registry::setValue(Hive h, std::string_view key, std::string_view name, const Value& value,
                          View v) {
  if (!isStorableName(name)) return Status::InvalidParameter;
  return changeHive(*this, h, v, key, [&](KeyNode& root, const KeyPath& parts, bool& changed) {
    if (readOnlyOnPath(root, parts)) return Status::AccessDenied;
    changed = makeKey(root, parts).setValue(name, value);
    return Status::Ok;
  });
}

Status Registry::deleteValue(Hive h, std::string_view key, std::string_view name, View v) {
  return changeHive(*this, h, v, key, [&](KeyNode& root, const KeyPath& parts, bool& changed) {
    KeyNode* node = findKey(root, parts);
    if (!node) return Status::NotFound;
    if (readOnlyOnPath(root, parts)) return Status::AccessDenied;
    changed = node->removeValue(name);
    return changed ? Status::Ok : Status::NotFound;
  });
}

Status Registry::enumKey(Hive h, std::string_view key, uint32_t index, std::string& name,
                         View v) const {
  return withKey(*this, h, v, key, [&](const KeyNode& node) {
    if (index >= node.subkeys.size()) return Status::NoMoreItems;
    name = node.subkeys[index].name;
    return Status::Ok;
  });
}

Status Registry::enumValue(Hive h, std::string_view key, uint32_t index, std::string& name,
                           Value& value, View v) const {
  return withKey(*this, h, v, key, [&](const KeyNode& node) {
    if (index >= node.values.size()) return Status::NoMoreItems;
    name = node.values[index].name;
    value = node.values[index].value;
    return Status::Ok;
  });
}

std::vector<std::string> Registry::subkeys(Hive h, std::string_view key, View v) const {
  std::vector<std::string> names;
  withKey(*this, h, v, key, [&](const KeyNode& node) {
    for (const KeyNode& sub : node.subkeys) names.push_back(sub.name);
    return Status::Ok;
  });
  return names;
}

std::optional<std::string> Registry::getString(Hive h, std::string_view key, std::string_view name,
                                               View v) const {
  Value value;
  if (getValue(h, key, name, value, v) != Status::Ok) return std::nullopt;
  if (value.type != ValueType::Sz && value.type != ValueType::ExpandSz) return std::nullopt;
  return value.utf8();
}

std::optional<uint32_t> Registry::getDword(Hive h, std::string_view key, std::string_view name,
                                           View v) const {
  Value value;
  if (getValue(h, key, name, value, v) != Status::Ok) return std::nullopt;
  return value.asDword();
}

Status Registry::setReadOnly(Hive h, std::string_view key, bool readOnly, View v) {
  return changeHive(*this, h, v, key, [&](KeyNode& root, const KeyPath& parts, bool& changed) {
    KeyNode* node = findKey(root, parts);
    if (!node && !readOnly) return Status::NotFound;
    if (!node) node = &makeKey(root, parts);
    changed = node->readOnly != readOnly;
    node->readOnly = readOnly;
    return Status::Ok;
  });
}

}  // namespace platform::registry

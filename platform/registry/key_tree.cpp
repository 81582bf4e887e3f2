// Lookup and change of keys and values in the in-memory hive, ignoring the case of names.
#include "platform/registry/key_tree.h"

#include <QString>
#include <algorithm>

namespace platform::registry {

std::string foldName(std::string_view name) {
  return QString::fromUtf8(name.data(), qsizetype(name.size())).toCaseFolded().toStdString();
}

bool isStorableName(std::string_view name) {
  return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

namespace {

template <class Items>
auto findFolded(Items& items, std::string_view name) {
  const std::string folded = foldName(name);
  return std::find_if(items.begin(), items.end(),
                      [&](const auto& item) { return item.folded == folded; });
}

}  // namespace

const KeyNode* KeyNode::findSubkey(std::string_view name) const {
  auto it = findFolded(subkeys, name);
  return it == subkeys.end() ? nullptr : &*it;
}

KeyNode* KeyNode::findSubkey(std::string_view name) {
  auto it = findFolded(subkeys, name);
  return it == subkeys.end() ? nullptr : &*it;
}

KeyNode& KeyNode::subkey(std::string_view name) {
  if (KeyNode* existing = findSubkey(name)) return *existing;
  KeyNode& added = subkeys.emplace_back();
  added.name = std::string(name);
  added.folded = foldName(name);
  return added;
}

const NamedValue* KeyNode::findValue(std::string_view name) const {
  auto it = findFolded(values, name);
  return it == values.end() ? nullptr : &*it;
}

bool KeyNode::setValue(std::string_view name, const Value& value) {
  auto it = findFolded(values, name);
  if (it == values.end()) {
    values.push_back({std::string(name), foldName(name), value});
    return true;
  }
  if (it->value == value) return false;
  it->value = value;
  return true;
}

bool KeyNode::removeValue(std::string_view name) {
  auto it = findFolded(values, name);
  if (it == values.end()) return false;
  values.erase(it);
  return true;
}

bool KeyNode::removeSubkey(std::string_view name) {
  auto it = findFolded(subkeys, name);
  if (it == subkeys.end()) return false;
  subkeys.erase(it);
  return true;
}

bool KeyNode::anyReadOnly() const {
  return readOnly || std::any_of(subkeys.begin(), subkeys.end(),
                                 [](const KeyNode& k) { return k.anyReadOnly(); });
}

std::optional<std::vector<std::string>> splitKeyPath(std::string_view path) {
  if (path.starts_with('\\')) path.remove_prefix(1);
  if (path.ends_with('\\')) path.remove_suffix(1);
  std::vector<std::string> parts;
  if (path.empty()) return parts;
  for (size_t start = 0;;) {
    const size_t end = path.find('\\', start);
    std::string_view part = path.substr(start, end == std::string_view::npos ? path.npos : end - start);
    if (part.empty()) return std::nullopt;
    parts.emplace_back(part);
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

const KeyNode* findKey(const KeyNode& root, const std::vector<std::string>& parts) {
  const KeyNode* node = &root;
  for (const std::string& part : parts) {
    node = node->findSubkey(part);
    if (!node) return nullptr;
  }
  return node;
}

KeyNode* findKey(KeyNode& root, const std::vector<std::string>& parts) {
  return const_cast<KeyNode*>(findKey(std::as_const(root), parts));
}

KeyNode& makeKey(KeyNode& root, const std::vector<std::string>& parts) {
  KeyNode* node = &root;
  for (const std::string& part : parts) node = &node->subkey(part);
  return *node;
}

bool readOnlyOnPath(const KeyNode& root, const std::vector<std::string>& parts) {
  const KeyNode* node = &root;
  if (node->readOnly) return true;
  for (const std::string& part : parts) {
    node = node->findSubkey(part);
    if (!node) return false;
    if (node->readOnly) return true;
  }
  return false;
}

}  // namespace platform::registry

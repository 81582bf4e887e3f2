// The in-memory form of one hive: keys and values in stored order, names compared ignoring case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"

namespace platform::registry {

// The form a key or value name is compared in (Unicode case folding, so Cyrillic too).
std::string foldName(std::string_view name);

// Names that cannot be stored in a line of the hive file (line breaks, zero characters).
bool isStorableName(std::string_view name);

struct NamedValue {
  std::string name;  // as first written
  std::string folded;
  Value value;
};

struct KeyNode {
  std::string name;  // as created
  std::string folded;
  bool readOnly = false;
  std::vector<NamedValue> values;
  std::vector<KeyNode> subkeys;

  const KeyNode* findSubkey(std::string_view name) const;
  KeyNode* findSubkey(std::string_view name);
  // The subkey of that name, appended when missing.
  KeyNode& subkey(std::string_view name);
  const NamedValue* findValue(std::string_view name) const;
  // Replaces the data of a value of that name (keeping its spelling) or appends the value;
  // false when the value already held exactly that data.
  bool setValue(std::string_view name, const Value& value);
  bool removeValue(std::string_view name);
  bool removeSubkey(std::string_view name);
  // True when this key or any key below it carries the read-only marker.
  bool anyReadOnly() const;
};

// The parts of a key path without one leading and one trailing "\"; nullopt when a part is empty.
std::optional<std::vector<std::string>> splitKeyPath(std::string_view path);

// The key at that path below root, or nullptr.
const KeyNode* findKey(const KeyNode& root, const std::vector<std::string>& parts);
KeyNode* findKey(KeyNode& root, const std::vector<std::string>& parts);
// The key at that path, created with its parents when missing.
KeyNode& makeKey(KeyNode& root, const std::vector<std::string>& parts);
// True when root or an existing key on the path (the key itself included) is read-only.
bool readOnlyOnPath(const KeyNode& root, const std::vector<std::string>& parts);

}  // namespace platform::registry

// Registry calls of the launcher over the registry stand-in.
#include "pelvar/registry_access.h"

#include <vector>

#include "pelvar/growable_arrays.h"

namespace pelvar {

using platform::registry::Status;

bool QueryString(const Registry& registry, Hive hive, const MrvString& key, const MrvString& name,
                 uint32_t bufferBytes, MrvString& out, View view) {
  std::vector<uint8_t> buffer(bufferBytes, 0);
  uint32_t size = bufferBytes;
  if (registry.queryValue(hive, key.ToUtf8(), name.ToUtf8(), nullptr, buffer.data(), &size, view) != Status::Ok)
    return false;
  std::u16string text;
  for (uint32_t i = 0; i + 1 < bufferBytes; i += 2) {
    const char16_t unit = static_cast<char16_t>(buffer[i] | buffer[i + 1] << 8);
    if (unit == u'\0') break;
    text.push_back(unit);
  }
  out.Assign(text);
  return true;
}

bool OpenForWrite(Registry& registry, Hive hive, const MrvString& key, View view) {
  const std::string path = key.ToUtf8();
  return registry.keyExists(hive, path, view) == Status::Ok && registry.createKey(hive, path, view) == Status::Ok;
}

bool KeyExists(const Registry& registry, Hive hive, const MrvString& key, View view) {
  return registry.keyExists(hive, key.ToUtf8(), view) == Status::Ok;
}

StringArray SubkeyNames(const Registry& registry, Hive hive, const MrvString& key, View view) {
  StringArray names;
  std::string name;
  const std::string path = key.ToUtf8();
  for (uint32_t i = 0; registry.enumKey(hive, path, i, name, view) == Status::Ok; ++i)
    names.Add(MrvString::FromUtf8(name));
  return names;
}

}  // namespace pelvar

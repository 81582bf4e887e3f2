// Hive files in the regedit text form ("Windows Registry Editor Version 5.00") to and from the in-memory tree.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/key_tree.h"

namespace platform::registry {

struct RegParseResult {
  std::optional<KeyNode> root;  // empty when the text is damaged
  int errorLine = 0;            // 1-based line of the first fault
  std::string error;
};

// Reads a hive file's bytes (UTF-8, or UTF-16LE with its byte-order mark as regedit exports).
// rootName is the hive's name in key headers, e.g. "HKEY_CURRENT_USER".
RegParseResult parseRegText(std::string_view bytes, std::string_view rootName);

// The UTF-8 text of a hive. Values that the plain forms would not keep byte for byte (a
// REG_SZ without its terminator, a DWORD of another length) are written as hex(N).
std::string writeRegText(const KeyNode& root, std::string_view rootName);

}  // namespace platform::registry

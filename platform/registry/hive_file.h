// Locked, atomic access to one hive file, with a parsed copy kept while the file is unchanged.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/registry/key_tree.h"

namespace platform::registry {

struct HiveRead {
  Status status = Status::Ok;
  std::shared_ptr<const KeyNode> root;  // set when status is Ok; a missing file is an empty hive
};

// The hive as stored now, read under a shared lock on "<file>.lock".
HiveRead readHive(const std::filesystem::path& file, std::string_view rootName);

// Why the hive reads as BadFile, or Kind::None.
HiveFileProblem hiveProblem(const std::filesystem::path& file, std::string_view rootName);

// Under the exclusive lock: reads the hive, lets change edit a copy and, when change returns
// Ok and sets its flag, writes the copy to a temporary file in the same folder, syncs it and
// renames it over the hive. A damaged hive is never written (BadFile).
using HiveChange = std::function<Status(KeyNode& root, bool& changed)>;
Status updateHive(const std::filesystem::path& file, std::string_view rootName,
                  const HiveChange& change);

}  // namespace platform::registry

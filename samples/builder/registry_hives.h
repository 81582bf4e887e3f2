// The registry of the sample: .reg pieces merged into one hive file per hive and view.
#pragma once

#include <filesystem>

#include "samples/builder/placeholders.h"

namespace samples {

// For each hive folder HKLM64, HKLM32, HKCU and HKCR below `sourceRoot`, merges its .reg
// pieces (regedit syntax, UTF-8) in name order into `registryRoot`/<hive>.reg, with the
// placeholders expanded. A key named by several pieces becomes one section holding the
// lines of all of them in order. Every hive file is written, empty ones with only the first
// line. A value named again by a later piece replaces the earlier one in its place.
// Throws std::runtime_error naming the piece that is not a .reg text or names a key
// of another hive, or a folder that is no hive.
void mergeRegistry(const std::filesystem::path& sourceRoot, const std::filesystem::path& registryRoot,
                   const Placeholders& placeholders);

}  // namespace samples

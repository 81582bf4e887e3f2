// Builds the sample host installation (host folders, databases, registry, programs) from the
// text kept in the repository's samples/ folder.
#pragma once

#include <filesystem>

namespace samples {

struct Installation {
  std::filesystem::path root;          // the destination folder
  std::filesystem::path registryRoot;  // root/registry: HKLM64.reg, HKLM32.reg, HKCU.reg, HKCR.reg
  std::filesystem::path hostRoot;      // root/host: the host product's data root (%HOST%)
  std::filesystem::path runtimeRoot;   // root/runtime: per-user sockets and the like, mode 0700
};

// Lays the installation out in `dest` from `sourceDir` (the repository's samples/ folder),
// copying the programs named in programs.txt from `buildDir` (an empty path copies none).
// A `dest` that holds files is emptied first only when a previous build made it; otherwise
// the build refuses. Throws std::runtime_error with a message naming the failing file.
Installation buildInstallation(const std::filesystem::path& sourceDir, const std::filesystem::path& dest,
                               const std::filesystem::path& buildDir);

}  // namespace samples

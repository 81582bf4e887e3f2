// The suite's programs placed into the sample installation, as programs.txt lists them.
#pragma once

#include <filesystem>
#include <vector>

namespace samples {

struct ProgramPlacement {
  std::filesystem::path destination;  // relative to the installation
  std::filesystem::path built;        // relative to the build tree
};

// Lines "<destination> = <built program>"; blank lines and lines starting with "#" are
// skipped. Throws std::runtime_error "<file>:<line>: ..." for a malformed line or a
// destination that is absolute or leaves the installation.
std::vector<ProgramPlacement> readProgramList(const std::filesystem::path& file);

// Copies every listed program that exists in `buildDir` to its destination below `root`,
// keeping its mode bits; programs not built yet are skipped.
void copyPrograms(const std::vector<ProgramPlacement>& programs, const std::filesystem::path& buildDir,
                  const std::filesystem::path& root);

}  // namespace samples

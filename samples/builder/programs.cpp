// The suite's programs placed into the sample installation, as programs.txt lists them.
#include "samples/builder/programs.h"

#include <sstream>
#include <stdexcept>
#include <string>

#include "samples/builder/placeholders.h"

namespace fs = std::filesystem;

namespace samples {

namespace {

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool staysInside(const fs::path& relative) {
  if (relative.empty() || relative.is_absolute()) return false;
  for (const auto& part : relative)
    if (part == "..") return false;
  return true;
}

}  // namespace

std::vector<ProgramPlacement> readProgramList(const fs::path& file) {
  std::vector<ProgramPlacement> programs;
  if (!fs::exists(file)) return programs;
  std::istringstream in(readFile(file));
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    line = trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    const auto where = file.string() + ":" + std::to_string(number) + ": ";
    const auto equals = line.find('=');
    if (equals == std::string::npos)
      throw std::runtime_error(where + "expected \"<destination> = <built program>\"");
    ProgramPlacement p{trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1))};
    if (!staysInside(p.destination) || !staysInside(p.built))
      throw std::runtime_error(where + "both paths must be relative and stay inside their folder");
    programs.push_back(p);
  }
  return programs;
}

void copyPrograms(const std::vector<ProgramPlacement>& programs, const fs::path& buildDir, const fs::path& root) {
  if (buildDir.empty()) return;
  for (const ProgramPlacement& p : programs) {
    const fs::path from = buildDir / p.built;
    if (!fs::is_regular_file(from)) continue;
    const fs::path to = root / p.destination;
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::status(from).permissions());
  }
}

}  // namespace samples

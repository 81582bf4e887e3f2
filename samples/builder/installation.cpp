// Builds the sample host installation from the text kept in the repository's samples/ folder.
#include "samples/builder/installation.h"

#include <stdexcept>
#include <string>

#include "samples/builder/databases.h"
#include "samples/builder/placeholders.h"
#include "samples/builder/programs.h"
#include "samples/builder/registry_hives.h"

namespace fs = std::filesystem;

namespace samples {

namespace {

// Written first into every installation, so a later build knows it may empty the folder.
constexpr const char* kMarker = ".sample-installation";

// An empty or missing folder is used as it is; one with files only when a build made it.
void prepareDestination(const fs::path& dest) {
  if (fs::exists(dest) && !fs::is_directory(dest))
    throw std::runtime_error(dest.string() + " is not a folder");
  if (fs::is_directory(dest) && !fs::is_empty(dest)) {
    if (!fs::is_regular_file(dest / kMarker))
      throw std::runtime_error("refusing to empty " + dest.string() +
                               ": it holds files and was not made by the sample installation builder");
    for (const auto& entry : fs::directory_iterator(dest)) fs::remove_all(entry.path());
  }
  fs::create_directories(dest);
  writeFile(dest / kMarker, "A sample installation: the builder empties and rebuilds this folder.\n");
}

std::string shellQuoted(const fs::path& path) {
  std::string out = "'";
  for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void writeEnvironment(const Installation& in) {
  writeFile(in.root / "environment.sh",
            "# The environment of this sample installation; use it with: source " + in.root.string() +
                "/environment.sh\n"
                "export STEELSUITE_REGISTRY=" + shellQuoted(in.registryRoot) + "\n"
                "export STEELSUITE_RUNTIME=" + shellQuoted(in.runtimeRoot) + "\n");
}

// An absolute folder without a trailing separator, as the placeholders are documented.
std::string folderText(const fs::path& folder) {
  if (folder.empty()) return {};
  std::string text = fs::weakly_canonical(fs::absolute(folder)).string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

Installation buildInstallation(const fs::path& sourceDir, const fs::path& dest, const fs::path& buildDir) {
  if (!fs::is_directory(sourceDir)) throw std::runtime_error("no sample sources in " + sourceDir.string());
  prepareDestination(dest);
  Installation in;
  in.root = fs::canonical(dest);
  in.hostRoot = in.root / "host";
  in.registryRoot = in.root / "registry";
  in.runtimeRoot = in.root / "runtime";
  const Placeholders placeholders{in.hostRoot.string(), in.root.string(), folderText(buildDir)};

  copyTree(sourceDir / "host", in.hostRoot, placeholders);
  for (const char* folder : {"Tavrina/Bin", "Tavrina/Data", "Tavrina/Support", "Steel/Work"}) fs::create_directories(in.hostRoot / folder);
  copyTree(sourceDir / "windows", in.root / "windows", placeholders);
  fs::create_directories(in.root / "windows" / "Fonts");
  buildDatabases(sourceDir / "databases", in.hostRoot);
  mergeRegistry(sourceDir / "registry", in.registryRoot, placeholders);
  copyPrograms(readProgramList(sourceDir / "programs.txt"), buildDir, in.root);
  // AutoCAD's own files beside its program (ACAD.exe, see programs.txt): the stand-in fonts.
  copyTree(sourceDir / "autocad", in.root / "ProgramFiles" / "Autodesk" / "AutoCAD2010", placeholders);

  fs::create_directories(in.runtimeRoot);
  fs::permissions(in.runtimeRoot, fs::perms::owner_all, fs::perm_options::replace);
  writeEnvironment(in);
  return in;
}

}  // namespace samples

// build-sample: lays out the sample host installation in a folder.
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "samples/builder/installation.h"

namespace {

int usage() {
  std::cerr << "usage: build-sample [--source DIR] [--build DIR] DEST\n"
               "  --source DIR  the repository's samples/ folder (default: this build's)\n"
               "  --build DIR   the build tree whose programs are copied (default: this build)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path source = SAMPLES_SOURCE_DIR;
  std::filesystem::path build = SAMPLES_BUILD_DIR;
  std::filesystem::path dest;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--source" || arg == "--build") && i + 1 < argc) {
      (arg == "--source" ? source : build) = argv[++i];
    } else if (arg == "-h" || arg == "--help" || !dest.empty() || arg.rfind("--", 0) == 0) {
      return usage();
    } else {
      dest = arg;
    }
  }
  if (dest.empty()) return usage();
  try {
    const samples::Installation in = samples::buildInstallation(source, dest, build);
    std::cout << "sample installation: " << in.root.string() << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "build-sample: " << e.what() << "\n";
    return 1;
  }
}

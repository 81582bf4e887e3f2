// Whole-file reads and writes for the registry tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace platform::registry {

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace platform::registry

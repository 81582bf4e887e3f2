// Placeholders of the sample sources (%HOST%, %ROOT%, %BIN%) and the trees copied with them.
#pragma once

#include <filesystem>
#include <string>

namespace samples {

struct Placeholders {
  std::string host;  // the host data root, "/" separators, no trailing separator
  std::string root;  // the installation folder
  std::string bin;   // the build tree's folder of programs

  // The text with every placeholder replaced; `inRegString` escapes the values as a quoted
  // .reg string needs ("\" as "\\", '"' as '\"').
  std::string expand(std::string text, bool inRegString = false) const;
};

// Copies the tree `from` into `to`; a file whose name ends in ".in" is written without that
// ending and with its placeholders expanded, every other file is copied as it is.
void copyTree(const std::filesystem::path& from, const std::filesystem::path& to, const Placeholders& placeholders);

// The whole file as bytes; throws std::runtime_error naming the path.
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace samples

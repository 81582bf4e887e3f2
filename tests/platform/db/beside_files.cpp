// Test helpers for a database file and the files beside it.
#include "tests/platform/db/beside_files.h"

#include <cstdio>
#include <fstream>

namespace db_test {

// concat adds no separator, so "x.mdb" and "-wal" give "x.mdb-wal" in the same folder.
std::filesystem::path besideOf(const std::filesystem::path& file, const char* suffix) { return std::filesystem::path(file).concat(suffix); }

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string sqlite3Shows(const std::filesystem::path& file, const std::string& sql) {
  // The shell takes both arguments in single quotes, so neither `file` nor `sql` may contain one;
  // double quotes pass through unchanged.
  const std::string command = "sqlite3 -readonly '" + file.string() + "' '" + sql + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
  // The exit status is dropped: callers see a failure only in the text.
  if (pipe) pclose(pipe);
  return out;
}

}  // namespace db_test

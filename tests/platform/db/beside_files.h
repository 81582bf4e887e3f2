// Test helpers for a database file and the files beside it: their bytes, and what another
// program (the sqlite3 shell) reads in the file.
#pragma once

#include <filesystem>
#include <string>

namespace db_test {

// The file named by appending `suffix` ("-wal", "-journal", ...) to `file`.
std::filesystem::path besideOf(const std::filesystem::path& file, const char* suffix);
// Replaces the whole content of a file.
void writeBytes(const std::filesystem::path& file, const std::string& bytes);
// What `sqlite3 -readonly` prints for `sql` on `file`, errors included: another process, as
// another program reading the file would be.
std::string sqlite3Shows(const std::filesystem::path& file, const std::string& sql);

}  // namespace db_test

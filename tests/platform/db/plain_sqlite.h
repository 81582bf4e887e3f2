// Test fixtures made and checked with plain SQLite calls, independent of the layer under test.
#pragma once

#include <filesystem>
#include <string>

namespace db_test {

// Creates a database file and runs a script on it.
std::filesystem::path makeDatabase(const std::filesystem::path& file, const std::string& script);
// Runs a script on an existing file.
void runScript(const std::filesystem::path& file, const std::string& script);
// The rows of a query as "a|b" lines joined by "\n"; Null cells as "NULL".
std::string query(const std::filesystem::path& file, const std::string& sql);

}  // namespace db_test

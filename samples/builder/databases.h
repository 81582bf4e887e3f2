// The host databases of the sample: SQLite files built from folders of SQL scripts.
#pragma once

#include <filesystem>
#include <vector>

namespace samples {

// For every folder below `sourceRoot` whose name ends in ".mdb", builds the SQLite file of the
// same relative path below `hostRoot` by running the folder's .sql files in name order (UTF-8;
// each file runs in one transaction, so scripts hold no BEGIN or COMMIT of their own). Throws
// std::runtime_error "<script>:<line>: <SQLite's message>" when a statement fails; the
// database being built is then removed.
void buildDatabases(const std::filesystem::path& sourceRoot, const std::filesystem::path& hostRoot);

// Builds one database file from the given scripts, in the order given.
void buildDatabase(const std::filesystem::path& database, const std::vector<std::filesystem::path>& scripts);

}  // namespace samples

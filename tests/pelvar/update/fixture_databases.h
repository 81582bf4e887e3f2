// Fixture databases for the update engine's tests: SQLite files made and read with the plain
// SQLite C API, and reports captured while a test runs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pelvar/mrv_string.h"
#include "pelvar/report_message.h"

namespace pelvar::update::testing {

// Creates (or extends) the database file with the statements of `sql`.
void CreateDatabase(const std::filesystem::path& file, const std::string& sql);
// The rows of a query, each row's values joined by "|", rows joined by "\n" (NULL as "NULL").
std::string Query(const std::filesystem::path& file, const std::string& sql);
// The host's connection string for a database file.
MrvString HostConnection(const std::filesystem::path& file);
// "VlkVersion" with the six attributes of a version "major.minor.sp.build".
std::string VersionTableSql(int major, int minor, int sp, int build);
// The metadata tables every fixture product database has.
std::string MetadataTablesSql();

// The update table of a patch database, empty.
inline constexpr const char* kUpdateTableSql =
    "CREATE TABLE UpdateTable ([ID] INTEGER PRIMARY KEY, [DatabaseName] VARCHAR(50), [SourceTable] VARCHAR(50),"
    " [TargetTable] VARCHAR(50), [DeleteRecords] BIT, [Recreate] BIT, [CreateIfMissing] BIT);";

// While it lives, every connection this process opens to the database file (the ODBC driver's
// included, which shares the process's SQLite) may not grow the file: as on a full disk, SQLite
// answers "database or disk is full". One at a time.
class FullDisk {
 public:
  explicit FullDisk(const std::filesystem::path& file);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
};

// Collects every report made while it lives.
class CapturedReports {
 public:
  CapturedReports();
  const std::vector<std::string>& Lines() const { return lines_; }
  bool Contains(const std::string& text) const;

 private:
  std::vector<std::string> lines_;
  ScopedReportSink sink_;
};

}  // namespace pelvar::update::testing

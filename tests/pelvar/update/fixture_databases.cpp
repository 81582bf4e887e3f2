// Fixture databases through the plain SQLite C API.
#include "tests/pelvar/update/fixture_databases.h"

#include <sqlite3.h>

#include <stdexcept>

#include "platform/odbc/connection_string.h"

namespace pelvar::update::testing {

namespace {

struct Database {
  explicit Database(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + file.string());
  }
  ~Database() { sqlite3_close(db); }
  sqlite3* db = nullptr;
};

}  // namespace

void CreateDatabase(const std::filesystem::path& file, const std::string& sql) {
  Database database(file);
  char* error = nullptr;
  if (sqlite3_exec(database.db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error("fixture SQL failed: " + message);
  }
}

std::string Query(const std::filesystem::path& file, const std::string& sql) {
  Database database(file);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database.db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    return std::string("error: ") + sqlite3_errmsg(database.db);
  std::string out;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    if (!out.empty()) out += "\n";
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      if (i > 0) out += "|";
      const unsigned char* text = sqlite3_column_text(statement, i);
      out += text ? reinterpret_cast<const char*>(text) : "NULL";
    }
  }
  sqlite3_finalize(statement);
  return out;
}

MrvString HostConnection(const std::filesystem::path& file) {
  platform::odbc::prepareProcessLocale();
  return MrvString::FromUtf8("DRIVER={Kelvian ODBC Driver};UID=;PWD=;DBQ=" + file.string());
}

std::string VersionTableSql(int major, int minor, int sp, int build) {
  return "CREATE TABLE IF NOT EXISTS VlkVersion ([Attribute] VARCHAR(255) PRIMARY KEY NOT NULL, [Value] VARCHAR(255) NOT NULL);"
         "DELETE FROM VlkVersion;"
         "INSERT INTO VlkVersion VALUES ('MajorNumber','" + std::to_string(major) + "'),('MinorNumber','" +
         std::to_string(minor) + "'),('CommMajorVersion','2010'),('CommMinorVersion','1'),('CommSPNumber','" +
         std::to_string(sp) + "'),('BuildNumber','" + std::to_string(build) + "');";
}

std::string MetadataTablesSql() {
  return "CREATE TABLE IF NOT EXISTS InfoTableRelations ([ID] INTEGER PRIMARY KEY NOT NULL, [TableName] VARCHAR(64),"
         " [ColumnName] VARCHAR(64), [TypeProperty] VARCHAR(32));"
         "CREATE TABLE IF NOT EXISTS Info ([TableName] VARCHAR(64), [Value] LONGVARCHAR(65535), [Property] VARCHAR(64));";
}

CapturedReports::CapturedReports()
    : sink_([this](const MrvString& text) { lines_.push_back(text.ToUtf8()); }) {}

bool CapturedReports::Contains(const std::string& text) const {
  for (const std::string& line : lines_)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace pelvar::update::testing

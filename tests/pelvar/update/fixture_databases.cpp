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

std::filesystem::path& FullDiskFile() {
  static std::filesystem::path file;
  return file;
}

// Runs at every opening of a connection: the full disk's file keeps the pages it has.
int LimitPages(sqlite3* db, char**, const void*) {
  const char* name = sqlite3_db_filename(db, "main");
  std::error_code error;
  if (!name || !*name || !std::filesystem::equivalent(name, FullDiskFile(), error)) return SQLITE_OK;
  sqlite3_stmt* count = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &count, nullptr) == SQLITE_OK && sqlite3_step(count) == SQLITE_ROW) {
    const std::string limit = "PRAGMA max_page_count = " + std::to_string(sqlite3_column_int64(count, 0));
    sqlite3_finalize(count);
    return sqlite3_exec(db, limit.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(count);
  return SQLITE_ERROR;
}

void (*LimitPagesEntry())() { return reinterpret_cast<void (*)()>(&LimitPages); }

}  // namespace

FullDisk::FullDisk(const std::filesystem::path& file) {
  FullDiskFile() = file;
  sqlite3_auto_extension(LimitPagesEntry());
}

FullDisk::~FullDisk() {
  sqlite3_cancel_auto_extension(LimitPagesEntry());
  FullDiskFile().clear();
}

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
  platform::odbc::prepareProcess();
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

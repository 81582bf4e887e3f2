// The host databases of the sample: SQLite files built from folders of SQL scripts.
#include "samples/builder/databases.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "samples/builder/placeholders.h"

namespace fs = std::filesystem;

namespace samples {

namespace {

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

int lineAt(const std::string& text, std::size_t offset) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + std::min(offset, text.size()), '\n'));
}

// Where the next statement really starts: after blanks and "--" comment lines.
std::size_t skipBlanksAndComments(const std::string& text, std::size_t at) {
  while (at < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[at]))) {
      ++at;
    } else if (text.compare(at, 2, "--") == 0) {
      at = text.find('\n', at);
      if (at == std::string::npos) return text.size();
    } else {
      break;
    }
  }
  return at;
}

[[noreturn]] void fail(const fs::path& script, const std::string& sql, std::size_t at, sqlite3* db) {
  throw std::runtime_error(script.string() + ":" + std::to_string(lineAt(sql, at)) + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3* db, const char* sql, const fs::path& database) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error(database.string() + ": " + sqlite3_errmsg(db));
}

// Runs the script statement by statement, so an error can name its line.
void runScript(sqlite3* db, const fs::path& script) {
  const std::string sql = readFile(script);
  exec(db, "BEGIN", script);
  const char* const begin = sql.c_str();
  const char* next = begin;
  while (*next) {
    const std::size_t from = next - begin;
    const std::size_t start = skipBlanksAndComments(sql, from);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, next, -1, &statement, &next) != SQLITE_OK) {
      const int offset = sqlite3_error_offset(db);  // within the text handed to prepare
      fail(script, sql, offset >= 0 ? from + offset : start, db);
    }
    if (!statement) break;  // only blanks or comments were left
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) fail(script, sql, start, db);
  }
  exec(db, "COMMIT", script);
}

}  // namespace

void buildDatabase(const fs::path& database, const std::vector<fs::path>& scripts) {
  const fs::path building = fs::path(database).concat(".building");
  fs::remove(building);
  fs::create_directories(database.parent_path());
  try {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(building.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) throw std::runtime_error(database.string() + ": " + sqlite3_errmsg(raw));
    // A file that is thrown away on failure needs no journal while it is built.
    exec(db.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", database);
    for (const fs::path& script : scripts) runScript(db.get(), script);
    // The finished file keeps SQLite's rollback journal, the mode the programs use: one file.
    exec(db.get(), "PRAGMA journal_mode=DELETE", database);
  } catch (...) {
    fs::remove(building);
    throw;
  }
  fs::rename(building, database);
}

void buildDatabases(const fs::path& sourceRoot, const fs::path& hostRoot) {
  if (!fs::is_directory(sourceRoot)) return;
  for (const auto& entry : fs::recursive_directory_iterator(sourceRoot)) {
    if (!entry.is_directory() || entry.path().extension() != ".mdb") continue;
    std::vector<fs::path> scripts;
    for (const auto& file : fs::directory_iterator(entry.path()))
      if (file.is_regular_file() && file.path().extension() == ".sql") scripts.push_back(file.path());
    std::sort(scripts.begin(), scripts.end());
    buildDatabase(hostRoot / fs::relative(entry.path(), sourceRoot), scripts);
  }
}

}  // namespace samples

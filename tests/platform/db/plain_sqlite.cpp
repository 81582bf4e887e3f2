// Test fixtures made and checked with plain SQLite calls.
#include "tests/platform/db/plain_sqlite.h"

#include <sqlite3.h>
#include <stdexcept>

namespace db_test {

namespace {

struct Handle {
  sqlite3* db = nullptr;
  Handle(const std::filesystem::path& file, int flags) {
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + file.string());
    sqlite3_busy_timeout(db, 5000);
  }
  ~Handle() { sqlite3_close(db); }
};

void exec(sqlite3* db, const std::string& script) {
  char* error = nullptr;
  if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error("script failed: " + message);
  }
}

}  // namespace

std::filesystem::path makeDatabase(const std::filesystem::path& file, const std::string& script) {
  Handle h(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  exec(h.db, script);
  return file;
}

void runScript(const std::filesystem::path& file, const std::string& script) {
  Handle h(file, SQLITE_OPEN_READWRITE);
  exec(h.db, script);
}

std::string query(const std::filesystem::path& file, const std::string& sql) {
  Handle h(file, SQLITE_OPEN_READWRITE);
  std::string out;
  auto collect = [](void* target, int n, char** values, char**) {
    auto& text = *static_cast<std::string*>(target);
    if (!text.empty()) text += "\n";
    for (int i = 0; i < n; ++i) text += (i ? "|" : "") + std::string(values[i] ? values[i] : "NULL");
    return 0;
  };
  char* error = nullptr;
  if (sqlite3_exec(h.db, sql.c_str(), collect, &out, &error) != SQLITE_OK) {
    const std::string message = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error("query failed: " + message);
  }
  return out;
}

}  // namespace db_test

// Another program's read, ended while a write of this process waits for it.
#include "tests/platform/db/another_reader.h"

#include "platform/db/db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace db_test {

AnotherReader::AnotherReader(const std::filesystem::path& file) {
  sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_prepare_v2(db_, "SELECT * FROM t", -1, &reading_, nullptr);
}

AnotherReader::~AnotherReader() {
  platform::db::setLockWaitHooks({});
  sqlite3_finalize(reading_);
  sqlite3_close(db_);
}

void AnotherReader::readUntilAWaitEnds() {
  EXPECT_EQ(sqlite3_step(reading_), SQLITE_ROW);
  rounds_ = 0;
  platform::db::setLockWaitHooks({{},
                                  [this] {
                                    if (++rounds_ == 3) sqlite3_reset(reading_);
                                  },
                                  {}});
}

std::string AnotherReader::reads(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
  const std::string found =
      sqlite3_step(statement) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)) : "";
  sqlite3_finalize(statement);
  return found;
}

}  // namespace db_test

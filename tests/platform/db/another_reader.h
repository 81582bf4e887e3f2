// Another program reading a database file while this one writes it: a read under way that ends
// while the write waits for it.
#pragma once

#include <filesystem>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace db_test {

// A plain connection to the file that stays open as long as the object lives.
class AnotherReader {
 public:
  explicit AnotherReader(const std::filesystem::path& file);
  ~AnotherReader();
  AnotherReader(const AnotherReader&) = delete;
  AnotherReader& operator=(const AnotherReader&) = delete;

  // Starts reading table `t` and ends the read in the third round of this process's next wait
  // for a lock (told through the lock-wait hooks, which are set until the object ends).
  void readUntilAWaitEnds();
  // The first column of the first row of a query.
  std::string reads(const char* sql);

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* reading_ = nullptr;
  int rounds_ = 0;
};

}  // namespace db_test

// Another program's database put in the place of one of ours (made with plain SQLite calls, in
// rollback-journal mode), and what tells whether a program left it as it found it: the same
// bytes, and nothing beside it.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace testing_support {

class StrangerDatabase {
 public:
  // Replaces `place` (and whatever lies beside it) with the stranger's file.
  explicit StrangerDatabase(std::filesystem::path place) : place_(std::move(place)) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(place_.string() + suffix);
    sqlite3* db = nullptr;
    const int opened = sqlite3_open(place_.string().c_str(), &db);
    const int made = opened == SQLITE_OK ? sqlite3_exec(db, "CREATE TABLE unrelated (x); INSERT INTO unrelated VALUES ('kept');",
                                                       nullptr, nullptr, nullptr)
                                         : opened;
    sqlite3_close(db);
    if (made != SQLITE_OK) throw std::runtime_error("cannot make " + place_.string());
    bytes_ = bytesOf(place_);
  }

  const std::filesystem::path& place() const { return place_; }
  // Writes the stranger's bytes over `file` where it lies, as a copy over it does (the file
  // stays the one a program has open).
  void copyOver(const std::filesystem::path& file) const {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes_;
  }
  // What a program changed: "" when the file (the stranger's place, or one it was copied over)
  // holds the stranger's bytes and nothing lies beside it.
  std::string changes() const { return changesAt(place_); }
  std::string changesAt(const std::filesystem::path& file) const {
    std::string found;
    if (bytesOf(file) != bytes_) found += file.filename().string() + " changed; ";
    for (const char* suffix : {"-journal", "-wal", "-shm"})
      if (std::filesystem::exists(file.string() + suffix)) found += file.filename().string() + suffix + " lies beside it; ";
    return found;
  }

 private:
  static std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::filesystem::path place_;
  std::string bytes_;
};

}  // namespace testing_support

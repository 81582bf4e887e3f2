// Internal: a database file and what lies beside it, read byte by byte without SQLite playing
// anything back and without dropping a lock this process holds on them.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform::db::detail {

// A journal or write-ahead log opened for reading without waiting: a pipe swapped in after any
// check by name is not read, nor waited for. SQLite holds no lock on either (its locks on a log
// lie on the shared memory beside it), so closing the descriptor again drops none (closing any
// descriptor of a file drops every POSIX lock the process holds on it).
class CompanionFile {
 public:
  explicit CompanionFile(const std::filesystem::path& file);
  ~CompanionFile();
  CompanionFile(const CompanionFile&) = delete;
  CompanionFile& operator=(const CompanionFile&) = delete;

  explicit operator bool() const { return fd_ >= 0; }
  std::uint64_t size() const { return size_; }
  // Up to `count` bytes from `offset`; fewer at the end of the file.
  std::string read(std::uint64_t offset, std::size_t count) const;

 private:
  int fd_;
  std::uint64_t size_ = 0;
};

// The database file read through a connection of SQLite's own that reads nothing else (it plays
// no journal back until a statement reads the database): SQLite keeps the locks this process
// holds on the file when it closes it, where a descriptor of our own would drop them. SQLite opens
// only regular files from then on (openOnlyRegularFiles), so a named pipe swapped in is not waited on.
class DatabaseFile {
 public:
  explicit DatabaseFile(const std::filesystem::path& file);
  ~DatabaseFile();
  DatabaseFile(const DatabaseFile&) = delete;
  DatabaseFile& operator=(const DatabaseFile&) = delete;

  explicit operator bool() const { return file_ != nullptr; }
  std::uint64_t size() const { return size_; }
  // Up to `count` bytes from `offset`; fewer at the end of the file.
  std::string read(std::uint64_t offset, std::size_t count) const;
  // True when another connection holds the reserved lock on the file: it is writing the database
  // in rollback-journal mode, and the journal beside it is its own, not yet hot (SQLite asks the same).
  bool reservedByAnother() const;

 private:
  sqlite3* db_ = nullptr;
  sqlite3_file* file_ = nullptr;
  std::uint64_t size_ = 0;
};

// The first `count` bytes of a connection's main database file as they lie on disk now, read
// through the connection's own file (so no lock of this process is dropped); empty when it cannot
// be read, and zeros past the end of a shorter file.
std::string fileHeader(sqlite3* db, std::size_t count = 100);

// The header's file format versions say write-ahead log (2) rather than rollback journal (1).
bool headerSaysLog(const std::string& header);

// The bytes begin with the magic number of SQLite's rollback journal: SQLite plays back only a
// journal that does (one whose first byte is 0 is none; one with other bytes it removes unplayed).
bool startsWithJournalMagic(const std::string& bytes);
inline constexpr std::size_t kJournalMagicSize = 8;

// A big-endian number of `width` bytes at `at`, as SQLite writes them in its files.
std::uint32_t bigEndian(const std::string& bytes, std::size_t at, int width = 4);

}  // namespace platform::db::detail

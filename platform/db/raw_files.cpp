// Reading a database file and its journal or log byte by byte, for the checks made before SQLite
// opens them.
#include "platform/db/raw_files.h"

#include "platform/db/db.h"

#include "platform/db/statement.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::db::detail {

CompanionFile::CompanionFile(const std::filesystem::path& file) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
  struct stat status {};
  if (fd_ >= 0 && (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode))) {
    ::close(fd_);
    fd_ = -1;
  }
  size_ = fd_ >= 0 ? std::uint64_t(status.st_size) : 0;
}

CompanionFile::~CompanionFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string CompanionFile::read(std::uint64_t offset, std::size_t count) const {
  std::string bytes(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd_, bytes.data() + got, count - got, off_t(offset + got));
    if (n <= 0) break;
    got += std::size_t(n);
  }
  bytes.resize(got);
  return bytes;
}

DatabaseFile::DatabaseFile(const std::filesystem::path& file) {
  // A named pipe swapped in for the file is refused by SQLite's open, not waited on.
  openOnlyRegularFiles();
  if (sqlite3_open_v2(QFile::encodeName(displayPath(std::filesystem::absolute(file))).constData(), &db_,
                      SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK)
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file_);
  sqlite3_int64 size = 0;
  if (file_ && file_->pMethods && file_->pMethods->xFileSize(file_, &size) == SQLITE_OK) size_ = std::uint64_t(size);
  else file_ = nullptr;
}

DatabaseFile::~DatabaseFile() { sqlite3_close_v2(db_); }

std::string DatabaseFile::read(std::uint64_t offset, std::size_t count) const {
  if (offset >= size_) return {};
  count = std::size_t(std::min<std::uint64_t>(count, size_ - offset));
  std::string bytes(count, '\0');
  if (file_->pMethods->xRead(file_, bytes.data(), int(count), sqlite3_int64(offset)) != SQLITE_OK) return {};
  return bytes;
}

bool DatabaseFile::reservedByAnother() const {
  int reserved = 0;
  return file_->pMethods->xCheckReservedLock(file_, &reserved) == SQLITE_OK && reserved;
}

std::string fileHeader(sqlite3* db, std::size_t count) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
    return {};
  std::string bytes(count, '\0');
  const int rc = file->pMethods->xRead(file, bytes.data(), int(count), 0);
  return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ ? bytes : std::string();
}

bool headerSaysLog(const std::string& header) { return header.size() >= 20 && (header[18] == 2 || header[19] == 2); }

bool startsWithJournalMagic(const std::string& bytes) {
  static constexpr char kMagic[] = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
  return bytes.size() >= kJournalMagicSize && std::memcmp(bytes.data(), kMagic, kJournalMagicSize) == 0;
}

std::uint32_t bigEndian(const std::string& bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) value = value << 8 | std::uint8_t(bytes[at + i]);
  return value;
}

}  // namespace platform::db::detail

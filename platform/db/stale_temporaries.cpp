// Clearing away the temporary files of whole-file writes that never finished.
#include "platform/db/stale_temporaries.h"

#include <QFile>
#include <QRegularExpression>
#include <chrono>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace platform::db::detail {

namespace {

// A write in progress keeps its file locked and written to; one left alone this long is over.
constexpr auto kStaleAfter = std::chrono::minutes(1);

// True when another process holds a lock on any part of the file (SQLite locks the files it
// has open). The file is opened for the test only: this process holds none of these files open,
// so closing the descriptor drops no lock of its own.
bool lockedByAnotherProcess(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return true;  // cannot tell: kept
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // the whole file and beyond its end, where SQLite's lock bytes lie
  const bool locked = ::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
  ::close(fd);
  return locked;
}

}  // namespace

QString temporaryName(const std::filesystem::path& target, const QString& kind, const QString& random) {
  return QStringLiteral(".%1.%2-%3").arg(QFile::decodeName(target.filename().native().c_str()), kind, random);
}

void removeStaleTemporaries(const std::filesystem::path& folder, const QString& kind) {
  const QRegularExpression pattern(QStringLiteral("^\\..+\\.%1-[A-Za-z0-9]{6,8}(-journal|-wal|-shm)?$").arg(QRegularExpression::escape(kind)));
  std::error_code ec;
  const auto now = std::filesystem::file_time_type::clock::now();
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& file = it->path();
    std::error_code fileEc;
    if (!pattern.match(QFile::decodeName(file.filename().native().c_str())).hasMatch()) continue;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, fileEc))) continue;
    const auto written = std::filesystem::last_write_time(file, fileEc);
    if (fileEc || now - written < kStaleAfter || lockedByAnotherProcess(file)) continue;
    std::filesystem::remove(file, fileEc);
  }
}

}  // namespace platform::db::detail

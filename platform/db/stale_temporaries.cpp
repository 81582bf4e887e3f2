// Clearing away the temporary files of whole-file writes that never finished.
#include "platform/db/stale_temporaries.h"

#include <QFile>
#include <QRegularExpression>
#include <chrono>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace platform::db::detail {

namespace {

namespace fs = std::filesystem;

// True when another process holds a lock on any part of the file (SQLite locks the database
// files it has open). The file is opened for the test only: this process holds no temporary of
// the target open while it sweeps them (it sweeps before it makes its own), so closing the
// descriptor drops no lock of its own.
bool lockedByAnotherProcess(const fs::path& file) {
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

// A plain file (no link) that nobody has written for a while and no other process locks.
bool isStale(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return false;
  const auto written = fs::last_write_time(file, ec);
  return !ec && !writtenAMomentAgo(written) && !lockedByAnotherProcess(file);
}

// Whether anything at all is there under that name; an answer that cannot be had counts as yes.
bool isPresent(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(file, ec);
  return status.type() != fs::file_type::not_found;
}

}  // namespace

bool writtenAMomentAgo(fs::file_time_type written) {
  const auto age = fs::file_time_type::clock::now() - written;
  return age < kStaleAfter && age > -kStaleAfter;
}

QString temporaryName(const fs::path& target, const TemporaryKind& kind, const QString& random) {
  return QStringLiteral(".%1.%2-%3").arg(QFile::decodeName(target.filename().native().c_str()), kind.word, random);
}

void removeStaleTemporaries(const fs::path& target, const TemporaryKind& kind) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // Names are compared as the bytes the writers create them with, so that no other name that
  // reads alike once decoded can pass for one of them.
  const std::string prefix = QFile::encodeName(temporaryName(target, kind, QString())).toStdString();
  const QRegularExpression rest(QRegularExpression::anchoredPattern(QStringLiteral("(?:%1)(-journal|-wal|-shm)?").arg(kind.randomPart)));
  std::vector<fs::path> temporaries, companions;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().native();
    if (!name.starts_with(prefix)) continue;
    const QRegularExpressionMatch match = rest.match(QString::fromLatin1(name.substr(prefix.size())));
    if (match.hasMatch()) (match.hasCaptured(1) ? companions : temporaries).push_back(it->path());
  }
  for (const fs::path& file : temporaries)
    if (isStale(file)) fs::remove(file, ec);
  // SQLite locks a database file, not its journal: a journal is as much in use as its file.
  for (const fs::path& file : companions) {
    const std::string name = file.filename().native();
    const fs::path temporary = folder / name.substr(0, name.rfind('-'));
    if (!isPresent(temporary) && isStale(file)) fs::remove(file, ec);
  }
}

}  // namespace platform::db::detail

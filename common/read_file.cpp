// Reading files that may have been replaced by something no reader should wait on.
#include "common/read_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

// Sets *failure and returns -1, the descriptor of no file.
int readFailed(ReadFailure* failure, const std::filesystem::path& path, FileKind kind, int error) {
  if (failure) *failure = ReadFailure{QFile::decodeName(path.c_str()), kind, error};
  return -1;
}

// A failed open or stat: a path that names nothing is a missing file, and links that lead back
// to themselves a loop, whatever the call says.
int failWithError(ReadFailure* failure, const std::filesystem::path& path, int error) {
  if (error == ENOENT || error == ENOTDIR) return readFailed(failure, path, FileKind::Missing, 0);
  if (error == ELOOP) return readFailed(failure, path, FileKind::LinkLoop, 0);
  return readFailed(failure, path, FileKind::Regular, error);
}

QString systemWords(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

QString ReadFailure::reason() const {
  if (kind != FileKind::Regular) return QLatin1String(notRegularFileReason(kind));
  switch (error) {
    case EACCES:
    case EPERM:
      return QStringLiteral("this user may not read it");
    default:
      return systemWords(error);
  }
}

QString ReadFailure::reasonRu() const {
  if (kind == FileKind::Missing) return QStringLiteral("файл не найден");
  if (kind != FileKind::Regular) return notRegularFileReasonRu(kind);
  switch (error) {
    case EACCES:
    case EPERM:
      return QStringLiteral("у пользователя нет права читать файл");
    case EIO:
      return QStringLiteral("диск не смог прочитать файл");
    case ENOMEM:
      return QStringLiteral("недостаточно памяти");
    case ENAMETOOLONG:
      return QStringLiteral("слишком длинное имя файла");
    default:
      return QStringLiteral("системная ошибка %1 (%2)").arg(error).arg(systemWords(error));
  }
}

QString ReadFailure::message() const { return QStringLiteral("cannot read %1: %2").arg(path, reason()); }

QString ReadFailure::messageRu() const { return QStringLiteral("Не удалось прочитать файл %1: %2").arg(path, reasonRu()); }

FileReadError::FileReadError(ReadFailure failure) : std::runtime_error(failure.message().toStdString()), failure_(std::move(failure)) {}

int openRegularFile(const std::filesystem::path& path, ReadFailure* failure) {
  // A look by name first, so that a device is not even opened (opening one may do something);
  // the descriptor is judged again below, as the name may name something else by then.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return failWithError(failure, path, errno);
  if (!S_ISREG(status.st_mode)) return readFailed(failure, path, fileKindOfMode(status.st_mode), 0);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return failWithError(failure, path, errno);
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    const FileKind kind = S_ISREG(status.st_mode) ? FileKind::Regular : fileKindOfMode(status.st_mode);
    ::close(fd);
    return readFailed(failure, path, kind, kind == FileKind::Regular ? error : 0);
  }
  return fd;
}

bool openRegularFile(QFile& file, const QString& path, ReadFailure* failure) {
  const int fd = openRegularFile(std::filesystem::path(QFile::encodeName(path).toStdString()), failure);
  if (fd < 0) return false;
  if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return true;
  ::close(fd);
  if (failure) *failure = ReadFailure{path, FileKind::Regular, EIO};
  return false;
}

std::optional<QByteArray> readRegularFile(const std::filesystem::path& path, ReadFailure* failure) {
  const int fd = openRegularFile(path, failure);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  QByteArray bytes;
  // Files of /proc say they are empty and are read all the same.
  if (::fstat(fd, &status) == 0 && status.st_size > 0) bytes.reserve(status.st_size);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      const int error = errno;
      ::close(fd);
      readFailed(failure, path, FileKind::Regular, error);
      return std::nullopt;
    }
  }
  ::close(fd);
  return bytes;
}

std::optional<QByteArray> readRegularFile(const QString& path, ReadFailure* failure) {
  return readRegularFile(std::filesystem::path(QFile::encodeName(path).toStdString()), failure);
}

QByteArray readRegularFileOrThrow(const std::filesystem::path& path) {
  ReadFailure failure;
  std::optional<QByteArray> bytes = readRegularFile(path, &failure);
  if (!bytes) throw FileReadError(std::move(failure));
  return *std::move(bytes);
}

}  // namespace common

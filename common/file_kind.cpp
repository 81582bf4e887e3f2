// Telling regular files from the other things a path may name.
#include "common/file_kind.h"

#include <QFile>

#include <sys/stat.h>
#include <system_error>

namespace common {

namespace {

FileKind kindOfStatus(const std::filesystem::file_status& status, const std::error_code& ec) {
  namespace fs = std::filesystem;
  if (ec == std::errc::too_many_symbolic_link_levels) return FileKind::LinkLoop;
  switch (status.type()) {
    case fs::file_type::regular:
      return FileKind::Regular;
    case fs::file_type::directory:
      return FileKind::Folder;
    case fs::file_type::fifo:
      return FileKind::NamedPipe;
    case fs::file_type::block:
    case fs::file_type::character:
      return FileKind::Device;
    case fs::file_type::socket:
      return FileKind::Socket;
    case fs::file_type::symlink:
      return FileKind::SymbolicLink;
    case fs::file_type::none:
    case fs::file_type::not_found:
      return FileKind::Missing;
    default:
      return FileKind::Other;
  }
}

}  // namespace

FileKind fileKind(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  return kindOfStatus(status, ec);
}

FileKind fileKindOfLink(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
  return kindOfStatus(status, ec);
}

FileKind fileKindOfMode(unsigned mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Folder;
  if (S_ISFIFO(mode)) return FileKind::NamedPipe;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  if (S_ISLNK(mode)) return FileKind::SymbolicLink;
  return FileKind::Other;
}

const char* notRegularFileReason(FileKind kind) {
  switch (kind) {
    case FileKind::Regular:
      return nullptr;
    case FileKind::Missing:
      return "file not found";
    case FileKind::Folder:
      return "it is a folder";
    case FileKind::NamedPipe:
      return "it is a named pipe, not a regular file";
    case FileKind::Device:
      return "it is a device, not a regular file";
    case FileKind::Socket:
      return "it is a socket, not a regular file";
    case FileKind::LinkLoop:
      return "it is a loop of symbolic links";
    case FileKind::SymbolicLink:
      return "it is a symbolic link, not a regular file";
    case FileKind::HardLink:
      return "it is a hard link, one name of a file that has others too";
    case FileKind::Other:
      break;
  }
  return "it is not a regular file";
}

QString notRegularFileReasonRu(FileKind kind) {
  switch (kind) {
    case FileKind::Regular:
    case FileKind::Missing:
      return {};
    case FileKind::Folder:
      return QStringLiteral("это папка");
    case FileKind::NamedPipe:
      return QStringLiteral("это именованный канал, а не обычный файл");
    case FileKind::Device:
      return QStringLiteral("это устройство, а не обычный файл");
    case FileKind::Socket:
      return QStringLiteral("это сокет, а не обычный файл");
    case FileKind::LinkLoop:
      return QStringLiteral("это петля символических ссылок");
    case FileKind::SymbolicLink:
      return QStringLiteral("это символическая ссылка, а не обычный файл");
    case FileKind::HardLink:
      return QStringLiteral("это жёсткая ссылка, одно из нескольких имён файла");
    case FileKind::Other:
      break;
  }
  return QStringLiteral("это не обычный файл");
}

FileKind fileKind(const QString& path) { return fileKind(std::filesystem::path(QFile::encodeName(path).toStdString())); }

}  // namespace common

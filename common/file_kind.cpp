// Telling regular files from the other things a path may name.
#include "common/file_kind.h"

#include <QFile>

#include <system_error>

namespace common {

FileKind fileKind(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  switch (fs::status(path, ec).type()) {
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
    case fs::file_type::none:
    case fs::file_type::not_found:
      return FileKind::Missing;
    default:
      return FileKind::Other;
  }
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
    case FileKind::Other:
      break;
  }
  return QStringLiteral("это не обычный файл");
}

FileKind fileKind(const QString& path) { return fileKind(std::filesystem::path(QFile::encodeName(path).toStdString())); }

}  // namespace common

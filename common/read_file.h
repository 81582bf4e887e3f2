// Opening the files the programs read by themselves without ever waiting: a named pipe, a device or
// a socket, even one put in a file's place after any look at its name, is refused at once.
#pragma once

#include "common/file_kind.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <optional>
#include <stdexcept>

class QFile;

namespace common {

// Why a file could not be read.
struct ReadFailure {
  QString path;
  FileKind kind = FileKind::Regular;  // what the path names when it is no regular file
  int error = 0;                      // otherwise the system's error (errno) of the open or the read

  // "it is a named pipe, not a regular file", "file not found", "permission denied", ...
  QString reason() const;
  // "это именованный канал, а не обычный файл", "файл не найден", "нет права читать файл", ...
  QString reasonRu() const;
  // "cannot read <path>: <reason>"
  QString message() const;
  // "Не удалось прочитать файл <path>: <reasonRu>"
  QString messageRu() const;
};

// A ReadFailure thrown: what() is its English message.
class FileReadError : public std::runtime_error {
 public:
  explicit FileReadError(ReadFailure failure);
  const ReadFailure& failure() const { return failure_; }

 private:
  ReadFailure failure_;
};

// A descriptor open for reading (blocking reads, closed on exec) on the regular file the path
// names, links followed; -1 with *failure set when it names anything else or cannot be opened.
// The open cannot wait (O_NONBLOCK) and what was opened is judged by its descriptor.
int openRegularFile(const std::filesystem::path& path, ReadFailure* failure = nullptr);

// `file` (not open) opened read-only on the regular file at `path`, owning the descriptor.
bool openRegularFile(QFile& file, const QString& path, ReadFailure* failure = nullptr);

// The whole content of the regular file at `path`; nullopt with *failure set when it cannot be read.
std::optional<QByteArray> readRegularFile(const std::filesystem::path& path, ReadFailure* failure = nullptr);
std::optional<QByteArray> readRegularFile(const QString& path, ReadFailure* failure = nullptr);

// The same, throwing FileReadError.
QByteArray readRegularFileOrThrow(const std::filesystem::path& path);

}  // namespace common

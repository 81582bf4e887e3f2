// What is looked at before SQLite opens a database file: the file itself, and what lies beside
// it under the names SQLite gives its journal, write-ahead log and shared memory.
#include "platform/db/file_checks.h"

#include "common/file_kind.h"
#include "platform/db/db.h"
#include "platform/db/statement.h"

#include <system_error>

namespace platform::db {

namespace detail {

std::optional<Refusal> specialFileBeside(const std::filesystem::path& file) {
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const std::filesystem::path beside = std::filesystem::path(file).concat(suffix);
    const common::FileKind kind = common::fileKind(beside);
    if (kind == common::FileKind::Regular || kind == common::FileKind::Missing) continue;
    const QString name = QString::fromStdString(beside.filename().string());
    return Refusal{kSpecialFileBeside, failureBeside(name, kind), failureBeside(name, kind, Language::Russian)};
  }
  return std::nullopt;
}

std::optional<Refusal> notAnExistingDatabase(const std::filesystem::path& file) {
  const common::FileKind kind = common::fileKind(file);
  if (const char* reason = common::notRegularFileReason(kind)) {
    const QString russian = kind == common::FileKind::Missing ? notFoundCause(Language::Russian) : common::notRegularFileReasonRu(kind);
    return Refusal{0, QLatin1String(reason), russian};
  }
  std::error_code ec;
  if (std::filesystem::file_size(file, ec) == 0 && !ec)
    return Refusal{kEmptyFile, failureCause(kEmptyFile), failureCause(kEmptyFile, Language::Russian)};
  return std::nullopt;
}

}  // namespace detail

QString existingDatabaseRefusal(const std::filesystem::path& file) {
  std::optional<detail::Refusal> refusal = detail::notAnExistingDatabase(file);
  if (!refusal) refusal = detail::specialFileBeside(file);
  return refusal ? refusal->words : QString();
}

}  // namespace platform::db

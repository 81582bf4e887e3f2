// The first bytes of a file, read through SQLite's own file layer so that no lock is lost.
#include "platform/db/db.h"
#include "platform/db/raw_files.h"

namespace platform::db {

QByteArray readFileStart(const std::filesystem::path& file, qsizetype count) {
  // What is no regular file is refused by SQLite's open itself, so a pipe is never waited for.
  openOnlyRegularFiles();
  const detail::DatabaseFile opened(file);
  if (!opened || count <= 0) return {};
  const std::string bytes = opened.read(0, std::size_t(count));
  return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

}  // namespace platform::db

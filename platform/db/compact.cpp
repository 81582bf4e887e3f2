// Compacting a database file in place, through its rollback journal like any other write.
//
// VACUUM rebuilds the file and writes it back under the journal: a compaction cut short is undone
// by the journal, as any interrupted write is, and every connection to the file, another
// program's included, reads the compacted file afterwards. Writing a compacted copy and renaming
// it over the file, as this did once, needs to know that no other program has the file open, for
// such a program would go on with the old file; in rollback-journal mode a program that has the
// file open and reads nothing holds no lock by which it could be known.
#include "platform/db/file_checks.h"
#include "platform/db/journal_mode.h"
#include "platform/db/stale_temporaries.h"
#include "platform/db/statement.h"

#include <functional>
#include <system_error>

namespace platform::db {

using detail::displayPath;

namespace {

// The compacted copies that earlier versions wrote beside the file and renamed over it: what a
// killed compaction left behind is removed.
const detail::TemporaryKind kCompactedCopy{QStringLiteral("compact"), QStringLiteral("[A-Za-z0-9]{6}")};

// VACUUM journals the pages it rewrites and rebuilds the file: a folder without room for both
// would fail it half way, after a long wait, with the disk full for every other program meanwhile.
void requireRoomToCompact(const std::filesystem::path& file, std::uintmax_t fileSize) {
  const std::filesystem::path folder = std::filesystem::absolute(file).parent_path();
  std::error_code ec;
  const std::filesystem::space_info space = std::filesystem::space(folder, ec);
  const std::uintmax_t needed = 2 * fileSize;
  if (ec || space.available >= needed) return;  // where the room cannot be told, SQLite's own failure tells
  throw DbError(QStringLiteral("its folder %1 has %2 free, and compacting it needs %3 for its journal and the rebuilt file; "
                               "it is left as it was")
                    .arg(displayPath(folder), detail::roomSize(space.available, false, Language::English),
                         detail::roomSize(needed, true, Language::English)));
}

void compact(const std::filesystem::path& file, const std::function<void(Connection&)>& acceptFile) {
  const QString what = QStringLiteral("cannot compact database %1").arg(displayPath(file));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) throw DbError(what + QStringLiteral(": file not found"));
  detail::removeStaleTemporaries(file, kCompactedCopy);
  try {
    Connection source = Connection::openFile(file);
    if (acceptFile) acceptFile(source);
    requireRoomToCompact(file, std::filesystem::file_size(file, ec));
    detail::keepOutOfLogUntilClosed(detail::handleOf(source));
    // A file put in the place of this one since it was accepted is not written: the statement
    // refuses to write once the file it opened is gone from its path.
    source.execute(QStringLiteral("VACUUM"));
  } catch (const DbError& e) {
    throw DbError(what + QStringLiteral(": ") + e.reason(), e.sqliteCode());
  }
}

}  // namespace

void compactDatabase(const std::filesystem::path& file) { compact(file, {}); }

void compactOwnDatabase(const std::filesystem::path& file, const QString& ownTable, const FileIdentity& opened) {
  compact(file, [&](Connection& source) {
    source.requireOwnTable(ownTable);
    if (fileIdentity(file) != opened)
      throw DbError(QStringLiteral("another file was put in the place of the one opened at the start, and it is left as it was"));
  });
}

}  // namespace platform::db

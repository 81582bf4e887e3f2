// Compacting a database file in place, through its rollback journal like any other write.
//
// VACUUM rebuilds the file and writes it back under the journal: a compaction cut short is undone
// by the journal, as any interrupted write is, and every connection to the file, another
// program's included, reads the compacted file afterwards. Writing a compacted copy and renaming
// it over the file, as this did once, needs to know that no other program has the file open, for
// such a program would go on with the old file; in rollback-journal mode a program that has the
// file open and reads nothing holds no lock by which it could be known.
#include "platform/db/stale_temporaries.h"
#include "platform/db/statement.h"

#include <system_error>

namespace platform::db {

using detail::displayPath;

namespace {

// The compacted copies that earlier versions wrote beside the file and renamed over it: what a
// killed compaction left behind is removed.
const detail::TemporaryKind kCompactedCopy{QStringLiteral("compact"), QStringLiteral("[A-Za-z0-9]{6}")};

}  // namespace

void compactDatabase(const std::filesystem::path& file) {
  const QString what = QStringLiteral("cannot compact database %1").arg(displayPath(file));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) throw DbError(what + QStringLiteral(": file not found"));
  detail::removeStaleTemporaries(file, kCompactedCopy);
  try {
    Connection source = Connection::openFile(file);
    source.execute(QStringLiteral("VACUUM"));
  } catch (const DbError& e) {
    throw DbError(what + QStringLiteral(": ") + e.reason(), e.sqliteCode());
  }
}

}  // namespace platform::db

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

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <system_error>
#include <vector>

namespace platform::db {

using detail::displayPath;

namespace {

namespace fs = std::filesystem;

// The compacted copies that earlier versions wrote beside the file and renamed over it: what a
// killed compaction left behind is removed.
const detail::TemporaryKind kCompactedCopy{QStringLiteral("compact"), QStringLiteral("[A-Za-z0-9]{6}")};

// The folder SQLite makes its temporary files in, VACUUM's rebuilt copy among them: the first of
// these that is a folder it may write into, as SQLite's own file layer chooses it; empty when none is.
fs::path sqliteTemporaryFolder() {
  const char* candidates[] = {
      sqlite3_temp_directory, std::getenv("SQLITE_TMPDIR"), std::getenv("TMPDIR"), "/var/tmp", "/usr/tmp", "/tmp", "."};
  for (const char* folder : candidates) {
    struct stat status {};
    if (folder && ::stat(folder, &status) == 0 && S_ISDIR(status.st_mode) && ::access(folder, W_OK | X_OK) == 0)
      return folder;
  }
  return {};
}

// The room a compaction takes on one disk: the file's folder, the temporary folder, or both.
struct Room {
  fs::path folder;
  std::uintmax_t needed;
  const char* forWhat;
  const char* whose;
};

// VACUUM builds the compacted copy in the temporary folder, then journals the pages it rewrites
// beside the file: about the file's size in each, twice that where both lie on one disk. A disk
// without that room would fail it half way, after a long wait, full for every other program
// meanwhile.
void requireRoomToCompact(const fs::path& file, std::uintmax_t fileSize) {
  const fs::path own = fs::absolute(file).parent_path();
  const fs::path temporary = sqliteTemporaryFolder();
  struct stat ownStatus {};
  struct stat temporaryStatus {};
  const bool apart = !temporary.empty() && ::stat(own.c_str(), &ownStatus) == 0 &&
                     ::stat(temporary.c_str(), &temporaryStatus) == 0 && ownStatus.st_dev != temporaryStatus.st_dev;
  std::vector<Room> rooms;
  if (apart)
    rooms = {{own, fileSize, "its journal", "its folder"},
             {temporary, fileSize, "the rebuilt copy", "the temporary folder"}};
  else
    rooms = {{own, 2 * fileSize, "its journal and the rebuilt copy", "its folder"}};
  for (const Room& room : rooms) {
    std::error_code ec;
    const fs::space_info space = fs::space(room.folder, ec);
    if (ec || space.available >= room.needed) continue;  // where the room cannot be told, SQLite's own failure tells
    throw DbError(QStringLiteral("%1 %2 has %3 free, and compacting it needs %4 there for %5; it is left as it was")
                      .arg(QLatin1String(room.whose), displayPath(room.folder),
                           detail::roomSize(space.available, false, Language::English),
                           detail::roomSize(room.needed, true, Language::English), QLatin1String(room.forWhat)));
  }
}

// The file at the path is still the one a program opened as its own.
void requireOpenedFile(const fs::path& file, const FileIdentity* opened) {
  if (opened && fileIdentity(file) != *opened)
    throw DbError(
        QStringLiteral("another file was put in the place of the one opened at the start, and it is left as it was"));
}

// opened, ownTable: the file a program opened as its own, and the table it holds; none for any file.
void compact(const fs::path& file, const FileIdentity* opened, const QString& ownTable) {
  const QString what = QStringLiteral("cannot compact database %1").arg(displayPath(file));
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) throw DbError(what + QStringLiteral(": file not found"));
  detail::removeStaleTemporaries(file, kCompactedCopy);
  try {
    // Another file in the place of the program's own is not even opened (a close would fold the
    // log of one in the log's mode into it), and at most read: nothing switches its journal.
    requireOpenedFile(file, opened);
    Connection source = Connection::openFile(file);
    requireOpenedFile(file, opened);
    if (!ownTable.isEmpty() && source.findTable(ownTable).isEmpty())
      throw detail::notProgramsDatabase(displayPath(file), ownTable);
    requireRoomToCompact(file, fs::file_size(file, ec));
    detail::keepOutOfLogUntilClosed(detail::handleOf(source));
    // A file put in the place of this one since is not written: the statement refuses to write once
    // the file it opened is gone from its path.
    requireOpenedFile(file, opened);
    source.execute(QStringLiteral("VACUUM"));
  } catch (const DbError& e) {
    throw DbError(what + QStringLiteral(": ") + e.reason(), e.sqliteCode());
  }
}

}  // namespace

void compactDatabase(const std::filesystem::path& file) { compact(file, nullptr, {}); }

void compactOwnDatabase(const std::filesystem::path& file, const QString& ownTable, const FileIdentity& opened) {
  compact(file, &opened, ownTable);
}

}  // namespace platform::db

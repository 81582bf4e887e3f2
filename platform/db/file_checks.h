// Internal: the checks a database file passes before SQLite opens it.
#pragma once

#include "common/file_kind.h"
#include "platform/db/db.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <string>

namespace platform::db::detail {

// Why a file is not opened: the words after "cannot open database <file>: " (in English and in
// Russian) and the result code a DbError for them carries (0 when it has none).
struct Refusal {
  int code = 0;
  QString words;
  QString russian;
};

// "<name> beside it is a named pipe, not a regular file" (a folder, a device, ...): a file of
// that kind, named name, lies beside a database in the place of one of its companions.
QString failureBeside(const QString& name, common::FileKind kind, Language language = Language::English);

// A file in the place of the database's journal, write-ahead log or shared memory that is no
// regular file, or a symbolic link, whatever it leads to (absent ones are fine):
// kSpecialFileBeside, "x.mdb-journal beside it is a named pipe, not a regular file". SQLite
// would open it to see whether it holds an unfinished write, or write the database's own into it.
std::optional<Refusal> specialFileBeside(const std::filesystem::path& file);

// A rollback journal that SQLite would play into a database whose header says it keeps a
// write-ahead log, and that is not what SQLite itself leaves there when a switch to that log is
// cut short: kForeignJournal, "x.mdb-journal beside it is no journal of this database ...".
// Such a journal is another file's, and playing it back would overwrite this one.
std::optional<Refusal> foreignJournal(const std::filesystem::path& file);

// A write-ahead log or rollback journal beside the file that SQLite would play into it when it
// opens it (no program holds it), tried first: played into a private copy of the file in a
// temporary folder. kDamagingLog / kDamagingJournal, "x.mdb-wal beside it is not this database's
// write-ahead log ...", when the copy comes out damaged (PRAGMA integrity_check) or without a
// table the file had: the log of another file, or one left by a killed program beside an older
// copy restored over its file. A log or journal that passes is left for SQLite to play.
std::optional<Refusal> damagingPlayback(const std::filesystem::path& file);

// Whatever lies beside the file that it must not be opened with: specialFileBeside,
// foreignJournal, damagingPlayback.
std::optional<Refusal> refusalBeside(const std::filesystem::path& file);

// A file SQLite was refused to open in this process (regular_files_only.cpp): its path as SQLite
// named it, and what it was.
struct RefusedOpen {
  std::string path;
  common::FileKind kind;
};
// Forgets the refusals met so far by this thread, before an open whose failure is to be explained.
void forgetRefusedOpens();
// The last refusal this thread met since forgetRefusedOpens().
std::optional<RefusedOpen> lastRefusedOpen();
// Why SQLite could not open the database file: the file or a companion was refused for what it
// was when opened (lastRefusedOpen), the file was missing when SQLite opened it (systemError
// ENOENT, from sqlite3_system_errno) or is a loop of links (ELOOP), or, looked at again, the file
// is no longer a regular file or a companion no longer what it may be; nullopt when none of these
// holds (the failure is SQLite's).
std::optional<Refusal> refusalAfterFailure(const std::filesystem::path& file, bool fileMustExist, int systemError = 0);

// The file itself: no regular file ("file not found", "it is a named pipe, not a regular file",
// ...), or empty (kEmptyFile, "it is empty"), which SQLite would open as a new database.
std::optional<Refusal> notAnExistingDatabase(const std::filesystem::path& file);

}  // namespace platform::db::detail

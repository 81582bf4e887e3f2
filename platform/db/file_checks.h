// Internal: the checks a database file passes before SQLite opens it.
#pragma once

#include "common/file_kind.h"
#include "platform/db/db.h"

#include <QString>

#include <cstdint>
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
// regular file, or a symbolic or hard link, whatever it leads to (absent ones are fine):
// kSpecialFileBeside, "x.mdb-journal beside it is a named pipe, not a regular file". SQLite
// would open it to see whether it holds an unfinished write, or write the database's own into it.
std::optional<Refusal> specialFileBeside(const std::filesystem::path& file);

// A rollback journal that SQLite would play into the file when it opens it (no program is writing
// with it), held against the file: the page 1 it journalled tells the change counter its
// transaction began on, and the file holds that counter (and then that very page 1) or the next
// (and then the same schema). Any other is another file's: kDamagingJournal, "x.mdb-journal beside
// it is not this database's journal ...", or kForeignJournal beside a file whose header says it
// keeps a write-ahead log. One without page 1 (another program's large transaction writes pages
// into the file before it journals page 1) cannot show its file: kCutShortJournal, unless it puts
// back only what the file holds. One that changed the schema leaves another page 1 in the file
// and is tried first (tryPlayback).
std::optional<Refusal> foreignJournal(const std::filesystem::path& file);

// A write-ahead log beside the file that SQLite would play into it when it opens it (no program
// uses it): played only when it proves by its page 1 that it continues the file
// (logContinuesFile) and then plays whole into a copy (tryPlayback); else kDamagingLog, "x.mdb-wal
// beside it is not this database's write-ahead log ...": the log of another file, or one left by a
// program of an earlier version beside an older copy restored over its file. A log whose committed
// changes hold no page 1 proves nothing either way: kUnprovenLog, which says how to keep them. A
// log whose use cannot be looked at (no pipe or child process to be had) is refused by name,
// "could not tell whether another program uses x.mdb-wal ...": it may be either.
std::optional<Refusal> damagingLog(const std::filesystem::path& file);

class DatabaseFile;
class CompanionFile;
// Plays the journal or log `companion` (named `companionPath`, of the kind `suffix` names) into a
// private copy of `database` in the temporary folder, or in the database's own folder when that one
// lacks room: a refusal coded `code` when the copy comes out damaged (PRAGMA integrity_check) or,
// where `tablesMustStay`, without a table the file had (names ignoring ASCII case, as SQLite reads
// them: a journal that restores the schema its transaction began on may drop a table), or one that names
// the folders and the room they lack, or the system's words, when no copy can be made; nullopt when
// SQLite may play it into the file itself. The program's lock-wait hooks are told meanwhile.
std::optional<Refusal> tryPlayback(const DatabaseFile& database, const CompanionFile& companion,
                                   const std::filesystem::path& companionPath, const char* suffix, int code,
                                   bool tablesMustStay = true);

// A size as people read room on a disk: "64 KB" below a megabyte, else "16 MB" ("64 КБ", "16 МБ"),
// rounded down for room that is free and up (roundUp) for room that is needed, so that the two
// never read as equal when the room is short.
QString roomSize(std::uint64_t bytes, bool roundUp, Language language);

// Removes, once in a process for each folder, the trial copies whose makers were killed during a
// trial: in the temporary folder, and hidden in the folder of the database file about to be opened
// (tryPlayback removes those of the folder it copies into before each trial).
void sweepTrialsLeftBehind(const std::filesystem::path& databaseFile);

// The refusal coded `code` (kForeignJournal, kDamagingLog, ...) of the companion at that path.
Refusal companionRefusal(const std::filesystem::path& companionPath, int code);

// The companion `suffix` ("-journal", "-wal", "-shm") of a file, named as SQLite names it: after
// the file a link leads to.
std::filesystem::path companionOf(const std::filesystem::path& file, const char* suffix);

// Whatever lies beside the file that it must not be opened with: specialFileBeside,
// foreignJournal, damagingLog. A journal or log is refused only when it lies there still as it lay
// when it was looked at: another program may have played it and written on meanwhile.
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

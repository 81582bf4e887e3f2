// Internal: the checks a database file passes before SQLite opens it.
#pragma once

#include "common/file_kind.h"
#include "platform/db/db.h"

#include <QString>

#include <filesystem>
#include <optional>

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
// regular file (absent ones are fine): kSpecialFileBeside, "x.mdb-journal beside it is a named
// pipe, not a regular file". SQLite would open it to see whether it holds an unfinished write.
std::optional<Refusal> specialFileBeside(const std::filesystem::path& file);

// The file itself: no regular file ("file not found", "it is a named pipe, not a regular file",
// ...), or empty (kEmptyFile, "it is empty"), which SQLite would open as a new database.
std::optional<Refusal> notAnExistingDatabase(const std::filesystem::path& file);

}  // namespace platform::db::detail

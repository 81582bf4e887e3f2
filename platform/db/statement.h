// Internal: a prepared SQLite statement that finalizes itself, with QVariant binding and reading.
#pragma once

#include "platform/db/commit_look.h"
#include "platform/db/db.h"

#include <sqlite3.h>

namespace platform::db::detail {

class Statement {
 public:
  // Prepares exactly one statement; DbError naming the SQL when it does not prepare or when
  // more than one statement is given.
  Statement(sqlite3* db, const QString& sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* get() const { return stmt_; }
  int parameterCount() const { return sqlite3_bind_parameter_count(stmt_); }
  void bind(const QVariantList& params);
  void bind(int index, const QVariant& value);
  // Steps once: true for a row, false when done; DbError on failure.
  bool step();
  // Steps to the end; returns the number of rows changed.
  int run();
  // Makes the statement ready to run again; the bindings stay.
  void reset();
  int columnCount() const { return sqlite3_column_count(stmt_); }
  QVariant column(int index) const;
  const QString& sql() const { return sql_; }

 private:
  // look: what the commit hook saw of a commit the failed step made.
  [[noreturn]] void fail(int code, const CommitLook& look = {}) const;
  bool reads() const;

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  QString sql_;
};

// The value of one result cell: Null → invalid QVariant, integer → qlonglong, real → double,
// text → QString, blob → QByteArray.
QVariant columnValue(sqlite3_stmt* stmt, int index);

// A file path as messages show it.
QString displayPath(const std::filesystem::path& file);

// What this layer was doing with a database file when it failed, for the messages that name it.
enum class FileAction { Open, Create, Attach, Read, Write, Sync };

// The failure of an action on files (one, or "a.mdb or b.mdb") in every language: "cannot
// <action> database <files>: <cause>". The causes are those of the result code (failureCause;
// a file that is no SQLite database too), unless the caller gives its own in both languages;
// without one, SQLite's words. sqliteWords: what reason() gives when there is no cause.
DbError fileFailure(FileAction action, const QString& files, int code, const QString& sqliteWords,
                    const QString& englishCause = {}, const QString& russianCause = {});
// Why a file could not be opened (as fileFailure words it for a result code).
QString openFailureCause(int code, Language language);
// The cause of a missing file, in a language.
QString notFoundCause(Language language);
// The cause of SQLITE_CANTOPEN met on a file, as its state now tells it: "this user may not read
// it", "its folder is read-only" (where its journal would be made), or both in one sentence when
// neither shows.
QString cannotOpenCause(const std::filesystem::path& file, Language language);
// The cause of a result code whose words name a file or a table (kForeignJournal,
// kNotProgramsDatabase), with that name, in a language.
QString namingCause(int code, const QString& name, Language language);

// "<what>: <SQLite message>" as a DbError carrying the SQLite result code and message; for a
// code with a cause (failureCause), "<what>: <cause>".
[[noreturn]] void throwSqlite(sqlite3* db, int code, const QString& what);

// The result code that tells the cause of a failure SQLite reported with `code` on a connection:
// an I/O error for a disk that turned read-only or a file at its size limit (kReadOnlyDisk,
// kFileTooLarge, by the system's error number), a damaged file that reads whole now (kMovedFile
// when another file lies at its path, kOverwrittenFile when its own content was replaced); else
// `code`. look: what the commit hook saw, when the failure came in a commit.
int causeCode(sqlite3* db, int code, const CommitLook& look = {});

// DbError kNotProgramsDatabase for a file that lacks a table the program's own database holds, as
// an action of `action` met it: "... it is not (or no longer) this program's database: it has no
// table "<table>"", in English and Russian.
DbError notProgramsDatabase(const QString& file, const QString& table, FileAction action = FileAction::Read);

// DbError kCommittedNotDurable for a commit into `file` whose change is in the file, while making
// it durable failed: "the change to database <file> is saved, but the disk reported an error ...".
DbError committedNotDurable(const QString& file);

// DbError "cannot write to database <file>: it was moved or deleted while it was open" when the
// connection's file is no longer the one at its path (replaced, renamed or deleted): what it
// would write would go into a file nobody opens again.
void refuseWriteIfMoved(sqlite3* db);

// Registers ulower(x) on a connection.
void registerCaseFolding(sqlite3* db);

}  // namespace platform::db::detail

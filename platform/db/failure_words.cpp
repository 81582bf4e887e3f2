// What SQLite's result codes mean to a user: one table that every caller's messages share, so
// that a file another program holds, a read-only file or a damaged one is told as such in every
// program, and never by the statement that met it.
#include "platform/db/file_checks.h"
#include "platform/db/statement.h"

namespace platform::db {

static_assert(kDamagedFile == SQLITE_CORRUPT);
static_assert((kEmptyFile & 0xff) == SQLITE_CORRUPT && (kSpecialFileBeside & 0xff) == SQLITE_CANTOPEN);

QString failureCause(int sqliteCode) {
  switch (sqliteCode) {
    // A read-only connection meets a journal or write-ahead log that it would have to play back
    // or undo: the write of another program, never finished.
    case SQLITE_READONLY_ROLLBACK: case SQLITE_READONLY_RECOVERY: case SQLITE_READONLY_CANTINIT:
      return QStringLiteral("an unfinished write lies beside it, left by the program that wrote it");
    case SQLITE_READONLY_DIRECTORY:
      return QStringLiteral("its folder is read-only");
    case SQLITE_READONLY_DBMOVED:
      return QStringLiteral("it was moved or deleted while it was open");
    case kEmptyFile:
      return QStringLiteral("it is empty");
    // A DbError with this code names the file beside it (failureBeside); these words are for
    // whoever has only the code.
    case kSpecialFileBeside:
      return QStringLiteral("a file beside it in the place of its journal is no regular file");
    default:
      break;
  }
  switch (sqliteCode & 0xff) {
    case SQLITE_BUSY: case SQLITE_LOCKED:
      return QStringLiteral("it is in use by another program");
    case SQLITE_READONLY:
      return QStringLiteral("it is read-only");
    case SQLITE_CANTOPEN:
      return QStringLiteral("this user may not read it, or its folder is read-only");
    case SQLITE_CORRUPT:
      return QStringLiteral("it is damaged");
    case SQLITE_FULL:
      return QStringLiteral("the disk is full");
    case SQLITE_IOERR:
      return sqliteCode == SQLITE_IOERR_NOMEM ? QStringLiteral("there is not enough memory")
                                              : QStringLiteral("the disk failed to read or write it");
    case SQLITE_NOMEM:
      return QStringLiteral("there is not enough memory");
    case SQLITE_PERM:
      return QStringLiteral("the system does not allow access to it");
    default:
      return {};
  }
}

QString detail::failureBeside(const QString& name, common::FileKind kind) {
  // The reason of a kind that is no regular file reads "it is ...": the file beside is its subject.
  const QString reason = QLatin1String(common::notRegularFileReason(kind));
  if (reason.startsWith(QLatin1String("it is "))) return name + QStringLiteral(" beside it") + reason.mid(2);
  return QStringLiteral("%1 beside it: %2").arg(name, reason);
}

DbError::DbError(const QString& message, int sqliteCode, const QString& sqliteWords)
    : std::runtime_error(message.toStdString()), code_(sqliteCode), sqliteWords_(sqliteWords) {}

QString DbError::reason() const {
  if (sqliteWords_.isEmpty()) return message();
  const QString words = cause();
  return words.isEmpty() || code_ == kSpecialFileBeside ? sqliteWords_ : words;
}

}  // namespace platform::db

// Compacting a database file without ever replacing it by a broken or stale copy.
//
// Steps: the file must not be open by anyone else (leaving WAL mode needs sole access, which
// also folds the WAL into the file and removes it, so no stale WAL can meet the new file);
// an exclusive lock keeps other programs out while VACUUM INTO writes a compacted copy to a
// unique temporary file in the same folder; the copy is checked, gets WAL mode and the
// original's permissions, and is renamed over the original in one atomic step. On any
// failure the temporary file is removed and the original keeps its content (and WAL mode).
// Close this process's own connections to the file first: they count as "someone else".
#include "platform/db/stale_temporaries.h"
#include "platform/db/statement.h"

#include <QTemporaryFile>
#include <system_error>

namespace platform::db {

using detail::displayPath;

namespace {

// QTemporaryFile puts six letters (in some versions digits too) in place of the template's XXXXXX.
const detail::TemporaryKind kCompactedCopy{QStringLiteral("compact"), QStringLiteral("[A-Za-z0-9]{6}")};

// Writes the compacted copy and checks it; DbError on failure.
void writeCompactedCopy(Connection& source, const QString& copy) {
  try {
    source.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
  } catch (const DbError& e) {
    throw DbError(QStringLiteral("the file is open in another program or connection (%1)")
                      .arg(QString::fromUtf8(sqlite3_errstr(e.sqliteCode()))),
                  e.sqliteCode());
  }
  // The lock, taken by a write transaction, is held until the connection closes.
  source.execute(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
  source.execute(QStringLiteral("BEGIN EXCLUSIVE"));
  source.execute(QStringLiteral("COMMIT"));
  source.execute(QStringLiteral("VACUUM INTO ?"), {copy});

  Connection check = Connection::openFile(copy.toStdString());
  const QString verdict = check.scalar(QStringLiteral("PRAGMA quick_check")).toString();
  if (verdict != QLatin1String("ok"))
    throw DbError(QStringLiteral("the compacted copy fails its check: %1").arg(verdict));
  check.execute(QStringLiteral("PRAGMA journal_mode=WAL"));
}

// Best effort: the original goes back to WAL mode after a failed attempt.
void restoreJournal(Connection& source) noexcept {
  try {
    source.execute(QStringLiteral("PRAGMA locking_mode=NORMAL"));
    source.execute(QStringLiteral("PRAGMA journal_mode=WAL"));
  } catch (const DbError&) {
  }
}

}  // namespace

void compactDatabase(const std::filesystem::path& file) {
  const QString what = QStringLiteral("cannot compact database %1").arg(displayPath(file));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    throw DbError(what + QStringLiteral(": file not found"));

  const std::filesystem::path folder =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  // What earlier compactions left behind when they were killed goes first.
  detail::removeStaleTemporaries(file, kCompactedCopy);
  QTemporaryFile copy(displayPath(folder / detail::temporaryName(file, kCompactedCopy, QStringLiteral("XXXXXX")).toStdString()));
  if (!copy.open())
    throw DbError(what + QStringLiteral(": cannot create a temporary file in %1 (%2)")
                             .arg(displayPath(folder), copy.errorString()));
  copy.close();  // VACUUM INTO writes into the empty file; it is removed unless renamed

  Connection source = Connection::openFile(file);
  try {
    writeCompactedCopy(source, copy.fileName());
    std::filesystem::permissions(copy.fileName().toStdString(),
                                 std::filesystem::status(file).permissions());
    std::filesystem::rename(copy.fileName().toStdString(), file);
    copy.setAutoRemove(false);
  } catch (const DbError& e) {
    restoreJournal(source);
    throw DbError(what + QStringLiteral(": ") + e.message(), e.sqliteCode());
  } catch (const std::filesystem::filesystem_error& e) {
    restoreJournal(source);
    throw DbError(what + QStringLiteral(": ") + QString::fromLocal8Bit(e.code().message().c_str()));
  }
}

}  // namespace platform::db

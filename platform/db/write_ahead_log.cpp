// Keeping the write-ahead log empty between writes, and switching a file to it at its first write.
//
// The log is folded into the file after every commit (a truncating checkpoint), rather than at
// SQLite's threshold of a thousand pages: a database whose committed changes wait in the log is two
// files, and whoever copies, restores or deletes the file alone loses them, or has another file
// read with them. Keeping the files in rollback-journal mode would make them one file as well, but
// there readers and writers shut each other out, and the CAD stand-in writes Tarsel's database
// while Tarsel reads it. The fold costs about what the rollback journal's second write would.
#include "platform/db/write_ahead_log.h"

#include "platform/db/lock_wait.h"
#include "platform/db/statement.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace platform::db::detail {

namespace {

// Connections whose last fold did not empty the log, so that frames of their own may still lie in
// it: kept from folding by another program's reader, or by a statement of their own still reading
// (SQLite folds nothing under a read of the connection that folds), to be folded when their last
// statement ends. The others have nothing of their own in the log.
struct Left {
  sqlite3* db;
  bool byOwnReader;
};
std::mutex leftMutex;
std::vector<Left> left;
std::atomic<bool> anyLeft{false};

std::vector<Left>::iterator find(sqlite3* db) {
  return std::find_if(left.begin(), left.end(), [db](const Left& entry) { return entry.db == db; });
}

// Only a connection still open is remembered: a closed one may be gone with its last statement.
bool remembered(sqlite3* db, bool byOwnReaderOnly) {
  if (!anyLeft.load(std::memory_order_relaxed)) return false;
  const std::lock_guard lock(leftMutex);
  const auto found = find(db);
  return found != left.end() && (found->byOwnReader || !byOwnReaderOnly);
}

void note(sqlite3* db, bool folded, bool byOwnReader) {
  if (folded && !anyLeft.load(std::memory_order_relaxed)) return;
  const std::lock_guard lock(leftMutex);
  const auto found = find(db);
  if (folded) {
    if (found != left.end()) left.erase(found);
  } else if (found != left.end()) {
    found->byOwnReader = byOwnReader;
  } else {
    left.push_back({db, byOwnReader});
  }
  anyLeft = !left.empty();
}

bool anyStatementRunning(sqlite3* db) {
  for (sqlite3_stmt* statement = sqlite3_next_stmt(db, nullptr); statement; statement = sqlite3_next_stmt(db, statement))
    if (sqlite3_stmt_busy(statement)) return true;
  return false;
}

}  // namespace

void foldLogWithoutWaiting(sqlite3* db, const char* schema) {
  // A reader of another program that still needs the frames keeps them; waiting for it would
  // hold the write that has just committed. What stays is folded after the next commit.
  sqlite3_busy_handler(db, nullptr, nullptr);
  const int rc = sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_busy_handler(db, &waitForLock, nullptr);
  note(db, rc == SQLITE_OK, (rc & 0xff) == SQLITE_LOCKED);
}

void foldLogLeftForOwnReaders(sqlite3* db) {
  if (remembered(db, true) && sqlite3_get_autocommit(db) && !anyStatementRunning(db)) foldLogWithoutWaiting(db);
}

void forgetConnection(sqlite3* db) { note(db, true, false); }

int foldLogAfterCommit(void*, sqlite3* db, const char* schema, int frames) {
  if (frames > 0) foldLogWithoutWaiting(db, schema);
  return SQLITE_OK;  // the commit stands whatever the fold did
}

void emptyLogIfMoved(sqlite3* db) {
  // What the log holds else is another connection's: of this file, or of the one now at the path.
  if (!db || !remembered(db, false)) return;
  int moved = 0;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved) return;
  if (sqlite3_get_autocommit(db)) foldLogWithoutWaiting(db);
}

void useLogBeforeWriting(sqlite3* db) {
  if (sqlite3_db_readonly(db, "main") != 0) return;
  // A connection reports the mode the file has ("wal"), or the one it was opened with: "delete"
  // for a file in rollback-journal mode, "memory" for a private file. A connection that holds its
  // file for itself (compaction, a private file) keeps the journal it chose.
  const auto pragma = [db](const char* sql) {
    Statement statement(db, QLatin1String(sql));
    return statement.step() ? statement.column(0).toString() : QString();
  };  // each ended before the switch: SQLite switches only while no statement of the connection runs
  if (pragma("PRAGMA main.journal_mode") != QLatin1String("delete") || pragma("PRAGMA main.locking_mode") != QLatin1String("normal")) return;
  try {
    retryWhileLocked([db] { Statement(db, QStringLiteral("PRAGMA main.journal_mode=WAL")).run(); });
  } catch (const DbError& e) {
    if (e.inUse()) throw;
    // SQLite switches only between transactions, and another statement of this connection is
    // still reading: the write goes on in rollback-journal mode, and a later one switches.
  }
}

}  // namespace platform::db::detail

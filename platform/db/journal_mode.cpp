// Switching a file left in write-ahead-log mode back to the rollback journal at its first write.
//
// In rollback-journal mode nothing stays beside a database once a write is over, whoever reads
// it; every journal of a write holds the page 1 its transaction began on, so that a journal left
// by a killed program can be told from one that lies beside another file (file_checks.cpp); and
// SQLite refuses by itself to write into a file that was moved or deleted while it was open. The
// write-ahead log, which the programs kept before, let readers and writers overlap, but a
// committed change waited in the log beside the file until it was folded in, and no fold could be
// made while another program read. Here a writer waits while another program's statement reads,
// and a reader while another program commits: every such wait is the busy timeout, told through
// the lock-wait hooks, and the suite's recordsets read their rows at open and hold no lock after.
#include "platform/db/journal_mode.h"

#include "platform/db/lock_wait.h"
#include "platform/db/statement.h"

namespace platform::db::detail {

void useRollbackJournalBeforeWriting(sqlite3* db) {
  if (sqlite3_db_readonly(db, "main") != 0) return;
  const auto pragma = [db](const char* sql) {
    Statement statement(db, QLatin1String(sql));
    return statement.step() ? statement.column(0).toString() : QString();
  };  // each ended before the switch: SQLite switches only while no statement of the connection runs
  if (pragma("PRAGMA main.journal_mode") != QLatin1String("wal") ||
      pragma("PRAGMA main.locking_mode") != QLatin1String("normal"))
    return;
  // Another connection with the file open in that mode keeps it there whatever the wait, so
  // there is none; nor can SQLite leave the log while a statement of this connection reads.
  sqlite3_busy_handler(db, nullptr, nullptr);
  try {
    Statement(db, QStringLiteral("PRAGMA main.journal_mode=DELETE")).run();
    // SQLite keeps the pages it cached under the log across the switch, and tells a change of the
    // file in rollback-journal mode only by the change counter on page 1, which a write into the
    // log leaves as it was unless it changed page 1: a page another program committed into the
    // log since this connection read it would be written over with the old one, its change lost.
    sqlite3_db_release_memory(db);
  } catch (const DbError&) {}
  sqlite3_busy_handler(db, &waitForLock, nullptr);
}

}  // namespace platform::db::detail

// Switching a file left in write-ahead-log mode back to the rollback journal before it is written.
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
//
// Nothing is ever committed into a log. Its frames need not hold page 1, so that a later open
// could not show them to be the file's (file_checks.cpp refuses such a log by name), a copy
// restored over the file would take them as its own, and deleting the log, the usual advice for a
// log that is not a file's own, would lose the change. While another connection keeps a file in
// the log (an earlier version's program, a database browser, another connection of this program
// opened before the switch), the write is refused at once, writing nothing.
#include "platform/db/journal_mode.h"

#include "platform/db/lock_wait.h"
#include "platform/db/statement.h"

namespace platform::db::detail {

namespace {

// The value a pragma answers, its statement ended at once: SQLite switches the journal only while
// no statement of the connection runs.
QString pragmaValue(sqlite3* db, const char* sql) {
  Statement statement(db, QLatin1String(sql));
  return statement.step() ? statement.column(0).toString() : QString();
}

bool keepsLog(sqlite3* db) {
  return sqlite3_db_readonly(db, "main") == 0 && pragmaValue(db, "PRAGMA main.journal_mode") == QLatin1String("wal") &&
         pragmaValue(db, "PRAGMA main.locking_mode") == QLatin1String("normal");
}

// True when the file left the log. Another connection with the file open in that mode keeps it
// there whatever the wait, so there is none; nor can SQLite leave the log while a statement of
// this connection reads.
bool leaveLog(sqlite3* db) {
  sqlite3_busy_handler(db, nullptr, nullptr);
  bool left = false;
  try {
    left = pragmaValue(db, "PRAGMA main.journal_mode=DELETE") == QLatin1String("delete");
    // SQLite keeps the pages it cached under the log across the switch, and tells a change of the
    // file in rollback-journal mode only by the change counter on page 1, which a write into the
    // log leaves as it was unless it changed page 1: a page another program committed into the
    // log since this connection read it would be written over with the old one, its change lost.
    if (left) sqlite3_db_release_memory(db);
  } catch (const DbError&) {}
  sqlite3_busy_handler(db, &waitForLock, nullptr);
  return left;
}

}  // namespace

void useRollbackJournalBeforeWriting(sqlite3* db) {
  if (!keepsLog(db) || leaveLog(db)) return;
  const char* file = sqlite3_db_filename(db, "main");
  throw fileFailure(FileAction::Write, QString::fromUtf8(file ? file : ""), kHeldInLog, failureCause(kHeldInLog),
                    failureCause(kHeldInLog), failureCause(kHeldInLog, Language::Russian));
}

void useRollbackJournalNow(sqlite3* db) {
  if (sqlite3_get_autocommit(db) && keepsLog(db)) leaveLog(db);
}

}  // namespace platform::db::detail

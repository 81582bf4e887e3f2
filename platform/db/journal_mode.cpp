// Keeping a file out of the write-ahead log: switching one that is in it back to the rollback
// journal before it is written, and refusing a write while another connection keeps it there.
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
//
// The mode is looked at where the write lock is held: a transaction looks right after BEGIN
// IMMEDIATE, and every commit is looked at by the commit hook (commit_look.cpp), which refuses one
// into a log, so that a statement that writes on its own is switched back and run again. Asking
// before the lock is taken would get the mode SQLite cached when it last read the file: another
// program may switch an idle open file to the log meanwhile, and the write would follow it there.
#include "platform/db/journal_mode.h"

#include "platform/db/lock_wait.h"
#include "platform/db/raw_files.h"
#include "platform/db/statement.h"

namespace platform::db::detail {

namespace {

// The connection whose file leaveLog switches now, on this thread.
thread_local sqlite3* switching = nullptr;

// The value a pragma answers, its statement ended at once: SQLite switches the journal only while
// no statement of the connection runs.
QString pragmaValue(sqlite3* db, const char* sql) {
  Statement statement(db, QLatin1String(sql));
  return statement.step() ? statement.column(0).toString() : QString();
}

}  // namespace

bool fileKeepsLog(sqlite3* db) { return headerSaysLog(fileHeader(db)); }

bool leavingLog(sqlite3* db) { return switching == db; }

bool leaveLog(sqlite3* db) {
  bool left = false;
  try {
    // SQLite follows the file into the log only when it reads it: until then it would take the
    // switch for one to the mode it already has, and leave the file as it is.
    pragmaValue(db, "PRAGMA main.schema_version");
    // Another connection with the file open in the log's mode keeps it there whatever the wait,
    // so there is none; nor can SQLite leave the log while a statement of this connection reads.
    sqlite3_busy_handler(db, nullptr, nullptr);
    switching = db;
    left = pragmaValue(db, "PRAGMA main.journal_mode=DELETE") == QLatin1String("delete") && !fileKeepsLog(db);
    // SQLite keeps the pages it cached under the log across the switch, and tells a change of the
    // file in rollback-journal mode only by the change counter on page 1, which a write into the
    // log leaves as it was unless it changed page 1: a page another program committed into the
    // log since this connection read it would be written over with the old one, its change lost.
    if (left) sqlite3_db_release_memory(db);
  } catch (const DbError&) {}
  switching = nullptr;
  sqlite3_busy_handler(db, &waitForLock, nullptr);
  return left;
}

void refuseHeldInLog(sqlite3* db) {
  const char* file = sqlite3_db_filename(db, "main");
  throw fileFailure(FileAction::Write, QString::fromUtf8(file ? file : ""), kHeldInLog, failureCause(kHeldInLog),
                    failureCause(kHeldInLog), failureCause(kHeldInLog, Language::Russian));
}

void keepOutOfLogUntilClosed(sqlite3* db) {
  if (fileKeepsLog(db) && !leaveLog(db)) refuseHeldInLog(db);
  Statement(db, QStringLiteral("PRAGMA main.locking_mode=EXCLUSIVE")).run();
  pragmaValue(db, "PRAGMA main.schema_version");  // the lock, kept from now on
  if (fileKeepsLog(db)) refuseHeldInLog(db);
}

void useRollbackJournalNow(sqlite3* db) {
  if (sqlite3_get_autocommit(db) && sqlite3_db_readonly(db, "main") == 0 && fileKeepsLog(db)) leaveLog(db);
}

}  // namespace platform::db::detail

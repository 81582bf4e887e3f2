// Internal: every shared database kept in SQLite's rollback-journal mode, where a database is one
// file between writes: people copy it, restore a backup over it or delete it as one file.
#pragma once

#include <sqlite3.h>

namespace platform::db::detail {

// True when the file's header, as it lies on disk now, says write-ahead log. Looked at with the
// write lock taken (inside BEGIN IMMEDIATE, or in the commit hook), it is the mode the write
// would go into: SQLite has read page 1 under that lock and followed it. Journal-mode pragmas
// answer the mode SQLite cached when it last read the file, which another program may have
// switched since.
bool fileKeepsLog(sqlite3* db);

// Switches a file in write-ahead-log mode back to the rollback journal; true when it left the log.
// Leaving the log needs the file alone: while another connection keeps it open in that mode, it
// stays there, without a wait. Only a write switches it: a file the program only reads, such as
// another program's database found in the place of its own and refused, stays byte for byte as
// it was.
bool leaveLog(sqlite3* db);

// DbError kHeldInLog, worded for the user: a write refused, with nothing written, because the
// file keeps a write-ahead log that another connection holds open.
[[noreturn]] void refuseHeldInLog(sqlite3* db);

// True while leaveLog switches this connection's file out of the log: its commit is the one that
// may meet a header saying log (commit_look.cpp refuses every other).
bool leavingLog(sqlite3* db);

// Before a statement that commits without the commit hook (VACUUM, which commits on its own): the
// file leaves the log or the statement is refused (kHeldInLog), and the connection keeps its lock
// on the file from then on (SQLite's exclusive locking mode), so that no other program switches
// the file to the log before the statement writes. For a connection closed right after.
void keepOutOfLogUntilClosed(sqlite3* db);

// Once the file is known to be the program's own, before any write, it leaves the log: the moment the
// program is most likely alone with it, before its other connections open it too. A switch that
// cannot be made now is left to the first write.
void useRollbackJournalNow(sqlite3* db);

}  // namespace platform::db::detail

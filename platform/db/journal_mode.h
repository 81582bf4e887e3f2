// Internal: every shared database kept in SQLite's rollback-journal mode, where a database is one
// file between writes: people copy it, restore a backup over it or delete it as one file.
#pragma once

#include <sqlite3.h>

namespace platform::db::detail {

// Before a write of a connection outside a transaction: a file that an earlier version of the
// programs (or another tool) left in write-ahead-log mode is switched back to the rollback
// journal. Only a write switches it: a file the program only reads, such as another program's
// database found in the place of its own and refused, stays byte for byte as it was. A connection
// that holds its file for itself keeps the journal it chose. Leaving the log needs the file alone:
// while another connection keeps it open in write-ahead-log mode, the write is refused at once
// (DbError kHeldInLog, worded for the user), and the next write tries again.
void useRollbackJournalBeforeWriting(sqlite3* db);

// The same once the file is known to be the program's own, before any write: the moment the
// program is most likely alone with it, before its other connections open it too. A switch that
// cannot be made now is left to the first write.
void useRollbackJournalNow(sqlite3* db);

}  // namespace platform::db::detail

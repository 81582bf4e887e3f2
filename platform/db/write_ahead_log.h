// Internal: the write-ahead log kept empty between writes. People copy a database, restore a
// backup over it or delete it as one file; while committed changes wait in the log beside it, it
// is two, and SQLite cannot tell whether the log at a path belongs to the file at that path.
#pragma once

#include <sqlite3.h>

namespace platform::db::detail {

// SQLite's write-ahead-log hook of every connection, run after each commit: folds the log into
// the file and empties it, so that no committed change stays in the log at the path once a write
// transaction is over (one fold per transaction, however large). It waits for nobody: frames that
// another program's reader still needs stay until the next commit or the last close folds them.
int foldLogAfterCommit(void* unused, sqlite3* db, const char* schema, int frames);

// Folds the log of `schema` into its file and empties it, without waiting for other programs.
void foldLogWithoutWaiting(sqlite3* db, const char* schema = "main");

// When a statement ends (done, reset or finalized): a fold after a commit that a statement of the
// same connection kept from folding, because it was still reading, is made once none reads.
void foldLogLeftForOwnReaders(sqlite3* db);

// Forgets a connection that closes.
void forgetConnection(sqlite3* db);

// Before a connection closes, and when a write is refused: when its file was moved or deleted
// while it was open and its last fold left frames of its own in the log, folds the log into that
// file and empties it, for it shares the log with whatever file now lies at the path (SQLite
// folds nothing at the close of a moved file). A connection whose writes are all folded leaves
// the log alone: what it holds then is the change of a program writing the file now at the path.
void emptyLogIfMoved(sqlite3* db);

// Before the first write of a connection: a file still in rollback-journal mode is switched to the
// write-ahead log, so that other programs read it while this one writes. Only a write switches
// it: a file the program only reads, such as another program's database found in the place of
// its own and refused, stays byte for byte as it was. DbError when another program holds the file
// for longer than the busy timeout.
void useLogBeforeWriting(sqlite3* db);

}  // namespace platform::db::detail

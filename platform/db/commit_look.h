// Internal: what a connection's commit hook sees of its file right before SQLite commits into it,
// for the statement whose step made the commit.
#pragma once

#include <sqlite3.h>

#include <cstdint>

namespace platform::db::detail {

struct CommitLook {
  bool made = false;                // the hook looked at a commit of the connection
  bool intoLog = false;             // and refused it: the file keeps a write-ahead log
  std::uint32_t changeCounter = 0;  // the file's change counter before the commit
};

// While it lives, the commits a connection makes on this thread are told to it (the innermost one
// of that connection, so that a statement another connection runs meanwhile, in a lock-wait hook,
// keeps its own).
class CommitWatch {
 public:
  explicit CommitWatch(sqlite3* db);
  ~CommitWatch();
  CommitWatch(const CommitWatch&) = delete;
  CommitWatch& operator=(const CommitWatch&) = delete;

  CommitLook look;

 private:
  friend bool refuseCommit(sqlite3* db);
  sqlite3* db_;
  CommitWatch* outer_;
};

// Every connection's commit hook: looks at the file's header under the write lock and tells the
// watch of the connection. True when the commit must be refused because it would go into a
// write-ahead log (journal_mode.cpp tells why none does); SQLite then rolls it back, writing nothing.
bool refuseCommit(sqlite3* db);

// After a commit that `look` saw failed with an I/O error: true when its change is in the file all
// the same, and stays there. The change counter the commit wrote is in the file, and no journal
// that would undo it lies beside the file: what failed came after the journal was deleted (the sync
// of the folder, in synchronous EXTRA).
bool changeIsInFile(sqlite3* db, const CommitLook& look);

}  // namespace platform::db::detail

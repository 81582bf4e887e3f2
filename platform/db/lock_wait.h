// Internal: waiting for another program's lock on a database file, in small steps, with the
// program's hooks told (setLockWaitHooks) so that its windows keep painting meanwhile.
#pragma once

#include "platform/db/db.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

namespace platform::db::detail {

// How long a statement waits for another program's lock before it fails (SQLITE_BUSY).
inline constexpr std::chrono::milliseconds kBusyTimeout{5000};

// SQLite's busy handler of every connection: sleeps in steps of at most 50 ms until the busy
// timeout is spent, running the program's hooks between steps.
int waitForLock(void* unused, int count);

// Ends the wait for a lock that a call into SQLite made, if it made one; called after every
// call that may wait (SQLite does not say when it got the lock it waited for).
void lockWaitOver();

// A wait for a lock that SQLite reports at once instead of waiting itself (see
// retryWhileLocked): the caller sleeps through pause() and keeps its own deadline. Calls into
// SQLite between the pauses do not end this wait; the destructor does.
class RetryWait {
 public:
  RetryWait() = default;
  ~RetryWait();
  RetryWait(const RetryWait&) = delete;
  RetryWait& operator=(const RetryWait&) = delete;
  void pause(std::chrono::milliseconds length);

 private:
  bool begun_ = false;
};

// Work of this layer's own that may take seconds (a left-over journal tried on a copy of a large
// file): the program's hooks are told of it as of a wait for a lock, so that its windows show the
// busy cursor and keep painting. tick() between steps.
class LongWork {
 public:
  LongWork() { tick(); }
  void tick() { wait_.pause(std::chrono::milliseconds(0)); }

 private:
  RetryWait wait_;
};

// Runs `step` again while it fails on another connection's lock, until the busy timeout is spent.
// Most lock waits are SQLite's own (the busy timeout), but where waiting could deadlock SQLite
// reports "database is locked" at once: so it does while another program sets up the index of a
// file left in the write-ahead log, or takes such a file back to the rollback journal. The one
// that waits finds the file ready when it tries again.
template <typename Step>
void retryWhileLocked(Step&& step) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + kBusyTimeout;
  RetryWait wait;
  for (std::chrono::milliseconds pause(1);; pause = std::min(2 * pause, std::chrono::milliseconds(50))) {
    try {
      step();
      return;
    } catch (const platform::db::DbError& e) {
      if ((e.sqliteCode() & 0xff) != SQLITE_BUSY || Clock::now() + pause > deadline) throw;
    }
    wait.pause(pause);
  }
}

}  // namespace platform::db::detail

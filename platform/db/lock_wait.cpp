// Waits for other programs' locks on database files with the program's hooks told: a program
// with windows keeps them painted, where SQLite's own busy timeout would sleep in one piece.
#include "platform/db/lock_wait.h"

#include "platform/db/db.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace platform::db {
namespace {

using Clock = std::chrono::steady_clock;

// The hooks are set once by a program's main, before its first connection.
LockWaitHooks& lockWaitHooks() {
  static LockWaitHooks set;
  return set;
}

// The wait in progress on this thread: each thread's connections are its own.
struct LockWaitState {
  bool active = false;     // a wait began and has not ended
  int retries = 0;         // RetryWaits holding the wait open
  bool inHook = false;     // a hook runs: a wait that begins inside it tells no hooks
  Clock::time_point start; // of the locking event SQLite waits for now
};

thread_local LockWaitState waitOfThread;

// Runs a hook; nothing it throws may cross SQLite's C code. A statement that waits inside the
// hook (on another connection) belongs to the wait that runs the hook: it tells no hooks and
// ends nothing, and the outer wait keeps its own start.
void tellHook(const std::function<void()>& hook) {
  if (!hook || waitOfThread.inHook) return;
  waitOfThread.inHook = true;
  const Clock::time_point start = waitOfThread.start;
  try {
    hook();
  } catch (...) {
    // A hook that fails leaves the wait as it is: the statement goes on waiting or fails on its own.
  }
  waitOfThread.start = start;
  waitOfThread.inHook = false;
}

void beginWait() {
  if (waitOfThread.active) return;
  waitOfThread.active = true;
  tellHook(lockWaitHooks().began);
}

void sleepTelling(std::chrono::milliseconds length) {
  tellHook(lockWaitHooks().waiting);
  std::this_thread::sleep_for(length);
}

}  // namespace

void setLockWaitHooks(LockWaitHooks set) { lockWaitHooks() = std::move(set); }

namespace detail {

int waitForLock(void*, int count) {
  // count is 0 at the first call for a lock SQLite waits for, and counts up while it waits.
  if (count == 0) waitOfThread.start = Clock::now();
  beginWait();
  const auto left = kBusyTimeout - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - waitOfThread.start);
  if (left <= std::chrono::milliseconds(0)) {
    lockWaitOver();
    return 0;
  }
  // Short steps first, as SQLite's own busy timeout takes them: most locks are let go at once.
  const std::chrono::milliseconds step(std::min(50, 1 << std::min(count, 6)));
  sleepTelling(std::min(step, left));
  return 1;
}

void lockWaitOver() {
  if (!waitOfThread.active || waitOfThread.retries > 0 || waitOfThread.inHook) return;
  waitOfThread.active = false;
  tellHook(lockWaitHooks().ended);
}

RetryWait::~RetryWait() {
  if (!begun_) return;
  --waitOfThread.retries;
  lockWaitOver();
}

void RetryWait::pause(std::chrono::milliseconds length) {
  if (!begun_) {
    begun_ = true;
    beginWait();
    ++waitOfThread.retries;
  }
  sleepTelling(length);
}

}  // namespace detail
}  // namespace platform::db

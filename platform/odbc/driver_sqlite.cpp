// Finding the driver's SQLite connection as it opens, its lock wait, and the system's error
// numbers of SQLite's failed system calls.
#include "platform/odbc/driver_sqlite.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>

namespace platform::odbc {

namespace {

std::chrono::milliseconds& currentLockWait() {
  static std::chrono::milliseconds wait{5000};
  return wait;
}

// The connection a connect on this thread is waiting to be given.
thread_local sqlite3** catching = nullptr;

// SQLite calls this for every connection opened in the process, when it has opened it; the
// driver opens one in each connect and sets its own lock wait afterwards.
int opened(sqlite3* db, char**, const sqlite3_api_routines*) {
  if (catching && !*catching) *catching = db;
  return SQLITE_OK;
}

// The system's error number of the last of SQLite's system calls that failed on this thread.
// SQLite keeps it for a failed statement only (sqlite3_system_errno), not for a failed commit,
// which is where a patch writes. Its opens, reads, writes and truncations go through a table of
// system calls of its own, which lets them be watched.
thread_local int lastFailedCall = 0;
int failWritesWith = 0;  // FailingWrites

template <auto& below, typename... Args>
auto watched(Args... args) {
  const auto result = below(args...);
  if (result < 0) lastFailedCall = errno;
  return result;
}

template <auto& below, typename... Args>
auto watchedWrite(Args... args) -> decltype(below(args...)) {
  if (failWritesWith == 0) return watched<below>(args...);
  lastFailedCall = errno = failWritesWith;
  return -1;
}

int (*systemOpen)(const char*, int, int);
ssize_t (*systemRead)(int, void*, size_t);
ssize_t (*systemPread)(int, void*, size_t, off_t);
ssize_t (*systemPread64)(int, void*, size_t, off64_t);
ssize_t (*systemWrite)(int, const void*, size_t);
ssize_t (*systemPwrite)(int, const void*, size_t, off_t);
ssize_t (*systemPwrite64)(int, const void*, size_t, off64_t);
int (*systemTruncate)(int, off_t);

template <typename Call>
void watch(sqlite3_vfs* vfs, const char* name, Call& below, Call watcher) {
  below = reinterpret_cast<Call>(vfs->xGetSystemCall(vfs, name));
  if (below) vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(watcher));
}

// Whatever replaced a call before (another layer's open that refuses named pipes, say) goes on
// doing so beneath the watch.
void watchSystemCalls() {
  sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
  if (!vfs || !vfs->xGetSystemCall || !vfs->xSetSystemCall) return;
  watch(vfs, "open", systemOpen, &watched<systemOpen, const char*, int, int>);
  watch(vfs, "read", systemRead, &watched<systemRead, int, void*, size_t>);
  watch(vfs, "pread", systemPread, &watched<systemPread, int, void*, size_t, off_t>);
  watch(vfs, "pread64", systemPread64, &watched<systemPread64, int, void*, size_t, off64_t>);
  watch(vfs, "write", systemWrite, &watchedWrite<systemWrite, int, const void*, size_t>);
  watch(vfs, "pwrite", systemPwrite, &watchedWrite<systemPwrite, int, const void*, size_t, off_t>);
  watch(vfs, "pwrite64", systemPwrite64, &watchedWrite<systemPwrite64, int, const void*, size_t, off64_t>);
  watch(vfs, "ftruncate", systemTruncate, &watched<systemTruncate, int, off_t>);
}

// The failures of a connection that a failed open, read, write or truncation causes.
bool causedBySystemCall(int extendedCode) {
  switch (extendedCode) {
    case SQLITE_IOERR_READ:
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_TRUNCATE: return true;
    default: return (extendedCode & 0xff) == SQLITE_CANTOPEN;
  }
}

void prepareOnce() {
  static std::once_flag prepared;
  std::call_once(prepared, [] {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&opened));
    watchSystemCalls();
  });
}

}  // namespace

bool DriverSqlite::connect(const std::function<bool()>& driverConnect) {
  prepareOnce();
  db_ = nullptr;
  catching = &db_;
  const bool connected = driverConnect();
  catching = nullptr;
  if (!connected) db_ = nullptr;  // the driver closed what it opened
  // The driver runs its settings right after it opens the file, waiting for a lock as long as it
  // was told, and goes on without the rest when one fails: the failure stays on the connection.
  const int setUp = db_ ? sqlite3_errcode(db_) : SQLITE_OK;
  setUpWithoutItsSettings_ = setUp == SQLITE_BUSY || setUp == SQLITE_LOCKED;
  waitedInVain_ = setUpWithoutItsSettings_;
  // The driver's own wait would begin afresh at each try of a refused commit: SQLite asks this
  // object instead, and the driver's tries after a wait that ran out end at once.
  if (db_) sqlite3_busy_handler(db_, &DriverSqlite::busy, this);
  return connected;
}

int DriverSqlite::busy(void* self, int attempt) {
  auto& connection = *static_cast<DriverSqlite*>(self);
  if (connection.waitedInVain_) return 0;
  const auto now = std::chrono::steady_clock::now();
  if (attempt == 0) connection.deadline_ = now + currentLockWait();
  if (now >= connection.deadline_) {
    connection.waitedInVain_ = true;
    return 0;
  }
  std::this_thread::sleep_for(
      std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(10), connection.deadline_ - now));
  return 1;
}

int DriverSqlite::systemError() const {
  return db_ && causedBySystemCall(sqlite3_extended_errcode(db_)) ? lastFailedCall : 0;
}

std::chrono::milliseconds DriverSqlite::lockWait() { return currentLockWait(); }

void DriverSqlite::setLockWait(std::chrono::milliseconds wait) { currentLockWait() = wait; }

FailingWrites::FailingWrites(int error) {
  prepareOnce();
  failWritesWith = error;
}

FailingWrites::~FailingWrites() { failWritesWith = 0; }

}  // namespace platform::odbc

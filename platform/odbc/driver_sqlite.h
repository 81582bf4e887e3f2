// The SQLite connection the SQLite3 driver opens under one ODBC connection. The driver shares this
// process's SQLite, so the program reaches past it where the driver cannot help: to wait for
// another program's lock once in all, and to learn what the system said of a failed file operation.
#pragma once

#include <chrono>
#include <functional>

struct sqlite3;

namespace platform::odbc {

class DriverSqlite {
 public:
  DriverSqlite() = default;
  DriverSqlite(const DriverSqlite&) = delete;
  DriverSqlite& operator=(const DriverSqlite&) = delete;

  // Runs the driver's connect and takes the SQLite connection the driver opened meanwhile on this
  // thread. That connection then waits for another program's lock up to lockWait(), and once such a
  // wait has run out it waits no more: the driver tries a refused commit again, and each try of its
  // own would begin a wait as long. Returns what `driverConnect` returned.
  bool connect(const std::function<bool()>& driverConnect);
  // Another program held the file's lock through the driver's whole wait while it set the
  // connection up, so its settings (the sync of each commit among them) did not all take: the
  // connection is to be given up. It waits no more.
  bool setUpWithoutItsSettings() const { return setUpWithoutItsSettings_; }

  // The system's error number (errno) behind the connection's last failure, where SQLite failed to
  // open, read, write or truncate a file (EMFILE, EROFS, EFBIG, EIO, ENOSPC, ...); 0 for any other
  // failure (a failed sync among them, whose number SQLite keeps to itself) or none.
  int systemError() const;

  // How long a statement or a commit waits for another program's lock (5 s); tests shorten it.
  static std::chrono::milliseconds lockWait();
  static void setLockWait(std::chrono::milliseconds wait);

 private:
  static int busy(void* self, int attempt);

  sqlite3* db_ = nullptr;
  std::chrono::steady_clock::time_point deadline_{};
  bool waitedInVain_ = false;
  bool setUpWithoutItsSettings_ = false;
};

// For tests: while it lives, every write SQLite makes to a file in this process fails as the
// system fails one with `error` (EROFS: the file system was made read-only; EIO: the disk failed).
class FailingWrites {
 public:
  explicit FailingWrites(int error);
  ~FailingWrites();
  FailingWrites(const FailingWrites&) = delete;
  FailingWrites& operator=(const FailingWrites&) = delete;
};

}  // namespace platform::odbc

// SQLite's file layer with failures of the disk put in, as the system reports them to SQLite's own
// layer: for tests of what a program is told when a disk fails under a write.
#pragma once

#include <sqlite3.h>

namespace testing_support {

// While it lives it is SQLite's default file layer, so that connections opened meanwhile go
// through it; each failure holds from the call that sets it on. Connections opened meanwhile must
// be closed before it ends.
class FailingDisk {
 public:
  FailingDisk();
  ~FailingDisk();
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;

  // Every write into a file fails with the system's error `error` (SQLITE_IOERR_WRITE).
  void failWrites(int error) { writeError_ = error; }
  // A deletion that asks for its folder to be synced deletes the file, then the sync of the folder
  // fails with `error` (SQLITE_IOERR_DIR_FSYNC): what SQLite's commit meets in synchronous EXTRA
  // when the disk fails right after the journal is deleted.
  void failFolderSyncs(int error) { folderSyncError_ = error; }
  // A deletion fails with `error` and leaves the file where it is (SQLITE_IOERR_DELETE).
  void failDeletions(int error) { deletionError_ = error; }
  // How many calls failed so far.
  int failures() const { return failures_; }
  // The disk works again.
  void heal() { writeError_ = folderSyncError_ = deletionError_ = 0; }

 private:
  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags);
  static int remove(sqlite3_vfs* vfs, const char* name, int syncFolder);
  static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset);

  static inline FailingDisk* current_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_vfs* below_ = nullptr;
  int writeError_ = 0;
  int folderSyncError_ = 0;
  int deletionError_ = 0;
  int failures_ = 0;
};

}  // namespace testing_support

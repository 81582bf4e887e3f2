// SQLite's file layer with failures of the disk put in: SQLite's own layer below, its methods
// taken over one by one.
#include "tests/support/failing_disk.h"

#include <cerrno>
#include <map>

namespace testing_support {

namespace {

// The methods of a kind of file of the layer below, with the write replaced: the file itself is
// the one the layer below opened, so its other methods work on it as they are.
struct WrappedMethods {
  sqlite3_io_methods methods;
  const sqlite3_io_methods* below;
};

const sqlite3_io_methods* wrapped(const sqlite3_io_methods* below,
                                  int (*write)(sqlite3_file*, const void*, int, sqlite3_int64)) {
  static std::map<const sqlite3_io_methods*, WrappedMethods> tables;
  auto [it, made] = tables.try_emplace(below, WrappedMethods{*below, below});
  if (made) it->second.methods.xWrite = write;
  return &it->second.methods;
}

const sqlite3_io_methods* belowOf(const sqlite3_file* file) {
  return reinterpret_cast<const WrappedMethods*>(file->pMethods)->below;
}

}  // namespace

FailingDisk::FailingDisk() {
  below_ = sqlite3_vfs_find(nullptr);
  vfs_ = *below_;  // the others are SQLite's own, which read their pAppData
  vfs_.zName = "failing-disk";
  vfs_.xOpen = &open;
  vfs_.xDelete = &remove;
  current_ = this;
  sqlite3_vfs_register(&vfs_, 1);
}

FailingDisk::~FailingDisk() {
  sqlite3_vfs_unregister(&vfs_);
  sqlite3_vfs_register(below_, 1);
  current_ = nullptr;
}

int FailingDisk::open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  sqlite3_vfs* below = current_->below_;
  const int rc = below->xOpen(below, name, file, flags, outFlags);
  if (rc == SQLITE_OK && file->pMethods) file->pMethods = wrapped(file->pMethods, &write);
  return rc;
}

int FailingDisk::write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  if (current_ && current_->writeError_) {
    ++current_->failures_;
    errno = current_->writeError_;
    return SQLITE_IOERR_WRITE;
  }
  return belowOf(file)->xWrite(file, data, amount, offset);
}

int FailingDisk::remove(sqlite3_vfs*, const char* name, int syncFolder) {
  FailingDisk& self = *current_;
  if (self.deletionError_) {
    ++self.failures_;
    errno = self.deletionError_;
    return SQLITE_IOERR_DELETE;
  }
  const int rc = self.below_->xDelete(self.below_, name, self.folderSyncError_ ? 0 : syncFolder);
  if (rc == SQLITE_OK && syncFolder && self.folderSyncError_) {
    ++self.failures_;
    errno = self.folderSyncError_;
    return SQLITE_IOERR_DIR_FSYNC;
  }
  return rc;
}

}  // namespace testing_support

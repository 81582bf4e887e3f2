// What SQLite may open in this process: files and folders only, never a named pipe, a device
// or a socket, which would hold it in open() or read() for as long as nothing writes into them.
#include "platform/db/file_checks.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::db {

namespace {

using OpenCall = int (*)(const char*, int, int);

OpenCall systemOpen = nullptr;

// What the last refusal of this thread refused, so that the failure SQLite reports for it (it
// can only say that it cannot open something) names the file and its kind.
thread_local std::optional<detail::RefusedOpen> lastRefused;

// The devices SQLite opens itself: it seeds its random numbers from the first, and fills the
// standard descriptors of a process that closed them with the second, so that no database is
// opened as one of them.
bool isSqlitesOwnDevice(const char* path) { return std::strcmp(path, "/dev/urandom") == 0 || std::strcmp(path, "/dev/null") == 0; }

// The unix VFS's open(), for every file it opens: the database, its journal, write-ahead log
// and shared memory (which it opens outside xOpen), temporary files and the folders it syncs.
// The open itself cannot wait (O_NONBLOCK), and what it opened is judged by its descriptor, so a
// file swapped for a pipe after any check by name is refused all the same.
int openWithoutWaiting(const char* path, int flags, int mode) {
  const int fd = systemOpen(path, flags | O_NONBLOCK, mode);
  if (fd < 0) return fd;
  struct stat status {};
  if (fstat(fd, &status) != 0 ||
      !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode) || isSqlitesOwnDevice(path))) {
    ::close(fd);
    lastRefused = detail::RefusedOpen{path, common::fileKindOfMode(status.st_mode)};
    errno = ENXIO;  // SQLite says it cannot open the file; the caller names the file and why
    return -1;
  }
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

void detail::forgetRefusedOpens() { lastRefused.reset(); }

std::optional<detail::RefusedOpen> detail::lastRefusedOpen() { return lastRefused; }

void openOnlyRegularFiles() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The system calls are the unix VFS's own, shared by its variants: the default VFS, and
    // every other user of this process's SQLite (the ODBC driver), opens through the new one.
    sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
    if (!vfs || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
      throw std::logic_error("SQLite has no unix VFS whose open() can be replaced");
    systemOpen = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
    if (!systemOpen || vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&openWithoutWaiting)) != SQLITE_OK)
      throw std::logic_error("SQLite's open() cannot be replaced");
  });
}

}  // namespace platform::db

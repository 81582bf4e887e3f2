// Telling a file from another put at the same path, by the device and inode it lies on.
#include "platform/db/db.h"

#include <sys/stat.h>

namespace platform::db {

FileIdentity fileIdentity(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return {};
  return {quint64(status.st_dev), quint64(status.st_ino)};
}

}  // namespace platform::db

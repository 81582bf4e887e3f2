// Reads hive files under a shared lock and replaces them atomically under an exclusive one.
#include "platform/registry/hive_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "common/read_file.h"
#include "platform/registry/reg_file.h"

namespace platform::registry {

namespace {

// Refusals by the file system read as AccessDenied, any other failure as a bad hive file.
Status statusForErrno(int error) {
  return error == EACCES || error == EPERM || error == EROFS ? Status::AccessDenied
                                                              : Status::BadFile;
}

// A file descriptor closed when the object goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// flock on "<file>.lock", released with the object. Only writers create the lock file: a
// reader that finds none (no writer was ever here, or a folder it may not write) reads without
// it, since writers rename whole files and reads stay whole. The lock file is never read: its
// open does not wait (O_NONBLOCK), so a named pipe in its place holds nobody.
enum class LockUse { Read, Write };

class HiveLock {
 public:
  HiveLock(const std::filesystem::path& file, LockUse use)
      : fd_(::open((file.string() + ".lock").c_str(),
                   (use == LockUse::Write ? O_RDONLY | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NONBLOCK, 0644)) {
    const int operation = use == LockUse::Write ? LOCK_EX : LOCK_SH;
    if (!fd_.valid()) {
      error_ = errno;
      return;
    }
    while (::flock(fd_.get(), operation) != 0) {
      if (errno != EINTR) {
        error_ = errno;
        return;
      }
    }
  }
  int error() const { return error_; }

 private:
  Fd fd_;
  int error_ = 0;
};

struct FileIdentity {
  dev_t device;
  ino_t inode;
  off_t size;
  long long mtimeNs;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size,
          (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

// Parsed hives by file. Each entry keeps its file open, which pins the inode: no other file
// can take that inode number while the entry lives, and writers always replace the file rather
// than rewrite it, so an unchanged identity means unchanged text (size and mtime catch edits
// made in place by hand).
struct CachedHive {
  Fd pin;
  FileIdentity identity;
  std::shared_ptr<const KeyNode> root;
};

constexpr size_t kMaxCachedHives = 32;
std::mutex cacheMutex;

std::map<std::string, CachedHive>& cache() {
  static std::map<std::string, CachedHive> hives;
  return hives;
}

std::shared_ptr<const KeyNode> cachedHive(const std::string& file, const FileIdentity& identity) {
  std::lock_guard guard(cacheMutex);
  auto it = cache().find(file);
  return it != cache().end() && it->second.identity == identity ? it->second.root : nullptr;
}

void rememberHive(const std::string& file, Fd pin, const FileIdentity& identity,
                  std::shared_ptr<const KeyNode> root) {
  std::lock_guard guard(cacheMutex);
  if (cache().size() >= kMaxCachedHives && !cache().contains(file)) cache().clear();
  cache()[file] = CachedHive{std::move(pin), identity, std::move(root)};
}

std::shared_ptr<const KeyNode> emptyHive() {
  static const auto empty = std::make_shared<const KeyNode>();
  return empty;
}

bool readAll(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out.append(buffer, size_t(n));
  }
}

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(size_t(n));
  }
  return true;
}

// The hive as stored; the caller holds the lock when it has one.
HiveRead loadHive(const std::filesystem::path& file, std::string_view rootName) {
  common::ReadFailure failure;
  Fd fd(common::openRegularFile(file, &failure));
  if (!fd.valid()) {
    if (failure.kind == common::FileKind::Missing) return {Status::Ok, emptyHive()};
    return {failure.kind == common::FileKind::Regular ? statusForErrno(failure.error) : Status::BadFile, nullptr};
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return {Status::BadFile, nullptr};
  const FileIdentity identity = identityOf(st);
  if (auto root = cachedHive(file.string(), identity)) return {Status::Ok, root};

  std::string bytes;
  if (!readAll(fd.get(), bytes)) return {Status::BadFile, nullptr};
  RegParseResult parsed = parseRegText(bytes, rootName);
  if (!parsed.root) return {Status::BadFile, nullptr};
  auto root = std::make_shared<const KeyNode>(std::move(*parsed.root));
  rememberHive(file.string(), std::move(fd), identity, root);
  return {Status::Ok, root};
}

void syncFolder(const std::filesystem::path& folder) {
  Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

// Writes the hive to a temporary file beside it, syncs it and renames it over the hive.
Status replaceHive(const std::filesystem::path& file, std::string_view rootName, KeyNode root) {
  std::string temporary = file.string() + ".tmp-XXXXXX";
  Fd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.valid()) return statusForErrno(errno);

  // A new hive of the user is the user's alone; machine hives are readable by everyone.
  struct stat old;
  const mode_t fresh = rootName == "HKEY_CURRENT_USER" ? 0600 : 0644;
  const mode_t mode = ::stat(file.c_str(), &old) == 0 ? (old.st_mode & 07777) : fresh;
  struct stat written;
  if (::fchmod(fd.get(), mode) != 0 || !writeAll(fd.get(), writeRegText(root, rootName)) ||
      ::fsync(fd.get()) != 0 || ::fstat(fd.get(), &written) != 0 ||
      ::rename(temporary.c_str(), file.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return statusForErrno(error);
  }
  syncFolder(file.parent_path());
  rememberHive(file.string(), std::move(fd), identityOf(written),
               std::make_shared<const KeyNode>(std::move(root)));
  return Status::Ok;
}

}  // namespace

HiveRead readHive(const std::filesystem::path& file, std::string_view rootName) {
  HiveLock lock(file, LockUse::Read);
  return loadHive(file, rootName);
}

HiveFileProblem hiveProblem(const std::filesystem::path& file, std::string_view rootName) {
  using Kind = HiveFileProblem::Kind;
  HiveLock lock(file, LockUse::Read);
  common::ReadFailure failure;
  Fd fd(common::openRegularFile(file, &failure));
  if (!fd.valid())
    return failure.kind == common::FileKind::Missing
               ? HiveFileProblem{}
               : HiveFileProblem{Kind::Unreadable, file.string() + ": " + failure.reason().toStdString()};
  std::string bytes;
  if (!readAll(fd.get(), bytes)) return {Kind::Unreadable, file.string() + ": " + std::strerror(errno)};
  const RegParseResult parsed = parseRegText(bytes, rootName);
  if (parsed.root) return {};
  return {Kind::Damaged, file.string() + ':' + std::to_string(parsed.errorLine) + ": " + parsed.error};
}

Status updateHive(const std::filesystem::path& file, std::string_view rootName,
                  const HiveChange& change) {
  std::error_code error;
  if (!file.parent_path().empty()) std::filesystem::create_directories(file.parent_path(), error);
  if (error) return statusForErrno(error.value());
  HiveLock lock(file, LockUse::Write);
  if (lock.error()) return statusForErrno(lock.error());

  const HiveRead current = loadHive(file, rootName);
  if (current.status != Status::Ok) return current.status;
  KeyNode root = *current.root;
  bool changed = false;
  const Status status = change(root, changed);
  if (status != Status::Ok || !changed) return status;
  return replaceHive(file, rootName, std::move(root));
}

}  // namespace platform::registry

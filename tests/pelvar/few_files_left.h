// A low limit of open files for a test, as "ulimit -n" sets one.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>

#include <cerrno>

namespace pelvar::testing_files {

// The sanitizers look at an object's type through a pipe of their own: with no descriptor to
// spare, that look fails and they report sound objects as bad. Tests that use up the descriptors
// therefore run in the plain build only.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizersNeedDescriptors = true;
#else
inline constexpr bool kSanitizersNeedDescriptors = false;
#endif

// While it lives, this process may open only `spare` files more.
class FewFilesLeft {
 public:
  explicit FewFilesLeft(int spare) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    int fd = 0;
    for (int free = 0;; ++fd)
      if (fcntl(fd, F_GETFD) == -1 && errno == EBADF && free++ == spare) break;
    rlimit limit = saved_;
    limit.rlim_cur = static_cast<rlim_t>(fd);
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  ~FewFilesLeft() { setrlimit(RLIMIT_NOFILE, &saved_); }
  FewFilesLeft(const FewFilesLeft&) = delete;
  FewFilesLeft& operator=(const FewFilesLeft&) = delete;

  rlim_t Limit() const {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
  }

 private:
  rlimit saved_{};
};

}  // namespace pelvar::testing_files

// A named pipe for the tests of readers that must refuse one at once, with a watchdog: a reader
// that is still busy after a few seconds waits on the pipe, and the watchdog then feeds and
// closes the pipe until the reader comes back, so that such a test fails instead of hanging.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

namespace testing_support {

class NamedPipe {
 public:
  // Makes the pipe at `path` and a symbolic link to it at `path` + ".link".
  explicit NamedPipe(std::filesystem::path path);
  ~NamedPipe();
  NamedPipe(const NamedPipe&) = delete;
  NamedPipe& operator=(const NamedPipe&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path link() const;

  // Runs `read`; false when the watchdog had to unblock it.
  static bool returnsAtOnce(const std::filesystem::path& pipe, const std::function<void()>& read,
                            std::chrono::milliseconds patience = std::chrono::seconds(5));
  bool returnsAtOnce(const std::function<void()>& read) const { return returnsAtOnce(path_, read); }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support

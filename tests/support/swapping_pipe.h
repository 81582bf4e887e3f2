// A file that a background thread keeps swapping, by rename, with a named pipe, for the tests of
// readers that must never wait on a pipe put in a file's place between their look and their open.
// A watchdog feeds the pipe when the reader makes no progress for a while, so that such a test
// fails instead of hanging.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace testing_support {

class SwappingPipe {
 public:
  // Starts swapping: `file` (a regular file that exists) and a named pipe take turns at its path.
  explicit SwappingPipe(std::filesystem::path file);
  // Stops swapping and leaves the regular file at the path again.
  ~SwappingPipe();
  SwappingPipe(const SwappingPipe&) = delete;
  SwappingPipe& operator=(const SwappingPipe&) = delete;

  // Runs `step` `times` times (a step that throws has answered too); false when some step
  // waited on the pipe for `patience`.
  bool neverWaits(int times, const std::function<void()>& step,
                  std::chrono::milliseconds patience = std::chrono::seconds(3));
  // How many times the pipe was put in the file's place so far.
  int swaps() const { return swaps_; }

 private:
  void swapUntilStopped();

  std::filesystem::path file_, regular_, pipe_, incoming_;
  std::atomic<bool> stop_ = false;
  std::atomic<int> swaps_ = 0;
  std::thread swapper_;
};

}  // namespace testing_support

// The file swapped with a named pipe, and the watchdog of its readers.
#include "tests/support/swapping_pipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <exception>
#include <stdexcept>
#include <string>

namespace testing_support {

namespace {

std::filesystem::path besides(const std::filesystem::path& file, const char* suffix) { return std::filesystem::path(file).concat(suffix); }

}  // namespace

SwappingPipe::SwappingPipe(std::filesystem::path file)
    : file_(std::move(file)), regular_(besides(file_, ".regular")), pipe_(besides(file_, ".pipe")), incoming_(besides(file_, ".incoming")) {
  // Both keep a name of their own: each swap links one of them under a new name and renames
  // that over the path, so the path never names nothing.
  std::filesystem::create_hard_link(file_, regular_);
  if (mkfifo(pipe_.c_str(), 0600) != 0) throw std::runtime_error("cannot make the named pipe " + pipe_.string());
  swapper_ = std::thread([this] { swapUntilStopped(); });
}

SwappingPipe::~SwappingPipe() {
  stop_ = true;
  swapper_.join();
  std::filesystem::rename(regular_, file_);
  std::error_code ignored;
  std::filesystem::remove(pipe_, ignored);
  std::filesystem::remove(incoming_, ignored);
}

void SwappingPipe::swapUntilStopped() {
  for (bool toPipe = true; !stop_; toPipe = !toPipe) {
    std::error_code ignored;
    std::filesystem::remove(incoming_, ignored);
    std::filesystem::create_hard_link(toPipe ? pipe_ : regular_, incoming_, ignored);
    std::filesystem::rename(incoming_, file_, ignored);
    if (toPipe) ++swaps_;
  }
}

bool SwappingPipe::neverWaits(int times, const std::function<void()>& step, std::chrono::milliseconds patience) {
  std::mutex mutex;
  std::condition_variable progressed;
  int done = 0;
  bool finished = false, fired = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    int seen = -1;
    while (!finished) {
      if (done != seen) {
        seen = done;
        progressed.wait_for(lock, patience, [&] { return finished || done != seen; });
        continue;
      }
      // No step ended for the whole patience: one waits on the pipe. Bytes end its wait for
      // data, closing the pipe its wait for more.
      fired = true;
      lock.unlock();
      if (const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) {
        const std::string noise(4096, '\x5a');
        [[maybe_unused]] const ssize_t written = ::write(fd, noise.data(), noise.size());
        ::close(fd);
      }
      lock.lock();
      progressed.wait_for(lock, std::chrono::milliseconds(10), [&] { return finished; });
      seen = -1;
    }
  });
  for (int i = 0; i < times; ++i) {
    try {
      step();
    } catch (const std::exception&) {
      // A refusal is an answer too.
    }
    {
      std::lock_guard lock(mutex);
      ++done;
    }
    progressed.notify_all();
  }
  {
    std::lock_guard lock(mutex);
    finished = true;
  }
  progressed.notify_all();
  watchdog.join();
  return !fired;
}

}  // namespace testing_support

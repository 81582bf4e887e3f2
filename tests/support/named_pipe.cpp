// The named pipe and its watchdog.
#include "tests/support/named_pipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace testing_support {

NamedPipe::NamedPipe(std::filesystem::path path) : path_(std::move(path)) {
  if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("cannot make the named pipe " + path_.string());
  std::filesystem::create_symlink(path_.filename(), link());
}

NamedPipe::~NamedPipe() {
  std::error_code ignored;
  std::filesystem::remove(link(), ignored);
  std::filesystem::remove(path_, ignored);
}

std::filesystem::path NamedPipe::link() const { return std::filesystem::path(path_).concat(".link"); }

bool NamedPipe::returnsAtOnce(const std::filesystem::path& pipe, const std::function<void()>& read,
                              std::chrono::milliseconds patience) {
  std::mutex mutex;
  std::condition_variable returned;
  bool done = false;
  std::atomic<bool> fired = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (returned.wait_for(lock, patience, [&] { return done; })) return;
    fired = true;
    // Whoever opened the pipe, for reading or for both, is a reader: a writer that does not
    // wait gets in. Bytes that are no file of any kind end a reader's wait for data, closing
    // the pipe its wait for more.
    const std::string noise(4096, '\x5a');
    while (!done) {
      lock.unlock();
      if (const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, noise.data(), noise.size());
        ::close(fd);
      }
      lock.lock();
      returned.wait_for(lock, std::chrono::milliseconds(10), [&] { return done; });
    }
  });
  // The watchdog ends with the reader, also when the reader throws.
  struct Stop {
    std::mutex& mutex;
    std::condition_variable& returned;
    bool& done;
    std::thread& watchdog;
    ~Stop() {
      {
        std::lock_guard lock(mutex);
        done = true;
      }
      returned.notify_all();
      watchdog.join();
    }
  };
  {
    const Stop stop{mutex, returned, done, watchdog};
    read();
  }
  return !fired;
}

}  // namespace testing_support

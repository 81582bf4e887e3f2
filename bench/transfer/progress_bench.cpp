// The reader's progress message for every element: 100,000 WM_COPYDATA messages to a window of
// another thread over the reader's one kept connection, each answered, against writing the same
// frames one way to a local socket that another thread drains (goal: a few times the plain
// writes, so a message per element costs the transfer next to nothing).
#include "platform/winmsg/endpoint.h"
#include "platform/winmsg/frame.h"
#include "platform/winmsg/winmsg.h"
#include "transfer/core/messages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

namespace {

constexpr int kMessages = 100000;
constexpr quint32 kProgress = static_cast<quint32>(transfer::ReaderMessage::Progress);

// A front-end window in a thread of its own, counting the progress messages it handles.
class FrontEndThread {
 public:
  FrontEndThread() {
    std::promise<platform::winmsg::Hwnd> ready;
    auto handle = ready.get_future();
    thread_ = QThread::create([this, &ready] {
      platform::winmsg::Endpoint window(QStringLiteral("Tkora2melv"), QString());
      window.onCopyData = [this](platform::winmsg::Hwnd, quint32, const QByteArray& payload) -> qint64 {
        handled_.fetch_add(1, std::memory_order_relaxed);
        return transfer::decodeCount(payload).value_or(0);
      };
      QEventLoop loop;
      stop_ = [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); };
      ready.set_value(window.handle());
      loop.exec();
    });
    thread_->start();
    window_ = handle.get();
  }
  ~FrontEndThread() {
    stop_();
    thread_->wait();
    delete thread_;
  }
  platform::winmsg::Hwnd window() const { return window_; }

 private:
  QThread* thread_ = nullptr;
  platform::winmsg::Hwnd window_ = 0;
  std::atomic<int> handled_{0};
  std::function<void()> stop_;
};

void BM_ProgressThroughTheWindowLayer(benchmark::State& state) {
  QTemporaryDir runtime;
  QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv(platform::winmsg::kRuntimeVariable, runtime.path().toUtf8());
  FrontEndThread frontEnd;
  for (auto _ : state) {
    platform::winmsg::CopyDataChannel channel(frontEnd.window());
    for (int element = 1; element <= kMessages; ++element)
      if (!channel.send(kProgress, transfer::encodeCount(element)).ok()) state.SkipWithError("a message was not taken");
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_ProgressThroughTheWindowLayer)->Unit(benchmark::kMillisecond)->Iterations(3);

// For comparison: every message on a connection of its own (a tenth of the messages).
void BM_ProgressOneConnectionEach(benchmark::State& state) {
  QTemporaryDir runtime;
  QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv(platform::winmsg::kRuntimeVariable, runtime.path().toUtf8());
  FrontEndThread frontEnd;
  for (auto _ : state)
    for (int element = 1; element <= kMessages / 10; ++element)
      if (!platform::winmsg::sendCopyData(frontEnd.window(), 0, kProgress, transfer::encodeCount(element)).ok())
        state.SkipWithError("a message was not taken");
  state.SetItemsProcessed(state.iterations() * kMessages / 10);
}
BENCHMARK(BM_ProgressOneConnectionEach)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor: the same frames written one way into a local socket, read off by another thread.
void BM_SameBytesToALocalSocket(benchmark::State& state) {
  for (auto _ : state) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) state.SkipWithError("no socket pair");
    std::thread reader([fd = ends[1]] {
      char buffer[65536];
      while (::read(fd, buffer, sizeof buffer) > 0) {
      }
    });
    for (int element = 1; element <= kMessages; ++element) {
      const QByteArray frame = platform::winmsg::wire::encodeCopyData(0, kProgress, transfer::encodeCount(element));
      for (qsizetype done = 0; done < frame.size();) {
        const ssize_t n = ::write(ends[0], frame.constData() + done, size_t(frame.size() - done));
        if (n <= 0) break;
        done += n;
      }
    }
    ::close(ends[0]);
    reader.join();
    ::close(ends[1]);
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_SameBytesToALocalSocket)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

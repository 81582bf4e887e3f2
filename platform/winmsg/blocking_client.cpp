// Blocking Unix-socket client with deadlines.
#include "platform/winmsg/blocking_client.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::winmsg {

namespace {
constexpr int kBusyWaitMs = 5000;
}

BlockingClient::~BlockingClient() {
  if (fd_ >= 0) ::close(fd_);
}

BlockingClient::Connect BlockingClient::connect(const QString& socketPath) {
  const QByteArray path = QFile::encodeName(socketPath);
  sockaddr_un addr {};
  addr.sun_family = AF_UNIX;
  if (path.size() >= qsizetype(sizeof(addr.sun_path))) return Connect::Failed;
  std::memcpy(addr.sun_path, path.constData(), path.size());
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return Connect::Failed;
  // A local connect completes at once or fails; EAGAIN means a full backlog: wait briefly.
  int rc;
  do rc = ::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  while (rc != 0 && errno == EINTR);
  if (rc == 0) return Connect::Ok;
  if (errno == ENOENT || errno == ECONNREFUSED) return Connect::NoListener;
  if (errno == EAGAIN || errno == EINPROGRESS) {
    // Unix sockets report a full backlog as EAGAIN without queuing the attempt: retry a while.
    const QDeadlineTimer deadline(kBusyWaitMs);
    while (!deadline.hasExpired()) {
      ::usleep(2000);
      if (::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return Connect::Ok;
      if (errno != EAGAIN && errno != EINTR) return errno == ECONNREFUSED ? Connect::NoListener : Connect::Failed;
    }
  }
  return Connect::Failed;
}

BlockingClient::Io BlockingClient::wait(short events, QDeadlineTimer deadline) {
  for (;;) {
    pollfd p {fd_, events, 0};
    const qint64 left = deadline.remainingTime();  // -1 = forever
    const int rc = ::poll(&p, 1, left < 0 ? -1 : int(std::min<qint64>(left, 1 << 30)));
    if (rc > 0) return (p.revents & (events | POLLHUP | POLLERR)) ? Io::Ok : Io::Closed;
    if (rc == 0) return Io::TimedOut;
    if (errno != EINTR) return Io::Closed;
  }
}

BlockingClient::Io BlockingClient::write(const QByteArray& bytes, QDeadlineTimer deadline) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.constData() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += n;
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (const Io io = wait(POLLOUT, deadline); io != Io::Ok) return io;
    } else {
      return Io::Closed;
    }
  }
  return Io::Ok;
}

BlockingClient::Io BlockingClient::read(char* into, qsizetype size, QDeadlineTimer deadline) {
  qsizetype done = 0;
  while (done < size) {
    const ssize_t n = ::recv(fd_, into + done, size - done, 0);
    if (n > 0) {
      done += n;
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (const Io io = wait(POLLIN, deadline); io != Io::Ok) return io;
    } else {
      return Io::Closed;  // end of stream or reset: the receiver is gone
    }
  }
  return Io::Ok;
}

}  // namespace platform::winmsg

// A blocking client connection to a window's socket. It waits on the socket alone (poll with a
// deadline) and never runs an event loop, so nothing else is delivered to the caller meanwhile.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

namespace platform::winmsg {

class BlockingClient {
 public:
  enum class Io { Ok, Closed, TimedOut };

  BlockingClient() = default;
  ~BlockingClient();
  BlockingClient(const BlockingClient&) = delete;
  BlockingClient& operator=(const BlockingClient&) = delete;

  enum class Connect { Ok, NoListener, Failed };
  // NoListener: no socket there, or nobody listens on it any more. Failed: anything else, such
  // as a full backlog that stayed full.
  Connect connect(const QString& socketPath);
  Io write(const QByteArray& bytes, QDeadlineTimer deadline);
  Io read(char* into, qsizetype size, QDeadlineTimer deadline);

 private:
  Io wait(short events, QDeadlineTimer deadline);
  int fd_ = -1;
};

}  // namespace platform::winmsg

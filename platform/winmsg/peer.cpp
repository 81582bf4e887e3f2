// Who is on the other end of a local socket: the kernel's credentials of the connecting process.
#include "platform/winmsg/peer.h"

#include <QLocalSocket>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::winmsg {

PeerCredentials peerOf(QLocalSocket* socket) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return {};
  return {true, cred.uid, cred.pid};
}

bool peerIsThisUser(QLocalSocket* socket) {
  const PeerCredentials peer = peerOf(socket);
  return peer.known && peer.uid == ::geteuid();
}

}  // namespace platform::winmsg

// Who is on the other end of a local socket: the kernel's credentials of the connecting process.
#pragma once

#include <sys/types.h>

class QLocalSocket;

namespace platform::winmsg {

struct PeerCredentials {
  bool known = false;
  uid_t uid = 0;
  pid_t pid = 0;
};

// SO_PEERCRED of the socket; known is false when the kernel cannot tell.
PeerCredentials peerOf(QLocalSocket* socket);

// True only when the peer is known to run as this process's effective user.
bool peerIsThisUser(QLocalSocket* socket);

}  // namespace platform::winmsg

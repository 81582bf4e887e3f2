// The running-object table's serving side: one local socket per programmatic id.
#include "platform/automation/server.h"

#include "platform/automation/wire.h"
#include "platform/winmsg/peer.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

namespace platform::automation {

Server::Server(const QString& progId, Dispatcher& dispatcher, QObject* parent)
    : QObject(parent), progId_(progId), dispatcher_(dispatcher) {}

Server::~Server() {
  if (server_) server_->close();  // removes the socket file
}

bool Server::registerObject() {
  const QString path = runningObjectSocket(progId_);
  if (path.isEmpty()) {
    error_ = "no runtime folder";
    return false;
  }
  if (QFile::exists(path)) {
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(1000)) {
      error_ = progId_ + " is registered by another running program";
      return false;
    }
    QLocalServer::removeServer(path);
  }
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(path)) {
    error_ = server_->errorString();
    return false;
  }
  connect(server_, &QLocalServer::newConnection, this, &Server::accept);
  return true;
}

void Server::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    // Only processes of this user may call; the socket folder is private too, this is the second lock.
    if (!platform::winmsg::peerIsThisUser(socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
      buffer->append(socket->readAll());
      try {
        while (auto frame = wire::takeFrame(*buffer)) {
          wire::Reply reply;
          try {
            const wire::Request request = wire::decodeRequest(*frame);
            reply.value = dispatcher_.invoke(request.object, request.member, request.args);
          } catch (const Error& e) {
            reply = {false, {}, e.code(), e.message()};
          } catch (const std::exception& e) {
            reply = {false, {}, kFailed, QString::fromUtf8(e.what())};
          }
          if (socket->state() != QLocalSocket::ConnectedState) return;
          socket->write(wire::encodeReply(reply));
          socket->flush();
        }
      } catch (const std::exception&) {
        socket->abort();  // not a frame of ours
      }
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  }
}

}  // namespace platform::automation

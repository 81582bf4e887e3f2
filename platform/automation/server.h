// Serves one dispatcher to other programs: registers a programmatic id in the running-object
// table and answers requests from this user's processes, one at a time, in the event loop.
#pragma once

#include "platform/automation/automation.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace platform::automation {

class Server : public QObject {
  Q_OBJECT
 public:
  Server(const QString& progId, Dispatcher& dispatcher, QObject* parent = nullptr);
  ~Server() override;

  // Registers the progId. False with errorString() when another live server holds it or the
  // socket cannot be made; a socket left by an ended server is taken over.
  bool registerObject();
  QString errorString() const { return error_; }
  QString progId() const { return progId_; }

 private:
  void accept();
  void serve(QLocalSocket* socket);

  QString progId_, error_;
  Dispatcher& dispatcher_;
  QLocalServer* server_ = nullptr;
};

}  // namespace platform::automation

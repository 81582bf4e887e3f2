// The automation stand-in: objects of another program (or of this one) reached by one generic
// request form — object, member, arguments → value or error — and found through a per-user
// running-object table.
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <stdexcept>

namespace platform::automation {

// A reference to an object of the serving side, by its path ("app", "doc/3", "doc/3/ent/1A2F").
// Paths are resolved on every call, so a reference to a deleted object fails cleanly.
struct ObjectRef {
  QString path;
  friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
};

// Error codes, as the COM results callers know.
enum ErrorCode : qint64 {
  kFailed = 0x80004005,          // the call failed (message says why)
  kMemberNotFound = 0x80020003,  // no such member on this object
  kBadArguments = 0x80020005,    // wrong number or type of arguments
  kNotRunning = 0x800401E3,      // no running object of that programmatic id
  kDisconnected = 0x800706BA,    // the server ended or stopped answering
  kRejected = 0x80010001,        // the server is busy with a command and refuses the call
};

class Error : public std::runtime_error {
 public:
  Error(qint64 code, const QString& message);
  qint64 code() const { return code_; }
  QString message() const { return QString::fromUtf8(what()); }

 private:
  qint64 code_;
};

// Whatever serves the requests: the in-process object model itself, or a connection to a server.
// A member written "=Name" puts the property Name (one argument); any other member gets a
// property or calls a method. Throws Error.
class Dispatcher {
 public:
  virtual ~Dispatcher() = default;
  virtual QVariant invoke(const QString& object, const QString& member, const QVariantList& args) = 0;
};

// A reference to one automation object together with the dispatcher that serves it.
class Object {
 public:
  Object() = default;
  Object(std::shared_ptr<Dispatcher> dispatcher, QString path)
      : dispatcher_(std::move(dispatcher)), path_(std::move(path)) {}

  bool isNull() const { return !dispatcher_ || path_.isEmpty(); }
  const QString& path() const { return path_; }
  const std::shared_ptr<Dispatcher>& dispatcher() const { return dispatcher_; }

  QVariant get(const QString& property) const { return call(property); }
  void put(const QString& property, const QVariant& value) const;
  QVariant call(const QString& member, const QVariantList& args = {}) const;
  // A call whose result is an object reference (Error when it is not).
  Object object(const QString& member, const QVariantList& args = {}) const;
  // The object an ObjectRef value names, served by the same dispatcher.
  Object wrap(const QVariant& value) const;

 private:
  std::shared_ptr<Dispatcher> dispatcher_;
  QString path_;
};

QVariant toVariant(const ObjectRef& ref);
bool isObjectRef(const QVariant& value);

// Connects to the running server registered under progId in this user's running-object table.
// The root object of every server has the path "app". Throws Error(kNotRunning) when none runs.
Object getActiveObject(const QString& progId);

// The socket a progId is registered under: <runtime folder>/rot-<progId>.sock.
QString runningObjectSocket(const QString& progId);

}  // namespace platform::automation

Q_DECLARE_METATYPE(platform::automation::ObjectRef)

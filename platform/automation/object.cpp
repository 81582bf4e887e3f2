// Object references, errors and the generic call helpers.
#include "platform/automation/automation.h"

namespace platform::automation {

Error::Error(qint64 code, const QString& message) : std::runtime_error(message.toStdString()), code_(code) {}

QVariant toVariant(const ObjectRef& ref) { return QVariant::fromValue(ref); }

bool isObjectRef(const QVariant& value) { return value.metaType() == QMetaType::fromType<ObjectRef>(); }

void Object::put(const QString& property, const QVariant& value) const { call('=' + property, {value}); }

QVariant Object::call(const QString& member, const QVariantList& args) const {
  if (isNull()) throw Error(kFailed, "call of " + member + " on a null object");
  return dispatcher_->invoke(path_, member, args);
}

Object Object::object(const QString& member, const QVariantList& args) const {
  const QVariant v = call(member, args);
  if (!isObjectRef(v)) throw Error(kFailed, member + " did not return an object");
  return wrap(v);
}

Object Object::wrap(const QVariant& value) const {
  if (!isObjectRef(value)) return {};
  return Object(dispatcher_, value.value<ObjectRef>().path);
}

}  // namespace platform::automation

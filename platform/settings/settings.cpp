// GetSetting, SaveSetting, DeleteSetting and GetAllSettings over the registry stand-in.
#include "platform/settings/settings.h"

namespace platform::settings {

namespace {

using registry::Hive;
using registry::Status;
using registry::Value;
using registry::ValueType;

std::string appKey(const QString& app) {
  return std::string(kSettingsKey) + '\\' + app.toStdString();
}

std::string sectionKey(const QString& app, const QString& section) {
  return appKey(app) + '\\' + section.toStdString();
}

// "the setting "K" in section "S" of "App"", or the section or application alone.
QString describe(const QString& app, const QString& section = {}, const QString& key = {}) {
  QString text = QStringLiteral("\"%1\"").arg(app);
  if (!section.isEmpty()) text = QStringLiteral("section \"%1\" of %2").arg(section, text);
  if (!key.isEmpty()) text = QStringLiteral("setting \"%1\" in %2").arg(key, text);
  return section.isEmpty() ? QStringLiteral("application ") + text : text;
}

[[noreturn]] void refuse(const QString& message) { throw SettingsError(message.toStdString()); }

bool isText(const Value& value) {
  return value.type == ValueType::Sz || value.type == ValueType::ExpandSz;
}

}  // namespace

SettingsStore::SettingsStore(registry::Registry registry) : registry_(std::move(registry)) {}

SettingsStore SettingsStore::fromEnvironment() {
  return SettingsStore(registry::Registry::fromEnvironment());
}

QString SettingsStore::getSetting(const QString& app, const QString& section, const QString& key,
                                  const QString& defaultValue) const {
  const auto text = registry_.getString(Hive::CurrentUser, sectionKey(app, section), key.toStdString());
  return text ? QString::fromStdString(*text) : defaultValue;
}

void SettingsStore::saveSetting(const QString& app, const QString& section, const QString& key,
                                const QString& value) {
  if (app.isEmpty() || section.isEmpty() || key.isEmpty())
    refuse(QStringLiteral("SaveSetting needs an application, a section and a key name"));
  const Status status = registry_.setValue(Hive::CurrentUser, sectionKey(app, section),
                                           key.toStdString(), Value::string(value.toStdU16String()));
  if (status != Status::Ok)
    refuse(QStringLiteral("Cannot save the %1: %2").arg(describe(app, section, key), registry::statusText(status)));
}

void SettingsStore::deleteSetting(const QString& app, const QString& section, const QString& key) {
  if (app.isEmpty() || (section.isEmpty() && !key.isEmpty()))
    refuse(QStringLiteral("DeleteSetting needs an application name, and a section name with a key name"));
  const Status status =
      !key.isEmpty()     ? registry_.deleteValue(Hive::CurrentUser, sectionKey(app, section), key.toStdString())
      : !section.isEmpty() ? registry_.deleteTree(Hive::CurrentUser, sectionKey(app, section))
                           : registry_.deleteTree(Hive::CurrentUser, appKey(app));
  if (status == Status::NotFound)
    refuse(QStringLiteral("There is no %1 to delete").arg(describe(app, section, key)));
  if (status != Status::Ok)
    refuse(QStringLiteral("Cannot delete the %1: %2").arg(describe(app, section, key), registry::statusText(status)));
}

QList<QPair<QString, QString>> SettingsStore::getAllSettings(const QString& app,
                                                             const QString& section) const {
  QList<QPair<QString, QString>> settings;
  const std::string key = sectionKey(app, section);
  std::string name;
  Value value;
  for (uint32_t i = 0; registry_.enumValue(Hive::CurrentUser, key, i, name, value) == Status::Ok; ++i)
    if (isText(value)) settings.append({QString::fromStdString(name), QString::fromStdString(value.utf8())});
  return settings;
}

QString getSetting(const QString& app, const QString& section, const QString& key,
                   const QString& defaultValue) {
  return SettingsStore::fromEnvironment().getSetting(app, section, key, defaultValue);
}

void saveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value) {
  SettingsStore::fromEnvironment().saveSetting(app, section, key, value);
}

void deleteSetting(const QString& app, const QString& section, const QString& key) {
  SettingsStore::fromEnvironment().deleteSetting(app, section, key);
}

QList<QPair<QString, QString>> getAllSettings(const QString& app, const QString& section) {
  return SettingsStore::fromEnvironment().getAllSettings(app, section);
}

}  // namespace platform::settings

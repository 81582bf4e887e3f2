// VB's per-user settings (GetSetting, SaveSetting, DeleteSetting, GetAllSettings), kept in the
// registry stand-in under HKEY_CURRENT_USER "Software\VB and VBA Program Settings\<app>\<section>".
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <stdexcept>

#include "platform/registry/registry.h"

namespace platform::settings {

// The key below HKEY_CURRENT_USER that holds every application's settings.
inline constexpr const char* kSettingsKey = "Software\\VB and VBA Program Settings";

// A refused SaveSetting or DeleteSetting; VB raises run-time error 5 ("Invalid procedure call
// or argument") for empty names and for deleting a setting that does not exist.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Settings of one registry. Section names may hold "\" (nested keys); application, section
// and key names compare ignoring case. Values are text (REG_SZ).
class SettingsStore {
 public:
  explicit SettingsStore(registry::Registry registry);
  // The store in the registry named by the environment (Registry::fromEnvironment()).
  static SettingsStore fromEnvironment();

  const registry::Registry& registry() const { return registry_; }

  // The stored text, or defaultValue when it is missing or unreadable: reads never fail.
  QString getSetting(const QString& app, const QString& section, const QString& key,
                     const QString& defaultValue = {}) const;
  // Throws SettingsError when a name is empty or the registry refuses the write.
  void saveSetting(const QString& app, const QString& section, const QString& key,
                   const QString& value);
  // Deletes one key, a whole section (with the sections nested in it) when key is empty, or
  // the whole application when section is empty too. Throws SettingsError when that is missing.
  void deleteSetting(const QString& app, const QString& section = {}, const QString& key = {});
  // The section's keys and texts in stored order; empty when the section is missing.
  QList<QPair<QString, QString>> getAllSettings(const QString& app, const QString& section) const;

 private:
  registry::Registry registry_;
};

// The same calls on SettingsStore::fromEnvironment().
QString getSetting(const QString& app, const QString& section, const QString& key,
                   const QString& defaultValue = {});
void saveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value);
void deleteSetting(const QString& app, const QString& section = {}, const QString& key = {});
QList<QPair<QString, QString>> getAllSettings(const QString& app, const QString& section);

}  // namespace platform::settings

// Special folders read from the registry stand-in, with XDG folders for the user's own.
#include "platform/folders/folders.h"

#include <QDir>
#include <QStandardPaths>

#include <optional>

namespace platform::folders {

namespace {

using platform::registry::Hive;

struct Source {
  Hive hive;
  const char* key;
  const char* value;
  std::optional<QStandardPaths::StandardLocation> fallback;  // for the user's own folders
};

constexpr const char* kCurrentVersion = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kNtCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

Source sourceOf(SpecialFolder folder) {
  switch (folder) {
    case SpecialFolder::CommonProgramFiles: return {Hive::LocalMachine, kCurrentVersion, "CommonFilesDir", {}};
    case SpecialFolder::CommonProgramFilesX86: return {Hive::LocalMachine, kCurrentVersion, "CommonFilesDir (x86)", {}};
    case SpecialFolder::ProgramFiles: return {Hive::LocalMachine, kCurrentVersion, "ProgramFilesDir", {}};
    case SpecialFolder::ProgramFilesX86: return {Hive::LocalMachine, kCurrentVersion, "ProgramFilesDir (x86)", {}};
    case SpecialFolder::CommonAppData: return {Hive::LocalMachine, kShellFolders, "Common AppData", {}};
    case SpecialFolder::AppData:
      return {Hive::CurrentUser, kShellFolders, "AppData", QStandardPaths::GenericConfigLocation};
    case SpecialFolder::LocalAppData:
      return {Hive::CurrentUser, kShellFolders, "Local AppData", QStandardPaths::GenericDataLocation};
    case SpecialFolder::Documents:
      return {Hive::CurrentUser, kShellFolders, "Personal", QStandardPaths::DocumentsLocation};
    case SpecialFolder::Windows:
    case SpecialFolder::System: return {Hive::LocalMachine, kNtCurrentVersion, "SystemRoot", {}};
  }
  return {Hive::LocalMachine, kCurrentVersion, "", {}};
}

QString normalized(QString path) {
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  path = QDir::cleanPath(path);
  return path == QLatin1String(".") ? QString() : path;
}

}  // namespace

QString specialFolder(SpecialFolder folder, const platform::registry::Registry& registry, QString* error) {
  const Source source = sourceOf(folder);
  QString path;
  if (const auto value = registry.getString(source.hive, source.key, source.value))
    path = normalized(QString::fromStdString(*value));
  if (path.isEmpty() && source.fallback) path = normalized(QStandardPaths::writableLocation(*source.fallback));
  if (path.isEmpty()) {
    if (error)
      *error = QStringLiteral("The folder is not configured: set \"%1\" under %2\\%3 in the registry")
                   .arg(QLatin1String(source.value),
                        QLatin1String(source.hive == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER"),
                        QLatin1String(source.key));
    return {};
  }
  if (folder == SpecialFolder::System) path += QStringLiteral("/system32");
  return path;
}

}  // namespace platform::folders

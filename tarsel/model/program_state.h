// The program-wide state of Tarsel and its start-up: host installation, services object,
// database connections, settings, and the material and role lists the grid needs.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "common/host_installation.h"
#include "platform/db/db.h"
#include "tarsel/model/assembly_handles.h"
#include "tarsel/model/settings_file.h"
#include "tarsel/model/zs56.h"

namespace platform::registry {
class Registry;
}

namespace tarsel {

// The message shown when no host installation holds the program.
inline constexpr const char* kHostMissingMessage = "KelvianSteel не найден. Программа будет закрыта (код=10)";
// The message with what was looked at, one line per installation tried.
QString hostMissingText(const common::HostInstallation& host);

class ProgramState {
 public:
  ProgramState();
  ~ProgramState();
  ProgramState(const ProgramState&) = delete;
  ProgramState& operator=(const ProgramState&) = delete;

  // The start-up sequence of the main window, without its widgets. Every step that fails is
  // recorded in problems() and the steps that do not need it still run. Returns HostTarget.
  int startUp(const platform::registry::Registry& registry, const QString& exeFolder);

  // Finds the installation; sets the host folders and HostTarget (negative when none).
  int DetectHostInstallation(const platform::registry::Registry& registry, const QString& exeFolder);

  // Loads SettingsList from the file when it exists, else copies the given list; then applies
  // every value and hands prt and plt to the add-on's table config. Returns 0.
  int ReadSettings(const SettingsList* list, const QString& file);
  // "spec.ini" in the support folder.
  QString settingsFile() const;

  // Texts for the user collected during start-up and settings reads (each a full sentence).
  const QStringList& problems() const { return problems_; }
  QStringList takeProblems();

  bool ownDatabaseOpen() const { return ADOCmdb != nullptr; }
  // Why the own database is not open, as start-up told it; empty while it is open.
  QString ownDatabaseFailure;
  bool catalogueMode() const { return CatalogueMode != 0; }

  // State named as the main window keeps it.
  int HostTarget = 0;
  int CatalogueMode = 0;
  QString BinSubFolder = QString::fromLatin1(common::kBinSubFolder);
  common::HostInstallation host;  // ExeFolder, the host folders, ProfilesDbPath, DataFolder, SupportFolder
  QString baseDatabasePath;
  QString windowsFolder;
  std::unique_ptr<Tzs56> Zs56;

  // Connections: host base ("base"), host profiles ("prof"), own database. nullptr when closed
  // or when the database could not be opened.
  std::unique_ptr<platform::db::Connection> ADOConBase;
  std::unique_ptr<platform::db::Connection> ADOConProf;
  std::unique_ptr<platform::db::Connection> ADOCmdb;
  // Own tables kept open: categs and all_1 (on ADOCmdb; closed before it).
  std::unique_ptr<platform::db::Recordset> Tmdb2;
  std::unique_ptr<platform::db::Recordset> ADOtsp;
  // all_1 as the grid's highlighting and write-back look it up: read once per open of ADOtsp.
  // nullptr when ADOtsp is closed.
  const AssemblyIndex* assemblies();

  SettingsList settingsList;
  SettingsValues settings;
  bool autoMarkKmd = true;  // automatic КМД marking; overwritten by the settings

  QStringList MaterialKeys;      // Material.key in table order
  QStringList MaterialRunNames;  // Material.RunName, the pick list of the grid's material column
  QStringList RoleNames;         // "key=runname" per ModelRole row
  QStringList SpecMarkList;

  // Opens the own database connection (and categs, all_1); records a problem on failure.
  bool openOwnDatabase();
  // Closes the own tables and the own connection (the add-on writes the file meanwhile).
  void closeOwnDatabase();

 private:
  void openHostDatabases();
  void loadHostLists();
  void writeConfigRow();
  std::unique_ptr<platform::db::Connection> openConnection(const QString& connectionString,
                                                           const QString& what);

  QStringList problems_;
  // What was told when the own tables could not be read as the database was opened; empty
  // when they were read.
  QString ownTablesFailure_;
  std::unique_ptr<AssemblyIndex> assemblies_;
};

}  // namespace tarsel

// The shared services object: the three database connections, the host paths and release,
// and the settings that reports need; one instance for the whole program.
#pragma once

#include <QString>

#include <memory>

#include "common/host_installation.h"
#include "platform/db/db.h"

namespace tarsel {

// Connection keys: the host profile database, the host base database, the own database.
inline constexpr const char* kProfileKey = "mrvprof";
inline constexpr const char* kBaseKey = "mrvbase";
inline constexpr const char* kOwnKey = "loc";
// Names of the shared connections.
inline constexpr const char* kSharedBase = "base";
inline constexpr const char* kSharedProf = "prof";

inline constexpr const char* kOwnDatabaseFile = "vorek.mdb";
inline constexpr const char* kBaseDatabaseFile = "MirelBase.mdb";

// A table opened on a connection of its own; the connection lives as long as the table.
struct OwnedTable {
  std::unique_ptr<platform::db::Connection> connection;
  std::unique_ptr<platform::db::Recordset> table;
};

class Tzs56 {
 public:
  // Fills the folders, the weld object type and the three connection strings. baseDatabase is
  // the host base database file (normally host.hostSteelDataFolder + "MirelBase.mdb").
  void Init(const common::HostInstallation& host, const QString& baseDatabase, const QString& windowsFolder);

  // The connection string of a key ("mrvprof", "mrvbase", "loc"); any other text is taken as
  // a connection string itself.
  QString connectionString(const QString& key) const;
  const QString& profileConnection() const { return profileConnection_; }
  const QString& baseConnection() const { return baseConnection_; }
  const QString& ownConnection() const { return ownConnection_; }

  // The connections the main window opened and shares ("base", "prof"); nullptr when that
  // database could not be opened.
  void setSharedConnections(platform::db::Connection* base, platform::db::Connection* prof);
  platform::db::Connection* sharedConnection(const QString& name) const;

  // Opens a table (all rows in table order) on a shared connection; nullptr when it does not
  // open (no connection, no such table, a database error): the caller decides what to say.
  std::unique_ptr<platform::db::Recordset> OpenSharedTable(
      const QString& table, const QString& shared,
      platform::db::LockType lock = platform::db::LockType::ReadOnly) const;
  // Opens a table on a new connection of the key; a failure passes to the caller (DbError).
  OwnedTable OpenTableOwnConnection(const QString& table, const QString& key,
                                    platform::db::LockType lock = platform::db::LockType::Optimistic) const;
  // A new connection of the key for queries; a failure passes to the caller (DbError).
  std::unique_ptr<platform::db::Connection> CreateQuery(const QString& key) const;

  int target() const { return target_; }
  const QString& windowsFolder() const { return windowsFolder_; }
  const QString& hostBinRoot() const { return hostBinRoot_; }
  const QString& hostDataRoot() const { return hostDataRoot_; }
  const QString& hostSteelFolder() const { return hostSteelFolder_; }
  const QString& hostSteelDataFolder() const { return hostSteelDataFolder_; }
  // "SectionName": the profile-name column of the host profile tables.
  const QString& sectionNameColumn() const { return sectionNameColumn_; }
  // The objtype of weld rows in table all_1: 10015, or 20015 for targets above 8.
  int weldObjectType() const { return weldObjectType_; }

  // Settings the reports read (set by the settings reader).
  double contentTextHeight = 2.0;  // FontSize2
  double headerTextHeight = 2.8;   // FontSize1
  bool useRoleFlag = true;         // useMProle
  bool sortByNameFlag = false;     // sortname
  bool sortByKmMarkFlag = true;    // sortkmname

 private:
  int target_ = common::kTargetNone;
  QString windowsFolder_, hostBinRoot_, hostDataRoot_, hostSteelFolder_, hostSteelDataFolder_;
  QString sectionNameColumn_ = QStringLiteral("SectionName");
  int weldObjectType_ = 10015;
  QString profileConnection_, baseConnection_, ownConnection_;
  platform::db::Connection* sharedBase_ = nullptr;
  platform::db::Connection* sharedProf_ = nullptr;
};

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<file>;Mode=ReadWrite|Share Deny None", with
// the own database's empty password and Admin user when ownDatabase is set.
QString jetConnectionString(const QString& file, bool ownDatabase = false);

// "SELECT * FROM <table> ORDER BY rowid" for a table checked against the schema.
QString tableSelect(const platform::db::Connection& connection, const QString& table);

}  // namespace tarsel

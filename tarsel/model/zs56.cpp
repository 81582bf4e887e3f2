// The shared services object: connection strings and the tables opened through them.
#include "tarsel/model/zs56.h"

#include "common/hostpath.h"

namespace tarsel {

using platform::db::Connection;
using platform::db::DbError;
using platform::db::LockType;
using platform::db::Recordset;

QString jetConnectionString(const QString& file, bool ownDatabase) {
  const QString login = ownDatabase ? QStringLiteral("Password=\"\";User ID=Admin;") : QString();
  return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;") + login + QStringLiteral("Data Source=") + file +
         QStringLiteral(";Mode=ReadWrite|Share Deny None");
}

QString tableSelect(const Connection& connection, const QString& table) {
  return QStringLiteral("SELECT * FROM %1 ORDER BY rowid")
      .arg(platform::db::quoteIdentifier(connection.requireOwnTable(table)));
}

void Tzs56::Init(const common::HostInstallation& host, const QString& baseDatabase, const QString& windowsFolder) {
  target_ = host.target;
  windowsFolder_ = windowsFolder;
  hostBinRoot_ = host.hostBinRoot;
  hostDataRoot_ = host.hostDataRoot;
  hostSteelFolder_ = host.hostSteelFolder;
  hostSteelDataFolder_ = host.hostSteelDataFolder;
  weldObjectType_ = host.target > common::kTarget81 ? 20015 : 10015;
  // Windows finds files ignoring case; so do we, where the file exists.
  const auto resolved = [](const QString& path) { return common::hostpath::resolveCaseInsensitive(path); };
  profileConnection_ = jetConnectionString(resolved(host.profilesDbPath));
  baseConnection_ = jetConnectionString(resolved(baseDatabase));
  ownConnection_ = jetConnectionString(resolved(host.dataFolder + QString::fromLatin1(kOwnDatabaseFile)), true);
}

QString Tzs56::connectionString(const QString& key) const {
  if (key == QLatin1String(kProfileKey)) return profileConnection_;
  if (key == QLatin1String(kBaseKey)) return baseConnection_;
  if (key == QLatin1String(kOwnKey)) return ownConnection_;
  return key;
}

void Tzs56::setSharedConnections(Connection* base, Connection* prof) {
  sharedBase_ = base;
  sharedProf_ = prof;
}

Connection* Tzs56::sharedConnection(const QString& name) const {
  if (name == QLatin1String(kSharedBase)) return sharedBase_;
  if (name == QLatin1String(kSharedProf)) return sharedProf_;
  return nullptr;
}

std::unique_ptr<Recordset> Tzs56::OpenSharedTable(const QString& table, const QString& shared, LockType lock) const {
  Connection* connection = sharedConnection(shared);
  if (!connection) return nullptr;
  try {
    return std::make_unique<Recordset>(*connection, tableSelect(*connection, table), QVariantList{}, lock);
  } catch (const DbError&) {
    return nullptr;
  }
}

OwnedTable Tzs56::OpenTableOwnConnection(const QString& table, const QString& key, LockType lock) const {
  OwnedTable owned;
  owned.connection = CreateQuery(key);
  owned.table = std::make_unique<Recordset>(*owned.connection, tableSelect(*owned.connection, table),
                                            QVariantList{}, lock);
  return owned;
}

std::unique_ptr<Connection> Tzs56::CreateQuery(const QString& key) const {
  return std::make_unique<Connection>(connectionString(key));
}

}  // namespace tarsel

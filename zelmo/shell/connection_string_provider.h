// The host's connection-string component: answers a connection string per database index
// for the host installation that the registry names.
#pragma once

#include <QString>

namespace platform::registry {
class Registry;
}

namespace zelmo::shell {

// Stands in for the host product's component. It knows the release 2010 installation from the
// registry; every answer is "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=" and the database
// file's full path, so the data layer opens it and the path can be cut out after "DBQ=".
class ConnectionStringProvider {
 public:
  explicit ConnectionStringProvider(const platform::registry::Registry& registry);

  // Finds the host's data folder; throws std::runtime_error when the installation is missing.
  void initialise();
  // The connection string of database index 0 to 17 (15 is not used); throws
  // std::out_of_range for any other index.
  QString connectionString(int index) const;

  const QString& dataFolder() const { return dataFolder_; }

 private:
  const platform::registry::Registry& registry_;
  QString dataFolder_;  // "<host data root>/Tavrina/Data/"
};

inline const QString kAccessDriverPrefix = QStringLiteral("DRIVER={Microsoft Access Driver (*.mdb)};DBQ=");

// A host connection text whose file follows "DBQ=" (or "Data Source="), with that file written
// as this system writes paths ("\" becomes "/"); other texts unchanged.
QString withNativeDatabasePath(const QString& connectionText);

}  // namespace zelmo::shell

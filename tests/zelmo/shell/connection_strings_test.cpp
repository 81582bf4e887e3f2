// The connection-string service over a registry: host databases by index, the function
// library from its own value, exact names.
#include "zelmo/shell/connection_strings.h"
#include "zelmo/shell/zelmo_context.h"

#include "platform/registry/registry.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zelmo::shell {
namespace {

using platform::registry::Hive;
using platform::registry::Registry;
using platform::registry::Value;

class ConnectionStringsTest : public ::testing::Test {
 protected:
  ConnectionStringsTest() : registry_(dir_.path()) {
    registry_.setValue(Hive::LocalMachine, "SOFTWARE\\Valmora\\KelvianSteel\\2010\\Environment", "DataPath",
                       Value::string(std::string(host_.toStdString() + "\\")));
  }
  testing_support::TempDir dir_;
  Registry registry_;
  QString host_ = QStringLiteral("/srv/host");
};

TEST_F(ConnectionStringsTest, HostDatabasesEndWithDbqAndTheFullPath) {
  ConnectionStringService service(registry_);
  service.open();
  const QString prefix = "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=";
  EXPECT_EQ(service.get("MirelRules"), prefix + "/srv/host/Tavrina/Data/MirelRules.mdb");
  EXPECT_EQ(service.get("MirelDetailsCurrent"), prefix + "/srv/host/Tavrina/Data/MirelDetailsCurrent.mdb");
  EXPECT_EQ(service.get("MirelProfiles"), prefix + "/srv/host/Tavrina/Data/MirelProfiles2010.mdb");
  EXPECT_EQ(service.get("mirelrules"), QString());
  EXPECT_EQ(service.get("MirelZelmo"), QString());  // no registry value
  EXPECT_EQ(service.get("Unknown"), QString());
  EXPECT_EQ(ConnectionStringService::indexOf("MirelGratings"), 16);
  EXPECT_EQ(ConnectionStringService::indexOf("MirelJointsCalculation"), 14);
}

TEST_F(ConnectionStringsTest, OwnAndProfileStringsComeFromTheDatabaseConnections) {
  const std::string key = "SOFTWARE\\Valmora\\DatabaseConnections";
  const std::string longFolder(600, 'x');
  registry_.setValue(Hive::LocalMachine, key, "MirelZelmo",
                     Value::string("DRIVER={Microsoft Access Driver (*.mdb)};DBQ=C:\\" + longFolder + "\\Z.mdb"));
  registry_.setValue(Hive::LocalMachine, key, "MirelProfiles2010",
                     Value::string(std::string("DRIVER={Microsoft Access Driver (*.mdb)};DBQ=\\data\\P2010.mdb")));
  ConnectionStringService service(registry_);
  service.open();
  EXPECT_EQ(service.get("MirelZelmo"),
            QString::fromStdString("DRIVER={Microsoft Access Driver (*.mdb)};DBQ=C:/" + longFolder + "/Z.mdb"));
  EXPECT_EQ(service.get("MirelProfiles"), QStringLiteral("DRIVER={Microsoft Access Driver (*.mdb)};DBQ=/data/P2010.mdb"));
}

TEST(ConnectionStrings, MissingInstallationFailsTheOpening) {
  testing_support::TempDir dir;
  Registry registry(dir.path());
  ConnectionStringService service(registry);
  EXPECT_THROW(service.open(), std::runtime_error);
}

TEST(OdbcDataSources, AccessFilesOnlyTheUsersFirstAndBareNamesInTheirFolder) {
  using platform::registry::Hive;
  using platform::registry::Value;
  testing_support::TempDir dir;
  platform::registry::Registry registry(dir.path());
  auto put = [&](Hive hive, const char* name, const char* value, const char* text) {
    registry.setValue(hive, std::string("Software\\ODBC\\ODBC.INI\\") + name, value, Value::string(std::string_view(text)));
  };
  put(Hive::CurrentUser, "Shared", "DBQ", "C:\\Mine\\shared.mdb");
  put(Hive::LocalMachine, "Shared", "DBQ", "C:\\Theirs\\shared.mdb");
  put(Hive::LocalMachine, "Bare", "DBQ", "bare.mdb");
  put(Hive::LocalMachine, "Bare", "DefaultDir", "\\\\server\\share");
  put(Hive::LocalMachine, "Sheet", "DBQ", "C:\\book.xls");
  put(Hive::CurrentUser, "NoDbq", "DefaultDir", "C:\\x");
  const QList<DataSource> sources = listOdbcDataSources(registry);
  ASSERT_EQ(sources.size(), 2);
  EXPECT_EQ(sources[0].kind, QStringLiteral("USER"));
  EXPECT_EQ(sources[0].path, QStringLiteral("C:\\Mine\\shared.mdb"));
  EXPECT_EQ(sources[1].name, QStringLiteral("Bare"));
  EXPECT_EQ(sources[1].path, QStringLiteral("\\\\server\\share\\bare.mdb"));  // UNC kept as given
  // The export and the import find ODBC data sources by name too.
  ConnectionStringService connections(registry);
  const QList<DataSource> all = listAllDataSources(connections, registry);
  EXPECT_EQ(dataSourcePath(all, "bare"), QStringLiteral("\\\\server\\share\\bare.mdb"));
  EXPECT_EQ(dataSourcePath(all, "Nowhere"), QString());
}

}  // namespace
}  // namespace zelmo::shell

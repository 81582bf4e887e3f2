// Host detection as a table over registry contents: which installation holds the program and
// the folders derived from it.
#include "common/host_installation.h"

#include <gtest/gtest.h>

#include "installation/host_lookup.h"
#include "platform/registry/registry.h"
#include "tests/support/temp_dir.h"

using platform::registry::Hive;
using platform::registry::Registry;
using platform::registry::Value;

namespace {

struct RegValue {
  const char* key;
  const char* name;
  const char* data;
};

struct Case {
  const char* what;
  std::vector<RegValue> values;
  const char* exeFolder;
  int target;
  const char* binRoot = "";
  const char* profiles = "";
  const char* steelData = "";
  const char* dataFolder = "";
  const char* supportFolder = "";
};

const char* kEnv81 = "SOFTWARE\\Valmora\\KelvianSteel\\8.1\\Environment";
const char* kEnv2009 = "SOFTWARE\\Valmora\\KelvianSteel\\2009\\Environment";
const char* kEnv2010 = "\\SOFTWARE\\Valmora\\KelvianSteel\\2010\\Environment";
const char* kConn = "SOFTWARE\\Valmora\\DatabaseConnections";
const char* kDriver = "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=";

std::string conn(const char* path) { return std::string(kDriver) + path; }

}  // namespace

TEST(HostInstallation, DetectsTheInstallationThatHoldsTheProgram) {
  const std::string c2010 = conn("C:\\Host\\Tavrina\\Data\\MirelProfiles2010.mdb");
  const std::string c2009 = conn("D:\\Prof\\MirelProfiles2009.mdb");
  const std::string c81 = conn("C:\\KS81\\Steel\\Data\\MirelProfiles.mdb");
  const Case cases[] = {
      {"release 2010 alone",
       {{kEnv2010, "BinPath", "C:\\Host\\"}, {kEnv2010, "DataPath", "C:\\Data\\"}, {kConn, "MirelProfiles2010", c2010.c_str()}},
       "C:/Host/Tavrina/Bin/", 10, "C:/Host/", "C:/Host/Tavrina/Data/MirelProfiles2010.mdb", "C:/Data/Steel/Data/",
       "C:/Data/Tavrina/Data/", "C:/Data/Tavrina/Support/"},
      {"8.1 and 2009 installed, program under 2009",
       {{kEnv81, "BinPath", "C:\\KS81\\"}, {kEnv81, "DataPath", "C:\\KS81\\"}, {kConn, "MirelProfiles", c81.c_str()},
        {kEnv2009, "BinPath", "C:\\KS2009\\"}, {kEnv2009, "DataPath", "E:\\Data2009\\"}, {kConn, "MirelProfiles2009", c2009.c_str()}},
       "C:/KS2009/Tavrina/Bin/", 9, "C:/KS2009/", "D:/Prof/MirelProfiles2009.mdb", "E:/Data2009/Steel/Data/",
       "E:/Data2009/Tavrina/Data/", "E:/Data2009/Tavrina/Support/"},
      {"8.1 chosen when the program lies there",
       {{kEnv81, "BinPath", "C:\\KS81\\"}, {kEnv81, "DataPath", "C:\\KS81\\"}, {kConn, "MirelProfiles", c81.c_str()}},
       "C:/KS81/Tavrina/Bin/", 8, "C:/KS81/", "C:/KS81/Steel/Data/MirelProfiles.mdb", "C:/KS81/Steel/Data/",
       "C:/KS81/Tavrina/Data/", "C:/KS81/Tavrina/Support/"},
      {"2010 matches by folder but its connection lacks DBQ=",
       {{kEnv2010, "BinPath", "C:\\Host\\"}, {kEnv2010, "DataPath", "C:\\Host\\"},
        {kConn, "MirelProfiles2010", "DRIVER={Microsoft Access Driver (*.mdb)};C:\\Host\\MirelProfiles2010.mdb"}},
       "C:/Host/Tavrina/Bin/", -2},
      {"2010 connection names another file",
       {{kEnv2010, "BinPath", "C:\\Host\\"}, {kEnv2010, "DataPath", "C:\\Host\\"}, {kConn, "MirelProfiles2010", c2009.c_str()}},
       "C:/Host/Tavrina/Bin/", -2},
      {"predecessor product",
       {{"SOFTWARE\\Orvelco\\Zorva", "svTarget", "C:\\Root"}},
       "C:/Root/Tavrina/Bin/", 7, "C:/Root/", "C:/Root/Steel/Data/MirelProfiles.mdb", "C:/Root/Steel/Data/",
       "C:/Root/Tavrina/Bin/Data/", "C:/Root/Tavrina/Bin/Support/"},
      {"folder case differs between registry and program",
       {{kEnv2010, "BinPath", "C:\\HOST\\"}, {kEnv2010, "DataPath", "C:\\HOST\\"}, {kConn, "MirelProfiles2010", c2010.c_str()}},
       "c:/host/tavrina/bin/", 10, "C:/HOST/", "C:/Host/Tavrina/Data/MirelProfiles2010.mdb", "C:/HOST/Steel/Data/",
       "C:/HOST/Tavrina/Data/", "C:/HOST/Tavrina/Support/"},
      {"key and value names in other letter case",
       {{"software\\VALMORA\\kelviansteel\\2010\\ENVIRONMENT", "binpath", "C:\\Host\\"},
        {"software\\VALMORA\\kelviansteel\\2010\\ENVIRONMENT", "DATAPATH", "C:\\Host\\"},
        {"Software\\valmora\\databaseconnections", "mirelprofiles2010", c2010.c_str()}},
       "C:/Host/Tavrina/Bin/", 10, "C:/Host/", "C:/Host/Tavrina/Data/MirelProfiles2010.mdb", "C:/Host/Steel/Data/",
       "C:/Host/Tavrina/Data/", "C:/Host/Tavrina/Support/"},
      {"DataPath missing", {{kEnv2010, "BinPath", "C:\\Host\\"}, {kConn, "MirelProfiles2010", c2010.c_str()}},
       "C:/Host/Tavrina/Bin/", -2},
      {"program outside every installation",
       {{kEnv2010, "BinPath", "C:\\Host\\"}, {kEnv2010, "DataPath", "C:\\Host\\"}, {kConn, "MirelProfiles2010", c2010.c_str()}},
       "C:/Elsewhere/Tavrina/Bin/", -2},
      {"empty registry", {}, "C:/Host/Tavrina/Bin/", -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    Registry registry(dir.path());
    for (const RegValue& v : c.values)
      ASSERT_EQ(registry.setValue(Hive::LocalMachine, v.key, v.name, Value::string(std::string_view(v.data))),
                platform::registry::Status::Ok);
    const common::HostInstallation host = installation::detectHostInstallation(registry, QString::fromUtf8(c.exeFolder));
    EXPECT_EQ(host.target, c.target);
    EXPECT_EQ(host.exeFolder, QString::fromUtf8(c.exeFolder));
    if (c.target < 0) {
      EXPECT_FALSE(host.diagnostics.isEmpty());
      continue;
    }
    EXPECT_EQ(host.hostBinRoot, QString::fromUtf8(c.binRoot));
    EXPECT_EQ(host.profilesDbPath, QString::fromUtf8(c.profiles));
    EXPECT_EQ(host.hostSteelDataFolder, QString::fromUtf8(c.steelData));
    EXPECT_EQ(host.dataFolder, QString::fromUtf8(c.dataFolder));
    EXPECT_EQ(host.supportFolder, QString::fromUtf8(c.supportFolder));
  }
}

TEST(HostInstallation, ConnectionTextParts) {
  EXPECT_EQ(common::folderBeforeFileName(QStringLiteral("DRIVER={x};dbq=D:\\P\\mirelprofiles2009.mdb"),
                                         QStringLiteral("MirelProfiles2009.mdb")),
            QStringLiteral("D:\\P\\"));
  EXPECT_EQ(common::folderBeforeFileName(QStringLiteral("D:\\P\\MirelProfiles2009.mdb"), QStringLiteral("MirelProfiles2009.mdb")),
            QString());
  EXPECT_EQ(common::databaseFileOfConnectionText(QStringLiteral("DRIVER={Microsoft Access Driver (*.mdb)};DBQ=/h/Base.mdb")),
            QStringLiteral("/h/Base.mdb"));
  EXPECT_EQ(common::databaseFileOfConnectionText(QStringLiteral("Provider=x;Data Source=\"/a b/v.mdb\";Mode=Read")),
            QStringLiteral("/a b/v.mdb"));
  EXPECT_EQ(common::databaseFileOfConnectionText(QStringLiteral("Provider=x")), QString());
}

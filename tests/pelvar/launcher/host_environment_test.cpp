// The host environment readers and their trailing-separator rules.
#include "pelvar/host_environment.h"

#include "tests/pelvar/launcher/registry_fixture.h"

namespace pelvar {
namespace {

using namespace testing_registry;

const std::string kEnvironment = "Software\\Valmora\\KelvianSteel\\2010\\Environment";

class HostEnvironmentTest : public RegistryTest {};

TEST_F(HostEnvironmentTest, BinPathLosesUpToTwoFinalSeparators) {
  struct Case {
    const char* stored;
    const char* read;
  };
  for (const Case& c : {Case{"/opt/host/", "/opt/host"}, Case{"C:\\", "C:"}, Case{"\\", "\\"},
                        Case{"/opt/host\\\\", "/opt/host"}, Case{"/opt/host///", "/opt/host/"}}) {
    set(Hive::LocalMachine, kEnvironment, "BinPath", c.stored, View::Force32);
    EXPECT_EQ(GetBinPath(registry(), View::Force32).ToUtf8(), c.read) << c.stored;
  }
  EXPECT_TRUE(GetBinPath(registry(), View::Force64).IsEmpty());
}

TEST_F(HostEnvironmentTest, DataPathOfTheUserWins) {
  set(Hive::LocalMachine, kEnvironment, "DataPath", "/machine/");
  EXPECT_EQ(GetDataPath(registry()).ToUtf8(), "/machine");
  set(Hive::CurrentUser, kEnvironment, "DataPath", "/user/");
  EXPECT_EQ(GetDataPath(registry()).ToUtf8(), "/user");
}

TEST_F(HostEnvironmentTest, ConnectionOfTheUserWinsEvenWhenEmpty) {
  const std::string key = "Software\\Valmora\\DatabaseConnections";
  set(Hive::LocalMachine, key, "MirelRules", "DBQ=/data/MirelRules.mdb");
  EXPECT_EQ(GetDatabaseConnection(registry(), u"MirelRules").ToUtf8(), "DBQ=/data/MirelRules.mdb");
  set(Hive::CurrentUser, key, "mirelrules", "");
  EXPECT_TRUE(GetDatabaseConnection(registry(), u"MirelRules").IsEmpty());
  EXPECT_TRUE(GetDatabaseConnection(registry(), u"MirelBase").IsEmpty());
}

TEST_F(HostEnvironmentTest, ValuesTooLongForTheBufferCountAsMissing) {
  set(Hive::LocalMachine, kEnvironment, "BinPath", std::string(2048, 'x'));
  MrvString out(u"kept");
  EXPECT_EQ(ReadMachineString(registry(), GetEnvironmentKeyPath(), u"BinPath", out), 0);
  EXPECT_EQ(out, MrvString(u"kept"));
  set(Hive::LocalMachine, kEnvironment, "BinPath", std::string(2047, 'x'));
  EXPECT_EQ(ReadMachineString(registry(), GetEnvironmentKeyPath(), u"BinPath", out), 1);
  EXPECT_EQ(out.Length(), 2047);
}

}  // namespace
}  // namespace pelvar

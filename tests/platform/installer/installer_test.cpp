// The reinstall of a product from the product cache: per-user registry data and files.
#include "platform/installer/installer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/named_pipe.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::installer::CachedProductInstaller;
using platform::registry::Hive;
using platform::registry::Registry;
using platform::registry::Value;

const std::string kCode = "{6B1E3F0A-52C4-4D8E-9A37-2F5D8C41B7E9}";

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class InstallerTest : public testing::Test {
 protected:
  void SetUp() override {
    write(product() / "user.reg",
          "Windows Registry Editor Version 5.00\n\n"
          "[HKEY_CURRENT_USER\\Software\\Valmora\\KelvianSteel\\2010]\n"
          "\"ProfileName\"=\"KelvianSteel\"\n\"Language\"=dword:00000419\n\n"
          "[HKEY_CURRENT_USER\\Software\\Valmora\\KelvianSteel\\2010\\Empty]\n");
    write(product() / "AppData/Valmora/UserSettings.ini", "[Units]\r\nLength=mm\r\n");
  }
  fs::path product() const { return dir.path() / "cache" / kCode; }
  fs::path appData() const { return dir.path() / "AppData"; }
  bool reinstall(const std::string& code, uint32_t mode) { return installer.reinstallProduct(code, mode); }

  testing_support::TempDir dir;
  Registry registry{dir.path() / "registry"};
  CachedProductInstaller installer{registry, dir.path() / "cache", dir.path() / "AppData"};
};

TEST_F(InstallerTest, UserDataMergesTheRegistryAndCopiesMissingFiles) {
  registry.setValue(Hive::CurrentUser, "Software\\Valmora\\KelvianSteel\\2010", "ProfileName", Value::string("Mine"));
  registry.setValue(Hive::CurrentUser, "Software\\Valmora\\KelvianSteel\\2010", "Other", Value::string("kept"));
  ASSERT_TRUE(reinstall(kCode, platform::installer::kReinstallUserData)) << installer.lastError();
  const char* key = "Software\\Valmora\\KelvianSteel\\2010";
  EXPECT_EQ(registry.getString(Hive::CurrentUser, key, "ProfileName"), "KelvianSteel");
  EXPECT_EQ(registry.getDword(Hive::CurrentUser, key, "Language"), 0x419u);
  EXPECT_EQ(registry.getString(Hive::CurrentUser, key, "Other"), "kept");
  EXPECT_EQ(registry.keyExists(Hive::CurrentUser, std::string(key) + "\\Empty"), platform::registry::Status::Ok);
  EXPECT_EQ(read(appData() / "Valmora/UserSettings.ini"), "[Units]\r\nLength=mm\r\n");
}

TEST_F(InstallerTest, OlderFilesAreReplacedOnlyWhenAskedFor) {
  write(appData() / "Valmora/UserSettings.ini", "mine");
  fs::last_write_time(appData() / "Valmora/UserSettings.ini", fs::file_time_type::clock::now() - std::chrono::hours(1));
  ASSERT_TRUE(reinstall(kCode, platform::installer::kReinstallUserData));
  EXPECT_EQ(read(appData() / "Valmora/UserSettings.ini"), "mine");
  ASSERT_TRUE(reinstall(kCode, platform::installer::kReinstallUserData | platform::installer::kReinstallFileOlderVersion));
  EXPECT_EQ(read(appData() / "Valmora/UserSettings.ini"), "[Units]\r\nLength=mm\r\n");
}

TEST_F(InstallerTest, UnknownProductsAndDamagedDataAreRefusedClearly) {
  EXPECT_FALSE(reinstall("{00000000-0000-0000-0000-000000000000}", 0x100));
  EXPECT_NE(installer.lastError().find("{00000000-0000-0000-0000-000000000000}"), std::string::npos);
  EXPECT_FALSE(reinstall("..", 0x100));
  EXPECT_FALSE(reinstall("../cache/" + kCode, 0x100));

  write(product() / "user.reg", "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\X]\n\"a\"=dword:zz\n");
  EXPECT_FALSE(reinstall(kCode, 0x100));
  EXPECT_NE(installer.lastError().find("user.reg:4"), std::string::npos) << installer.lastError();
  EXPECT_NE(registry.keyExists(Hive::CurrentUser, "Software\\X"), platform::registry::Status::Ok);
}

// The user's registry data as a named pipe would hold the repair in open(): it is refused at once.
TEST_F(InstallerTest, UserDataThatIsANamedPipeIsRefusedAtOnce) {
  fs::remove(product() / "user.reg");
  const testing_support::NamedPipe pipe(product() / "user.reg");
  EXPECT_TRUE(pipe.returnsAtOnce([&] { EXPECT_FALSE(reinstall(kCode, platform::installer::kReinstallUserData)); }));
  EXPECT_EQ(installer.lastError(), "cannot read " + pipe.path().string() + ": it is a named pipe, not a regular file");
}

TEST_F(InstallerTest, RefusedUserKeyFailsTheReinstall) {
  ASSERT_EQ(registry.setReadOnly(Hive::CurrentUser, "Software\\Valmora", true), platform::registry::Status::Ok);
  EXPECT_FALSE(reinstall(kCode, 0x100));
  EXPECT_NE(installer.lastError().find("user.reg"), std::string::npos);
}

}  // namespace

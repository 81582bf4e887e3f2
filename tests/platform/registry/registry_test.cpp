// The registry calls as callers see them: names, views, enumeration, value sizes and refusals.
#include "platform/registry/registry.h"

#include <gtest/gtest.h>


#include "tests/platform/registry/file_text.h"
#include "tests/support/named_pipe.h"
#include "tests/support/temp_dir.h"

namespace platform::registry {
namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

class RegistryTest : public ::testing::Test {
 protected:
  TempDir dir;
  Registry reg{dir.path()};
};

struct PathCase {
  const char* created;
  const char* asked;
  Status expected;
};

TEST_F(RegistryTest, KeyPathsIgnoreCaseAndOuterBackslashes) {
  const PathCase cases[] = {
      {"Software\\Valmora\\KelvianSteel\\2010", "SOFTWARE\\Valmora\\KelvianSteel\\2010", Status::Ok},
      {"Software\\Valmora\\KelvianSteel\\2010", "\\SOFTWARE\\valmora\\KELVIANSTEEL\\2010", Status::Ok},
      {"Software\\Valmora\\KelvianSteel\\2010", "SoftWare\\Valmora\\KelvianSteel\\2010\\", Status::Ok},
      {"\\Software\\Autodesk\\", "Software\\Autodesk", Status::Ok},
      {"Software\\Autodesk", "Software\\Autodesk\\\\", Status::InvalidParameter},
      {"Software\\Autodesk", "Software\\\\Autodesk", Status::InvalidParameter},
      {"Software\\Autodesk", "Software\\Autodes", Status::NotFound},
      {"Software\\Autodesk", "", Status::Ok},
      {"Программы\\Ёлка", "ПРОГРАММЫ\\ёЛКА", Status::Ok},
      {"Программы\\Ёлка", "программы\\Елка", Status::NotFound},
  };
  for (const PathCase& c : cases) {
    TempDir root;
    Registry r(root.path());
    ASSERT_EQ(r.createKey(Hive::CurrentUser, c.created), Status::Ok) << c.created;
    EXPECT_EQ(r.keyExists(Hive::CurrentUser, c.asked), c.expected) << c.asked;
  }
}

TEST_F(RegistryTest, NamesKeepTheCaseTheyWereCreatedWith) {
  ASSERT_EQ(reg.setValue(Hive::CurrentUser, "Software\\Valmora", "DataPath", Value::string("a")), Status::Ok);
  ASSERT_EQ(reg.setValue(Hive::CurrentUser, "SOFTWARE\\VALMORA", "DATAPATH", Value::string("b")), Status::Ok);
  ASSERT_EQ(reg.setValue(Hive::CurrentUser, "software\\valmora", "Путь", Value::string("c")), Status::Ok);

  EXPECT_EQ(reg.getString(Hive::CurrentUser, "Software\\Valmora", "datapath"), "b");
  EXPECT_EQ(reg.getString(Hive::CurrentUser, "Software\\Valmora", "ПУТЬ"), "c");
  std::string name;
  Value value;
  ASSERT_EQ(reg.enumValue(Hive::CurrentUser, "Software\\Valmora", 0, name, value), Status::Ok);
  EXPECT_EQ(name, "DataPath");
  ASSERT_EQ(reg.enumValue(Hive::CurrentUser, "Software\\Valmora", 1, name, value), Status::Ok);
  EXPECT_EQ(name, "Путь");
  EXPECT_EQ(reg.subkeys(Hive::CurrentUser, ""), std::vector<std::string>{"Software"});
  EXPECT_EQ(reg.subkeys(Hive::CurrentUser, "Software"), std::vector<std::string>{"Valmora"});
}

struct ViewCase {
  bool process32Bit;
  Hive hive;
  View view;
  const char* file;
};

TEST_F(RegistryTest, ViewsSelectTheHiveFile) {
  const ViewCase cases[] = {
      {false, Hive::LocalMachine, View::Default, "HKLM64.reg"},
      {false, Hive::LocalMachine, View::Force32, "HKLM32.reg"},
      {false, Hive::LocalMachine, View::Force64, "HKLM64.reg"},
      {true, Hive::LocalMachine, View::Default, "HKLM32.reg"},
      {true, Hive::LocalMachine, View::Force64, "HKLM64.reg"},
      {true, Hive::LocalMachine, View::Force32, "HKLM32.reg"},
      {false, Hive::CurrentUser, View::Force32, "HKCU.reg"},
      {true, Hive::CurrentUser, View::Force64, "HKCU.reg"},
      {true, Hive::ClassesRoot, View::Force64, "HKCR.reg"},
  };
  for (const ViewCase& c : cases) {
    TempDir root;
    Registry r(root.path(), c.process32Bit);
    EXPECT_EQ(r.hiveFile(c.hive, c.view), root.path() / c.file);
    ASSERT_EQ(r.setValue(c.hive, "Software\\X", "v", Value::dword(1), c.view), Status::Ok);
    EXPECT_TRUE(std::filesystem::exists(root.path() / c.file)) << c.file;
  }
}

TEST_F(RegistryTest, ProcessesOfBothWidthsSeeTheirOwnMachineHalf) {
  Registry reg32(dir.path(), true);
  ASSERT_EQ(reg.setValue(Hive::LocalMachine, "Software\\V", "Bits", Value::string("64")), Status::Ok);
  ASSERT_EQ(reg32.setValue(Hive::LocalMachine, "Software\\V", "Bits", Value::string("32")), Status::Ok);
  ASSERT_EQ(reg32.setValue(Hive::CurrentUser, "Software\\V", "User", Value::string("shared")), Status::Ok);

  EXPECT_EQ(reg.getString(Hive::LocalMachine, "Software\\V", "Bits"), "64");
  EXPECT_EQ(reg.getString(Hive::LocalMachine, "Software\\V", "Bits", View::Force32), "32");
  EXPECT_EQ(reg32.getString(Hive::LocalMachine, "Software\\V", "Bits"), "32");
  EXPECT_EQ(reg32.getString(Hive::LocalMachine, "Software\\V", "Bits", View::Force64), "64");
  EXPECT_EQ(reg.getString(Hive::CurrentUser, "Software\\V", "User", View::Force32), "shared");
}

TEST_F(RegistryTest, EnumerationFollowsStoredOrder) {
  for (const char* key : {"B", "a", "C"}) ASSERT_EQ(reg.createKey(Hive::ClassesRoot, std::string("Root\\") + key), Status::Ok);
  for (const char* name : {"z", "", "y"}) ASSERT_EQ(reg.setValue(Hive::ClassesRoot, "Root", name, Value::string(name)), Status::Ok);

  std::string name;
  Value value;
  std::vector<std::string> keys, values;
  uint32_t i = 0;
  for (; reg.enumKey(Hive::ClassesRoot, "Root", i, name) == Status::Ok; ++i) keys.push_back(name);
  EXPECT_EQ(reg.enumKey(Hive::ClassesRoot, "Root", i, name), Status::NoMoreItems);
  for (i = 0; reg.enumValue(Hive::ClassesRoot, "Root", i, name, value) == Status::Ok; ++i) values.push_back(name + "=" + value.utf8());
  EXPECT_EQ(reg.enumValue(Hive::ClassesRoot, "Root", i, name, value), Status::NoMoreItems);
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "C"}));
  EXPECT_EQ(values, (std::vector<std::string>{"z=z", "=", "y=y"}));
  EXPECT_EQ(reg.enumKey(Hive::ClassesRoot, "Missing", 0, name), Status::NotFound);
  EXPECT_EQ(reg.enumValue(Hive::ClassesRoot, "Root\\B", 0, name, value), Status::NoMoreItems);
}

TEST_F(RegistryTest, StringsKeepTheirByteLength) {
  const std::string key = "Software\\Valmora\\KelvianSteel\\2010\\Startup";
  ASSERT_EQ(reg.setValue(Hive::CurrentUser, key, "Bare", Value::string(u"abc", false)), Status::Ok);
  ASSERT_EQ(reg.setValue(Hive::CurrentUser, key, "Ended", Value::string(u"abc")), Status::Ok);
  Value padded = Value::string(u"ab");
  padded.data.insert(padded.data.end(), {'x', 0, 0, 0});
  ASSERT_EQ(reg.setValue(Hive::CurrentUser, key, "Padded", padded), Status::Ok);

  // A second registry on a copy of the file proves the sizes survive the text form.
  TempDir copy;
  std::filesystem::copy_file(dir / "HKCU.reg", copy / "HKCU.reg");
  Registry reread(copy.path());
  for (const auto& [name, size] : {std::pair{"Bare", 6u}, {"Ended", 8u}, {"Padded", 10u}}) {
    uint32_t bytes = 0;
    ValueType type{};
    ASSERT_EQ(reread.queryValue(Hive::CurrentUser, key, name, &type, nullptr, &bytes), Status::Ok);
    EXPECT_EQ(bytes, size) << name;
    EXPECT_EQ(type, ValueType::Sz);
    EXPECT_EQ(reread.getString(Hive::CurrentUser, key, name), std::string_view(name) == "Padded" ? "ab" : "abc");
  }
  const std::string text = readFile(dir / "HKCU.reg");
  EXPECT_NE(text.find("\"Ended\"=\"abc\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Bare\"=hex(1):61,00,62,00,63,00\n"), std::string::npos) << text;
}

TEST_F(RegistryTest, QueryValueReportsTheNeededSize) {
  ASSERT_EQ(reg.setValue(Hive::LocalMachine, "Software\\V", "Path", Value::string(u"abc")), Status::Ok);
  uint8_t buffer[16] = {};
  ValueType type{};
  uint32_t size = 7;
  EXPECT_EQ(reg.queryValue(Hive::LocalMachine, "Software\\V", "Path", &type, buffer, &size), Status::MoreData);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(buffer[0], 0) << "nothing is copied into a short buffer";
  size = 8;
  EXPECT_EQ(reg.queryValue(Hive::LocalMachine, "Software\\V", "Path", &type, buffer, &size), Status::Ok);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8), Value::string(u"abc").data);
  size = sizeof buffer;
  EXPECT_EQ(reg.queryValue(Hive::LocalMachine, "Software\\V", "Path", nullptr, buffer, &size), Status::Ok);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(reg.queryValue(Hive::LocalMachine, "Software\\V", "Path", &type, buffer, nullptr), Status::InvalidParameter);
  EXPECT_EQ(reg.queryValue(Hive::LocalMachine, "Software\\V", "Other", &type, buffer, &size), Status::NotFound);
  EXPECT_EQ(reg.queryValue(Hive::LocalMachine, "Software\\W", "Path", &type, buffer, &size), Status::NotFound);
}

TEST_F(RegistryTest, DwordsAreFourLittleEndianBytes) {
  ASSERT_EQ(reg.setValue(Hive::LocalMachine, "Software\\V", "Language", Value::dword(0x419)), Status::Ok);
  EXPECT_EQ(reg.getDword(Hive::LocalMachine, "Software\\V", "language"), 0x419u);
  EXPECT_EQ(reg.getString(Hive::LocalMachine, "Software\\V", "Language"), std::nullopt);
  uint8_t bytes[4];
  uint32_t size = 4;
  ValueType type{};
  ASSERT_EQ(reg.queryValue(Hive::LocalMachine, "Software\\V", "Language", &type, bytes, &size), Status::Ok);
  EXPECT_EQ(type, ValueType::Dword);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0x19, 0x04, 0, 0}));
  EXPECT_NE(readFile(dir / "HKLM64.reg").find("\"Language\"=dword:00000419"), std::string::npos);

  ASSERT_EQ(reg.setValue(Hive::LocalMachine, "Software\\V", "Text", Value::string("12")), Status::Ok);
  EXPECT_EQ(reg.getDword(Hive::LocalMachine, "Software\\V", "Text"), std::nullopt);
}

TEST_F(RegistryTest, DeletingKeysAndValues) {
  ASSERT_EQ(reg.setValue(Hive::CurrentUser, "A\\B\\C", "v", Value::dword(1)), Status::Ok);
  EXPECT_EQ(reg.deleteKey(Hive::CurrentUser, "A\\B"), Status::AccessDenied) << "a key with subkeys stays";
  EXPECT_EQ(reg.deleteValue(Hive::CurrentUser, "a\\b\\c", "V"), Status::Ok);
  EXPECT_EQ(reg.deleteValue(Hive::CurrentUser, "A\\B\\C", "v"), Status::NotFound);
  EXPECT_EQ(reg.deleteKey(Hive::CurrentUser, "A\\B\\C"), Status::Ok);
  EXPECT_EQ(reg.deleteKey(Hive::CurrentUser, "A\\B\\C"), Status::NotFound);
  ASSERT_EQ(reg.setValue(Hive::CurrentUser, "A\\B\\C", "v", Value::dword(1)), Status::Ok);
  EXPECT_EQ(reg.deleteTree(Hive::CurrentUser, "a"), Status::Ok);
  EXPECT_EQ(reg.keyExists(Hive::CurrentUser, "A"), Status::NotFound);
  EXPECT_EQ(reg.deleteKey(Hive::CurrentUser, ""), Status::AccessDenied);
}

TEST_F(RegistryTest, ReadOnlyKeysRefuseEveryWriteAtOrBelowThem) {
  const std::string locked = "SoftWare\\Valmora\\KelvianSteel\\2010";
  ASSERT_EQ(reg.setValue(Hive::CurrentUser, locked + "\\Sub", "Old", Value::string("x")), Status::Ok);
  ASSERT_EQ(reg.setReadOnly(Hive::CurrentUser, locked, true), Status::Ok);
  const std::string before = readFile(dir / "HKCU.reg");

  EXPECT_EQ(reg.setValue(Hive::CurrentUser, locked, "ProfileName", Value::string("K")), Status::AccessDenied);
  EXPECT_EQ(reg.setValue(Hive::CurrentUser, locked + "\\Startup", "K", Value::string("K")), Status::AccessDenied);
  EXPECT_EQ(reg.createKey(Hive::CurrentUser, locked), Status::AccessDenied);
  EXPECT_EQ(reg.createKey(Hive::CurrentUser, locked + "\\New"), Status::AccessDenied);
  EXPECT_EQ(reg.deleteValue(Hive::CurrentUser, locked + "\\Sub", "Old"), Status::AccessDenied);
  EXPECT_EQ(reg.deleteKey(Hive::CurrentUser, locked + "\\Sub"), Status::AccessDenied);
  EXPECT_EQ(reg.deleteTree(Hive::CurrentUser, "Software"), Status::AccessDenied);
  EXPECT_EQ(readFile(dir / "HKCU.reg"), before);

  EXPECT_EQ(reg.getString(Hive::CurrentUser, locked + "\\Sub", "Old"), "x");
  EXPECT_EQ(reg.setValue(Hive::CurrentUser, "Software\\Valmora", "Free", Value::string("y")), Status::Ok);
  EXPECT_EQ(reg.setReadOnly(Hive::CurrentUser, locked, false), Status::Ok);
  EXPECT_EQ(reg.setValue(Hive::CurrentUser, locked, "ProfileName", Value::string("K")), Status::Ok);
}

TEST_F(RegistryTest, ReadOnlyMarkerWrittenByHand) {
  writeFile(dir / "HKLM64.reg",
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valmora]\r\n"
            ";readonly\r\n"
            "\"BinPath\"=\"C:\\\\Valmora\\\\\"\r\n");
  EXPECT_EQ(reg.getString(Hive::LocalMachine, "Software\\Valmora", "BinPath"), "C:\\Valmora\\");
  EXPECT_EQ(reg.setValue(Hive::LocalMachine, "Software\\Valmora\\X", "v", Value::dword(1)), Status::AccessDenied);
}

TEST_F(RegistryTest, MissingRootFolderIsAnEmptyRegistryCreatedOnFirstWrite) {
  Registry fresh(dir / "not" / "yet");
  EXPECT_EQ(fresh.keyExists(Hive::CurrentUser, "Software"), Status::NotFound);
  EXPECT_EQ(fresh.getString(Hive::LocalMachine, "Software", "x"), std::nullopt);
  EXPECT_EQ(fresh.setValue(Hive::CurrentUser, "Software", "x", Value::string("1")), Status::Ok);
  EXPECT_EQ(fresh.getString(Hive::CurrentUser, "Software", "X"), "1");
}

TEST_F(RegistryTest, ReadingMissingHivesLeavesNoFilesAndTheUsersHiveIsTheUsersAlone) {
  for (Hive hive : {Hive::CurrentUser, Hive::LocalMachine, Hive::ClassesRoot}) {
    EXPECT_EQ(reg.keyExists(hive, "Software"), Status::NotFound);
    EXPECT_EQ(reg.hiveFileProblem(hive).kind, HiveFileProblem::Kind::None);
    EXPECT_EQ(reg.hiveFileProblem(hive).text, "");
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  ASSERT_EQ(reg.setValue(Hive::CurrentUser, "Software", "x", Value::string("1")), Status::Ok);
  ASSERT_EQ(reg.setValue(Hive::LocalMachine, "Software", "x", Value::string("1")), Status::Ok);
  const auto modeOf = [&](const char* file) { return std::filesystem::status(dir / file).permissions() & std::filesystem::perms::all; };
  using std::filesystem::perms;
  EXPECT_EQ(modeOf("HKCU.reg"), perms::owner_read | perms::owner_write);
  EXPECT_EQ(modeOf("HKLM64.reg"), perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
}

// A named pipe in the place of a hive file would hold every reader in open(): the hive is bad
// at once and its problem names the pipe. One in the place of the lock file holds nobody either.
TEST_F(RegistryTest, ANamedPipeAsAHiveOrItsLockIsNeverWaitedOn) {
  {
    const testing_support::NamedPipe pipe(dir / "HKCU.reg");
    EXPECT_TRUE(pipe.returnsAtOnce([&] {
      EXPECT_EQ(reg.keyExists(Hive::CurrentUser, "Software"), Status::BadFile);
      EXPECT_EQ(reg.setValue(Hive::CurrentUser, "Software", "x", Value::string("1")), Status::BadFile);
      const HiveFileProblem problem = reg.hiveFileProblem(Hive::CurrentUser);
      EXPECT_EQ(problem.kind, HiveFileProblem::Kind::Unreadable);
      EXPECT_EQ(problem.text, (dir / "HKCU.reg").string() + ": it is a named pipe, not a regular file");
    }));
    EXPECT_EQ(std::filesystem::status(dir / "HKCU.reg").type(), std::filesystem::file_type::fifo);
  }
  std::filesystem::remove(dir / "HKCU.reg.lock");
  const testing_support::NamedPipe lock(dir / "HKCU.reg.lock");
  EXPECT_TRUE(lock.returnsAtOnce([&] {
    EXPECT_EQ(reg.setValue(Hive::CurrentUser, "Software", "x", Value::string("1")), Status::Ok);
    EXPECT_EQ(reg.getString(Hive::CurrentUser, "Software", "x"), "1");
  }));
}

TEST_F(RegistryTest, NamesThatCannotBeStoredAreRefused) {
  EXPECT_EQ(reg.setValue(Hive::CurrentUser, "A", "two\nlines", Value::dword(1)), Status::InvalidParameter);
  EXPECT_EQ(reg.createKey(Hive::CurrentUser, "A\\two\nlines"), Status::InvalidParameter);
  EXPECT_FALSE(std::filesystem::exists(dir / "HKCU.reg"));
}

TEST(RegistryEnvironment, RootComesFromTheEnvironment) {
  {
    ScopedEnv root(Registry::kRootVariable, "/some/registry");
    EXPECT_EQ(Registry::fromEnvironment().root(), "/some/registry");
    EXPECT_TRUE(Registry::fromEnvironment(true).process32Bit());
  }
  ScopedEnv root(Registry::kRootVariable, "");
  ScopedEnv data("XDG_DATA_HOME", "/data/home");
  EXPECT_EQ(Registry::fromEnvironment().root(), "/data/home/steelsuite/registry");
}

}  // namespace
}  // namespace platform::registry

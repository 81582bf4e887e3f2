// Special folders: read from the registry stand-in, normalised, with XDG folders for the
// user's own and a clear error for unconfigured machine folders.
#include "platform/folders/folders.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace platform::folders;
using platform::registry::Hive;
using platform::registry::Registry;
using platform::registry::Value;

#include "tests/support/qt_printers.h"

namespace {

constexpr const char* kCurrentVersion = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

TEST(Folders, ReadsEveryFolderFromTheRegistry) {
  testing_support::TempDir dir;
  Registry reg(dir / "registry");
  const struct {
    Hive hive;
    const char* key;
    const char* name;
    const char* stored;
  } values[] = {
      {Hive::LocalMachine, kCurrentVersion, "CommonFilesDir", "/opt/host/Common Files"},
      {Hive::LocalMachine, kCurrentVersion, "CommonFilesDir (x86)", "/opt/host/Common Files (x86)/"},
      {Hive::LocalMachine, kCurrentVersion, "ProgramFilesDir", "/opt/host\\Program Files\\"},
      {Hive::LocalMachine, kCurrentVersion, "ProgramFilesDir (x86)", "/opt/host/Program Files (x86)"},
      {Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot", "/opt/host/Windows"},
      {Hive::LocalMachine, kShellFolders, "Common AppData", "/opt/host/ProgramData"},
      {Hive::CurrentUser, kShellFolders, "AppData", "/home/u/AppData/Roaming"},
      {Hive::CurrentUser, kShellFolders, "Local AppData", "/home/u/AppData/Local"},
      {Hive::CurrentUser, kShellFolders, "Personal", "/home/u/Документы"},
  };
  for (const auto& v : values) ASSERT_EQ(reg.setValue(v.hive, v.key, v.name, Value::string(std::string_view(v.stored))), platform::registry::Status::Ok);

  const struct {
    SpecialFolder folder;
    const char* expected;
  } cases[] = {
      {SpecialFolder::CommonProgramFiles, "/opt/host/Common Files"},
      {SpecialFolder::CommonProgramFilesX86, "/opt/host/Common Files (x86)"},
      {SpecialFolder::ProgramFiles, "/opt/host/Program Files"},
      {SpecialFolder::ProgramFilesX86, "/opt/host/Program Files (x86)"},
      {SpecialFolder::Windows, "/opt/host/Windows"},
      {SpecialFolder::System, "/opt/host/Windows/system32"},
      {SpecialFolder::CommonAppData, "/opt/host/ProgramData"},
      {SpecialFolder::AppData, "/home/u/AppData/Roaming"},
      {SpecialFolder::LocalAppData, "/home/u/AppData/Local"},
      {SpecialFolder::Documents, "/home/u/Документы"},
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_EQ(specialFolder(c.folder, reg, &error), QString::fromUtf8(c.expected)) << c.expected;
    EXPECT_TRUE(error.isEmpty());
  }
}

TEST(Folders, MissingValuesFallBackForTheUserAndFailClearlyForTheMachine) {
  testing_support::TempDir dir;
  testing_support::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
  testing_support::ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
  Registry reg(dir / "registry");
  QString error;
  EXPECT_EQ(specialFolder(SpecialFolder::AppData, reg, &error), QString::fromStdString((dir / "config").string()));
  EXPECT_EQ(specialFolder(SpecialFolder::LocalAppData, reg, &error), QString::fromStdString((dir / "data").string()));
  EXPECT_FALSE(specialFolder(SpecialFolder::Documents, reg, &error).isEmpty());
  EXPECT_TRUE(error.isEmpty());

  for (SpecialFolder f : {SpecialFolder::CommonProgramFiles, SpecialFolder::ProgramFilesX86, SpecialFolder::Windows,
                          SpecialFolder::System, SpecialFolder::CommonAppData}) {
    error.clear();
    EXPECT_TRUE(specialFolder(f, reg, &error).isEmpty());
    EXPECT_TRUE(error.contains("HKEY_LOCAL_MACHINE")) << error.toStdString();
  }
  specialFolder(SpecialFolder::ProgramFilesX86, reg, &error);
  EXPECT_TRUE(error.contains("\"ProgramFilesDir (x86)\"")) << error.toStdString();
}

}  // namespace

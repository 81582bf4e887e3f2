// The built launchers on the sample installation: AutoCAD (a recording stand-in here) starts
// with the expected arguments and search path, after the host's registrations and repair.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <QProcess>

#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "tests/support/sample_installation.h"

namespace {

namespace fs = std::filesystem;
using platform::registry::Hive;

struct Recorded {
  std::vector<std::string> arguments;
  std::string path;
};

// Waits for the stand-in's record: the launcher does not wait for AutoCAD.
std::optional<Recorded> waitForRecord(const fs::path& file) {
  for (int i = 0; i < 200 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ifstream in(file);
  if (!in) return std::nullopt;
  Recorded recorded;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("arg=", 0) == 0) recorded.arguments.push_back(line.substr(4));
    if (line.rfind("PATH=", 0) == 0) recorded.path = line.substr(5);
  }
  return recorded;
}

class LauncherProcess : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const fs::path acad = sample.root() / "ProgramFiles/Autodesk/AutoCAD2010/ACAD.exe";
    fs::create_directories(acad.parent_path());
    fs::copy_file(testing_support::binaryDir() / "tests/pelvar/launcher/pelvar_fake_acad", acad,
                  fs::copy_options::overwrite_existing);
  }
  int runLauncher(const QStringList& arguments) {
    const QString program = QString::fromStdString((testing_support::binaryDir() / "pelvar" / GetParam()).string());
    QString error;
    const int code = platform::process::runAndWait(program, arguments, {}, nullptr, &error, nullptr, 30000);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return code;
  }
  std::string hkcu(const std::string& key, const std::string& name) {
    return platform::registry::Registry(sample.registryRoot()).getString(Hive::CurrentUser, key, name).value_or("<none>");
  }

  testing_support::SampleInstallation sample;
  testing_support::TempDir out;
  testing_support::ScopedEnv record{"PELVAR_ACAD_RECORD", (out / "record.txt").string()};
  testing_support::ScopedEnv path{"PATH", "/usr/bin:/opt/Valmora/KelvianSteel/2009/Bin:/bin"};
};

TEST_P(LauncherProcess, StartsAutocadWithHostFoldersFirstOnThePath) {
  const bool x86 = std::string(GetParam()) == "pelvar-x86";
  ASSERT_EQ(runLauncher({"-p", "My Profile", "/AcadVer", "18", "$(touch never)"}), 0);
  const auto recorded = waitForRecord(out / "record.txt");
  ASSERT_TRUE(recorded) << "AutoCAD was not started";
  EXPECT_EQ(recorded->arguments, (std::vector<std::string>{"/nologo", "-p", "My Profile", "$(touch never)"}));
  const std::string host = sample.hostRoot().string();
  EXPECT_EQ(recorded->path, host + "/Tavrina/Bin/:/usr/bin:/bin");

  // The start-up value names a module of the host that exists, for this launcher's AutoCAD.
  const std::string startup = hkcu("SoftWare\\Valmora\\KelvianSteel\\2010\\Startup", "KelvianSteel");
  EXPECT_EQ(startup, host + (x86 ? "/Steel/BIN/KelvianSteel9x86.arx" : "/Steel/BIN/KelvianSteel9x64.arx"));
  EXPECT_TRUE(fs::exists(startup)) << startup;
  const std::string loader = hkcu(
      "Software\\Autodesk\\AutoCAD\\R18.0\\ACAD-8001:409\\Applications\\MirelStartupLoader", "LOADER");
  EXPECT_EQ(loader, host + (x86 ? "/CommonFilesX86/Valmora/MirelStartupLoader9x86.arx"
                                : "/CommonFiles/Valmora/MirelStartupLoader9x64.arx"));
  EXPECT_TRUE(fs::exists(loader)) << loader;

  // The repair re-applied the product's per-user defaults.
  EXPECT_EQ(hkcu("Software\\Valmora\\KelvianSteel\\2010", "ProfDescription"), "KelvianSteel Profile");
  EXPECT_TRUE(fs::exists(sample.root() / "user/AppData/Valmora/KelvianSteel/2010/UserSettings.ini"));
  EXPECT_FALSE(fs::exists("never"));
}

std::string fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// AutoCAD 2009 of the sample is registered in a folder that does not hold its program: the launcher
// names the release and the program (or, in the 32-bit view, which has no AutoCAD 2009, says so) in
// one line and ends with a failure code. Nothing is written for it: the user's hive and the product
// databases stay as they were.
TEST_P(LauncherProcess, AnAutocadWhoseProgramIsNotThereIsNamedAndNothingIsWritten) {
  const bool x86 = std::string(GetParam()) == "pelvar-x86";
  const fs::path userHive = sample.registryRoot() / "HKCU.reg";
  const fs::path database = sample.hostRoot() / "Tavrina/Data/MirelRules.mdb";
  const std::string hiveBefore = fileBytes(userHive), databaseBefore = fileBytes(database);
  QProcess launcher;
  launcher.start(QString::fromStdString((testing_support::binaryDir() / "pelvar" / GetParam()).string()),
                 {"/AcadVer", "R17.2"});
  ASSERT_TRUE(launcher.waitForFinished(30000));
  EXPECT_EQ(launcher.exitCode(), 1);
  const std::string program = (sample.root() / "ProgramFiles/Autodesk/AutoCAD2009/ACAD.exe").string();
  EXPECT_EQ(launcher.readAllStandardError().toStdString(),
            x86 ? "AutoCAD is not started: AutoCAD R17.2 is not registered in the 32-bit view.\n"
                : "AutoCAD R17.2 is not started: " + program + ": file not found.\n");
  EXPECT_EQ(fileBytes(userHive), hiveBefore);
  EXPECT_EQ(fileBytes(database), databaseBefore);
}

// The processes whose program is that file (an AutoCAD the launcher started from this installation).
std::vector<pid_t> processesOf(const fs::path& program) {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (fs::read_symlink(entry.path() / "exe", ec) == program) pids.push_back(std::stoi(name));
  }
  return pids;
}

std::vector<std::string> zeroSeparated(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> items;
  for (std::string item; std::getline(in, item, '\0');) items.push_back(item);
  return items;
}

// With the real CAD stand-in: it comes up as AutoCAD with "/nologo" and the host folders first
// on its search path.
TEST(LauncherWithCadHost, StartsTheCadStandInAsAutocad) {
  testing_support::SampleInstallation sample(testing_support::SampleInstallation::Options{.programs = true});
  const fs::path acad = sample.root() / "ProgramFiles/Autodesk/AutoCAD2010/ACAD.exe";
  if (!fs::exists(acad)) GTEST_SKIP() << "cadhost is not built";
  testing_support::ScopedEnv path{"PATH", "/usr/bin:/bin"};
  const QString pelvar = QString::fromStdString((sample.hostRoot() / "Tavrina/Bin/pelvar").string());
  ASSERT_EQ(platform::process::runAndWait(pelvar, {"/AcadVer", "R18.0\\ACAD-8001:409"}, {}, nullptr, nullptr, nullptr, 30000), 0);
  std::vector<pid_t> pids;
  for (int i = 0; i < 200 && pids.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pids = processesOf(fs::canonical(acad));
  }
  ASSERT_EQ(pids.size(), 1u) << "AutoCAD was not started";
  const auto arguments = zeroSeparated("/proc/" + std::to_string(pids[0]) + "/cmdline");
  const auto environment = zeroSeparated("/proc/" + std::to_string(pids[0]) + "/environ");
  ::kill(pids[0], SIGTERM);
  EXPECT_EQ(std::vector<std::string>(arguments.begin() + 1, arguments.end()), std::vector<std::string>{"/nologo"});
  EXPECT_NE(std::find(environment.begin(), environment.end(), "PATH=" + sample.hostRoot().string() + "/Tavrina/Bin/:/usr/bin:/bin"),
            environment.end());
}

INSTANTIATE_TEST_SUITE_P(Flavours, LauncherProcess, testing::Values("pelvar", "pelvar-x86"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "pelvar" ? std::string("X64") : std::string("X86");
                         });

}  // namespace

// The whole launcher run with a recording installer and process starter.
#include "pelvar/launcher.h"
#include "pelvar/report_message.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "tests/pelvar/few_files_left.h"
#include "tests/pelvar/launcher/registry_fixture.h"

namespace pelvar {
namespace {

using namespace testing_registry;

const std::string kProduct = "Software\\Autodesk\\AutoCAD\\R18.0\\ACAD-8001:409";
const std::string kStartup = "SoftWare\\Valmora\\KelvianSteel\\2010\\Startup";

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LauncherTest : public RegistryTest {
 protected:
  void SetUp() override {
    set(Hive::CurrentUser, "Software\\Autodesk\\AutoCAD", "CurVer", "R18.0");
    set(Hive::CurrentUser, "Software\\Autodesk\\AutoCAD\\R18.0", "CurVer", "ACAD-8001:409");
    createKey(Hive::CurrentUser, kProduct);
    set(Hive::LocalMachine, kProduct, "AcadLocation", program("acad2010").parent_path().string(), View::Force64);
    set(Hive::LocalMachine, kProduct, "AcadLocation", program("acad2010x86").parent_path().string(), View::Force32);
    const std::string environment = "Software\\Valmora\\KelvianSteel\\2010\\Environment";
    for (View view : {View::Force64, View::Force32}) {
      set(Hive::LocalMachine, environment, "BinPath", view == View::Force64 ? "/host64\\" : "/host32\\", view);
      set(Hive::LocalMachine, environment, "AddPath", view == View::Force64 ? "/host64/Bin" : "/host32/Bin", view);
    }
    set(Hive::LocalMachine, "SOFTWARE\\Valmora\\KelvianSteel\\2010\\Products", "{A}", "", View::Force32);
    set(Hive::ClassesRoot, "CLSID\\{4996A28C-5085-4349-8D86-81F00F3376F5}\\InprocServer32", "",
        "/host/Steel/BIN/MirelComServer.dll");
  }

  // An AutoCAD program in a folder of the test's own, made on the first call.
  std::filesystem::path program(const std::string& folder) const {
    const auto file = root() / "programs" / folder / "ACAD.exe";
    std::filesystem::create_directories(file.parent_path());
    if (!std::filesystem::exists(file)) std::ofstream(file) << "#!/bin/sh\n";
    return file;
  }

  // Runs the launcher; true when it started AutoCAD. The lines it reports are in `reports`.
  bool run(const char16_t* commandLine, Flavour flavour = Flavour::X64()) {
    auto reg = registry(flavour.Is32BitProcess());
    const LauncherServices services{
        reg,
        flavour,
        [](CommonFilesFolder f) { return MrvString(f == CommonFilesFolder::X86 ? u"/cf86" : u"/cf"); },
        installer,
        13,
        [this] { ++updates; },
        [this](const MrvString& exe, const std::vector<MrvString>& args) {
          if (!startFailure.IsEmpty()) return startFailure;
          executable = exe.ToUtf8();
          for (const MrvString& a : args) arguments.push_back(a.ToUtf8());
          path = MrvString::FromUtf8(std::getenv("PATH") ? std::getenv("PATH") : "").ToUtf8();
          return MrvString();
        }};
    reports.clear();
    const ScopedReportSink sink([this](const MrvString& line) { reports.push_back(line.ToUtf8()); });
    const int code = RunLauncher(services, commandLine);
    EXPECT_EQ(code, executable.empty() ? kAutocadNotStarted : 0);
    return !executable.empty();
  }

  testing_support::ScopedEnv pathEnv{"PATH", "/usr/bin:/opt/Valmora/KelvianSteel/2009:/bin"};
  platform::installer::RecordingInstaller installer;
  int updates = 0;
  MrvString startFailure;  // what the starter answers; empty: AutoCAD starts
  std::string executable, path;
  std::vector<std::string> arguments, reports;
};

TEST_F(LauncherTest, PreparesEverythingAndStartsAutocad) {
  ASSERT_TRUE(run(u"-p \"My Profile\" /AcadVer R18.0\\ACAD-8001:409 drawing.dwg"));
  EXPECT_EQ(executable, program("acad2010").string());
  EXPECT_EQ(reports, std::vector<std::string>{});
  EXPECT_EQ(arguments, (std::vector<std::string>{"/nologo", "-p", "My Profile", "drawing.dwg"}));
  EXPECT_EQ(path, "/host64/Bin:/usr/bin:/bin");
  EXPECT_EQ(value(Hive::CurrentUser, kStartup, "KelvianSteel"),
            Value::string(u"/host64/Steel/BIN/KelvianSteel9x64.arx", false));
  EXPECT_EQ(value(Hive::CurrentUser, "SoftWare\\Valmora\\KelvianSteel\\2010", "ProfileName"),
            Value::string(u"KelvianSteel"));
  EXPECT_TRUE(keyExists(Hive::CurrentUser, kProduct + "\\Applications\\MirelStartupLoader"));
  EXPECT_EQ(installer.calls, (std::vector<platform::installer::RecordingInstaller::Call>{{"{A}", 0x100}}));
  EXPECT_EQ(updates, 1);
}

TEST_F(LauncherTest, ADamagedHiveIsNamedOnceAndNothingElseRuns) {
  const auto hive = registry(false).hiveFile(Hive::LocalMachine, View::Force32);
  {
    std::ofstream file(hive, std::ios::binary | std::ios::app);
    file << "\n[HKEY_LOCAL_MACHINE\\broken\n\"Value\"=dword:zz\n";
  }
  EXPECT_FALSE(run(u""));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].rfind("The registry file is damaged: " + hive.string() + ":", 0), 0u) << reports[0];
  EXPECT_EQ(updates, 0);
}

// A hive file that is no regular file, in place of a damaged one, was never read: it is named
// as one that cannot be read, and nothing else runs either.
TEST_F(LauncherTest, AHiveThatIsNoRegularFileIsNamedAsUnreadableNotDamaged) {
  const auto hive = registry().hiveFile(Hive::LocalMachine, View::Force64);
  const struct {
    const char* what;
    std::function<void()> make;
    std::string reason;
  } cases[] = {
      {"named pipe", [&] { ::mkfifo(hive.c_str(), 0600); }, "it is a named pipe, not a regular file"},
      {"folder", [&] { std::filesystem::create_directory(hive); }, "it is a folder"},
      {"device", [&] { std::filesystem::create_symlink("/dev/null", hive); }, "it is a device, not a regular file"},
      {"socket",
       [&] {
         const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(hive.string().size(), sizeof address.sun_path);
         std::strcpy(address.sun_path, hive.c_str());
         ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(listening);
       },
       "it is a socket, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(hive);
    c.make();
    EXPECT_FALSE(run(u""));
    EXPECT_EQ(reports, std::vector<std::string>{"The registry file cannot be read: " + hive.string() + ": " + c.reason});
    EXPECT_EQ(updates, 0);
  }
}

TEST_F(LauncherTest, X86LauncherUsesThe32BitRegistry) {
  ASSERT_TRUE(run(u"", Flavour::X86()));
  EXPECT_EQ(executable, program("acad2010x86").string());
  EXPECT_EQ(arguments, (std::vector<std::string>{"/nologo"}));
  EXPECT_EQ(path, "/host32/Bin:/usr/bin:/bin");
  EXPECT_EQ(value(Hive::CurrentUser, kStartup, "KelvianSteel"),
            Value::string(u"/host32/Steel/BIN/KelvianSteel9x86.arx", false));
  EXPECT_EQ(value(Hive::CurrentUser, kProduct + "\\Applications\\MirelStartupLoader", "LOADER"),
            Value::string(u"/cf/Valmora/MirelStartupLoader9x86.arx", false));
}

// Where no AutoCAD can be started, nothing is written for it and nothing runs; one line says why.
TEST_F(LauncherTest, NoAutocadToStartIsToldInOneLineAndNothingIsWritten) {
  const auto hiveFile = [&](Hive hive, View view) { return registry().hiveFile(hive, view); };
  const struct {
    const char* what;
    const char16_t* commandLine;
    Flavour flavour;
    std::function<void()> make;
    std::string report;
  } cases[] = {
      {"a release not registered", u"/AcadVer R99.0", Flavour::X64(), [] {},
       "AutoCAD is not started: AutoCAD R99.0 is not registered."},
      {"a product code not registered", u"/AcadVer R17.2\\ACAD-7001:409", Flavour::X64(), [] {},
       "AutoCAD is not started: AutoCAD R17.2\\ACAD-7001:409 is not registered."},
      {"no release after /AcadVer", u"-p x /AcadVer", Flavour::X64(), [] {},
       "AutoCAD is not started: /AcadVer is given without a release (such as /AcadVer R18.0)."},
      {"no AutoCAD of the user", u"", Flavour::X64(),
       [&] { ASSERT_EQ(registry().deleteTree(Hive::CurrentUser, "Software\\Autodesk"), Status::Ok); },
       "AutoCAD is not started: no AutoCAD is registered for this user."},
      {"none in the 32-bit view", u"", Flavour::X86(),
       [&] { ASSERT_EQ(registry().deleteTree(Hive::LocalMachine, "Software\\Autodesk", View::Force32), Status::Ok); },
       "AutoCAD is not started: AutoCAD R18.0 is not registered in the 32-bit view."},
      {"no folder of AutoCAD", u"", Flavour::X64(),
       [&] {
         ASSERT_EQ(registry().deleteValue(Hive::LocalMachine, kProduct, "AcadLocation", View::Force64), Status::Ok);
       },
       "AutoCAD is not started: AutoCAD R18.0 has no folder (AcadLocation) in the registry."},
      {"the user's hive file missing", u"", Flavour::X64(),
       [&] { std::filesystem::remove(hiveFile(Hive::CurrentUser, View::Default)); },
       "The user registry file is missing: " + hiveFile(Hive::CurrentUser, View::Default).string()},
      {"the machine's hive file missing", u"", Flavour::X64(),
       [&] { std::filesystem::remove(hiveFile(Hive::LocalMachine, View::Force64)); },
       "The machine registry file is missing: " + hiveFile(Hive::LocalMachine, View::Force64).string()},
      {"the 32-bit machine hive file missing", u"", Flavour::X86(),
       [&] { std::filesystem::remove(hiveFile(Hive::LocalMachine, View::Force32)); },
       "The machine registry file is missing: " + hiveFile(Hive::LocalMachine, View::Force32).string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();  // each case begins with the fixture's registry, its files written afresh
    c.make();
    const auto userHive = hiveFile(Hive::CurrentUser, View::Default);
    const std::string userBefore = std::filesystem::exists(userHive) ? FileBytes(userHive) : "";
    EXPECT_FALSE(run(c.commandLine, c.flavour));
    EXPECT_EQ(reports, std::vector<std::string>{c.report});
    EXPECT_EQ(std::filesystem::exists(userHive) ? FileBytes(userHive) : "", userBefore);
    EXPECT_TRUE(installer.calls.empty());
    EXPECT_EQ(updates, 0);
  }
}

// An AutoCAD registered in a folder that does not hold its program, or whose start fails: the
// release and the program are named in one line. Nothing is written for one that is not there.
TEST_F(LauncherTest, AnAutocadProgramThatIsNotThereOrDoesNotStartIsNamed) {
  const std::string missing = (root() / "programs" / "gone" / "ACAD.exe").string();
  set(Hive::LocalMachine, kProduct, "AcadLocation", (root() / "programs" / "gone").string(), View::Force64);
  EXPECT_FALSE(run(u"/AcadVer R18.0"));
  EXPECT_EQ(reports, std::vector<std::string>{"AutoCAD R18.0 is not started: " + missing + ": file not found."});
  EXPECT_FALSE(keyExists(Hive::CurrentUser, kStartup));
  EXPECT_FALSE(keyExists(Hive::CurrentUser, kProduct + "\\Applications"));
  EXPECT_EQ(updates, 0);

  set(Hive::LocalMachine, kProduct, "AcadLocation", program("acad2010").parent_path().string(), View::Force64);
  startFailure = u"the file is not an executable program";
  EXPECT_FALSE(run(u""));
  EXPECT_EQ(reports, std::vector<std::string>{"AutoCAD R18.0 is not started: " + program("acad2010").string() +
                                              ": the file is not an executable program."});
}

// Out of files, every step fails with a cause of its own (a registry file that cannot be read, a key
// not found): the limit is told, once, as the cause.
TEST_F(LauncherTest, AtTheLimitOfOpenFilesTheLimitIsTheCauseTold) {
  if (testing_files::kSanitizersNeedDescriptors) GTEST_SKIP() << "the sanitizers need descriptors of their own";
  const testing_files::FewFilesLeft few(0);
  const std::string limit = std::to_string(few.Limit());
  EXPECT_FALSE(run(u""));
  EXPECT_EQ(reports, std::vector<std::string>{
                         "AutoCAD is not started: the launcher may open no more files (its limit of open files is " +
                         limit + ", see ulimit -n)."});
  EXPECT_EQ(updates, 0);
}

TEST_F(LauncherTest, RefusedStartupKeyEndsTheRunBeforeAutocadStarts) {
  ASSERT_EQ(registry().setReadOnly(Hive::CurrentUser, kStartup, true), Status::Ok);
  EXPECT_FALSE(run(u""));
  EXPECT_EQ(reports, std::vector<std::string>{"AutoCAD is not started: the registry key HKEY_CURRENT_USER\\" +
                                              kStartup + " cannot be written (access to the registry key is denied)."});
  EXPECT_FALSE(value(Hive::CurrentUser, kStartup, "KelvianSteel"));
  EXPECT_FALSE(keyExists(Hive::CurrentUser, kProduct + "\\Applications"));
  EXPECT_TRUE(installer.calls.empty());
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(std::string(std::getenv("PATH")), "/usr/bin:/opt/Valmora/KelvianSteel/2009:/bin");
}

TEST_F(LauncherTest, RefusedProfileKeyEndsTheRunBeforeAutocadStarts) {
  // The profile key lies above the start-up key; refusing it refuses both.
  createKey(Hive::CurrentUser, kStartup);
  ASSERT_EQ(registry().setReadOnly(Hive::CurrentUser, "SoftWare\\Valmora\\KelvianSteel\\2010", true), Status::Ok);
  EXPECT_FALSE(run(u""));
  EXPECT_EQ(reports, std::vector<std::string>{"AutoCAD is not started: the registry key HKEY_CURRENT_USER\\" +
                                              kStartup + " cannot be written (access to the registry key is denied)."});
  EXPECT_EQ(updates, 0);
}

TEST_F(LauncherTest, UnknownReleaseWritesStartupWithoutSuffixAndStillStarts) {
  set(Hive::CurrentUser, "Software\\Autodesk\\AutoCAD", "CurVer", "R19.0");
  set(Hive::CurrentUser, "Software\\Autodesk\\AutoCAD\\R19.0", "CurVer", "ACAD-9001:409");
  createKey(Hive::CurrentUser, "Software\\Autodesk\\AutoCAD\\R19.0\\ACAD-9001:409");
  set(Hive::LocalMachine, "Software\\Autodesk\\AutoCAD\\R19.0\\ACAD-9001:409", "AcadLocation",
      program("acad2011").parent_path().string(), View::Force64);
  ASSERT_TRUE(run(u""));
  EXPECT_EQ(value(Hive::CurrentUser, kStartup, "KelvianSteel"), Value::string(u"/host64/Steel/BIN/KelvianSteel", false));
  EXPECT_FALSE(keyExists(Hive::CurrentUser, "Software\\Autodesk\\AutoCAD\\R19.0\\ACAD-9001:409\\Applications"));
  EXPECT_EQ(updates, 1);
}

}  // namespace
}  // namespace pelvar

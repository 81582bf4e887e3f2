// The launcher's run in its fixed order; only three failures end it before AutoCAD starts.
#include "pelvar/launcher.h"

#include "pelvar/acad_detection.h"
#include "pelvar/command_line.h"
#include "pelvar/host_environment.h"
#include "pelvar/installation_repair.h"
#include "pelvar/report_message.h"
#include "pelvar/search_path.h"

namespace pelvar {

namespace {

// AutoCAD gets its command line as arguments: "/nologo" and the launcher's remaining ones,
// each as the user gave it; no shell sees them.
void LaunchProcess(const ProcessStarter& start, const MrvString& executablePath, const MrvString& commandLine) {
  start(executablePath, SplitCommandLine(commandLine));
}

// Every read of a hive that is damaged, or cannot be read at all, fails: each one is named once,
// with what is wrong with it, rather than seen through the failures it causes later. True when
// all read well.
bool HivesReadWell(const platform::registry::Registry& registry) {
  using Kind = platform::registry::HiveFileProblem::Kind;
  bool well = true;
  const std::pair<Hive, View> hives[] = {{Hive::CurrentUser, View::Default},
                                         {Hive::ClassesRoot, View::Default},
                                         {Hive::LocalMachine, View::Force64},
                                         {Hive::LocalMachine, View::Force32}};
  for (const auto& [hive, view] : hives) {
    const platform::registry::HiveFileProblem problem = registry.hiveFileProblem(hive, view);
    if (problem.kind == Kind::None) continue;
    // A named pipe, a folder or a refused file is no damaged hive: its text was never seen.
    const char* heading = problem.kind == Kind::Damaged ? "The registry file is damaged: " : "The registry file cannot be read: ";
    ReportMessage(MrvString::FromUtf8(heading + problem.text));
    well = false;
  }
  return well;
}

}  // namespace

int RunLauncher(const LauncherServices& services, const MrvString& launcherCommandLine) {
  if (!HivesReadWell(services.registry)) return 0;
  MrvString commandLine = launcherCommandLine;
  MrvString productKey, executablePath;
  bool is64 = false;
  const int releaseIndex =
      AcadDetection(services.registry, services.flavour).DetectAcad(commandLine, productKey, executablePath, is64);
  if (executablePath.IsEmpty()) return 0;

  if (services.registry.createKey(Hive::CurrentUser, StartupKeyPath().ToUtf8()) != platform::registry::Status::Ok)
    return 0;
  const MrvString binPath = GetBinPath(services.registry, is64 ? View::Default : services.flavour.Wow64View32());
  WriteStartupValues(services.registry, binPath, releaseIndex, is64);
  if (!OpenForWrite(services.registry, Hive::CurrentUser, ProfileKeyPath())) return 0;
  WriteProfileValues(services.registry);

  AcadRegistration(services.registry, services.flavour, services.commonFiles)
      .RegisterAcadApplications(productKey, releaseIndex, is64);
  InstallationRepair(services.registry, services.flavour, services.commonFiles, services.installer,
                     services.ownMajorVersion)
      .RepairInstalledProducts();
  if (services.runDatabaseUpdate) services.runDatabaseUpdate();
  UpdateProcessPath(services.registry);

  LaunchProcess(services.startProcess, executablePath, commandLine);
  return 0;
}

}  // namespace pelvar

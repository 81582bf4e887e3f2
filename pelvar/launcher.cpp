// The launcher's run in its fixed order; only three failures end it before AutoCAD starts.
#include "pelvar/launcher.h"

#include "pelvar/acad_detection.h"
#include "pelvar/command_line.h"
#include "pelvar/host_environment.h"
#include "pelvar/installation_repair.h"
#include "pelvar/search_path.h"

namespace pelvar {

namespace {

// AutoCAD gets its command line as arguments: "/nologo" and the launcher's remaining ones,
// each as the user gave it; no shell sees them.
void LaunchProcess(const ProcessStarter& start, const MrvString& executablePath, const MrvString& commandLine) {
  start(executablePath, SplitCommandLine(commandLine));
}

}  // namespace

int RunLauncher(const LauncherServices& services, const MrvString& launcherCommandLine) {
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

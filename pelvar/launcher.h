// One run of the launcher, from the command line to AutoCAD started: detection, the host's
// registrations, the per-user repair, the database update, the search path and the start.
#pragma once

#include <functional>
#include <vector>

#include "pelvar/acad_registration.h"
#include "pelvar/flavour.h"
#include "platform/installer/installer.h"

namespace pelvar {

// Starts a program without waiting for it; false when it could not be started.
using ProcessStarter = std::function<bool(const MrvString& executable, const std::vector<MrvString>& arguments)>;

// What the run works with; the program's main wires the real ones, tests their own.
struct LauncherServices {
  Registry& registry;
  Flavour flavour;
  CommonFilesLookup commonFiles;
  platform::installer::Installer& installer;
  int ownMajorVersion;  // the launcher's own file version's major number
  // The database update step; it reports its own failures and never stops the run. Empty
  // means no update engine: the run goes on as after a failed update.
  std::function<void()> runDatabaseUpdate;
  ProcessStarter startProcess;
};

// The whole run for the launcher's command line (its arguments, without the program path).
// Shows nothing and always returns 0; AutoCAD is started only when it was found and the
// host's start-up and profile keys could be written.
int RunLauncher(const LauncherServices& services, const MrvString& commandLine);

}  // namespace pelvar

// One run of the launcher, from the command line to AutoCAD started: detection, the host's
// registrations, the per-user repair, the database update, the search path and the start.
#pragma once

#include <functional>
#include <vector>

#include "pelvar/acad_registration.h"
#include "pelvar/flavour.h"
#include "platform/installer/installer.h"

namespace pelvar {

// Starts a program without waiting for it; why it could not be started, or the empty text.
using ProcessStarter = std::function<MrvString(const MrvString& executable, const std::vector<MrvString>& arguments)>;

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
// Shows nothing; AutoCAD is started only when the user's and the machine's registry files are
// there and read well, AutoCAD was found with its program, and the host's start-up and profile
// keys could be written. Returns 0 when AutoCAD was started, else kAutocadNotStarted, with one
// line that says why.
inline constexpr int kAutocadNotStarted = 1;
int RunLauncher(const LauncherServices& services, const MrvString& commandLine);

}  // namespace pelvar

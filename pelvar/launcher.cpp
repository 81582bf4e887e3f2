// The launcher's run in its fixed order; each failure that ends it before AutoCAD starts is told
// in one line.
#include "pelvar/launcher.h"

#include <vector>

#include "common/file_kind.h"
#include "pelvar/acad_detection.h"
#include "pelvar/command_line.h"
#include "pelvar/host_environment.h"
#include "pelvar/installation_repair.h"
#include "pelvar/open_files_limit.h"
#include "pelvar/report_message.h"
#include "pelvar/search_path.h"

namespace pelvar {

namespace {

// AutoCAD gets its command line as arguments: "/nologo" and the launcher's remaining ones,
// each as the user gave it; no shell sees them. Why it did not start, or the empty text.
MrvString LaunchProcess(const ProcessStarter& start, const MrvString& executablePath, const MrvString& commandLine) {
  return start(executablePath, SplitCommandLine(commandLine));
}

// Every read of a hive that is damaged, or cannot be read at all, fails: each one is named once,
// with what is wrong with it, rather than seen through the failures it causes later. So is a
// missing file of the two hives everything is read from, the user's and the machine's in the
// launcher's own view, which the registry takes for an empty hive. No lines when all read well.
std::vector<MrvString> HiveProblems(const platform::registry::Registry& registry) {
  using Kind = platform::registry::HiveFileProblem::Kind;
  std::vector<MrvString> lines;
  const std::pair<Hive, View> hives[] = {{Hive::CurrentUser, View::Default},
                                         {Hive::ClassesRoot, View::Default},
                                         {Hive::LocalMachine, View::Force64},
                                         {Hive::LocalMachine, View::Force32}};
  for (const auto& [hive, view] : hives) {
    const platform::registry::HiveFileProblem problem = registry.hiveFileProblem(hive, view);
    if (problem.kind == Kind::None) continue;
    // A named pipe, a folder or a refused file is no damaged hive: its text was never seen.
    const char* heading = problem.kind == Kind::Damaged ? "The registry file is damaged: " : "The registry file cannot be read: ";
    lines.push_back(MrvString::FromUtf8(heading + problem.text));
  }
  if (!lines.empty()) return lines;
  for (const auto& [hive, heading] : {std::pair{Hive::CurrentUser, u"The user registry file is missing: "},
                                      std::pair{Hive::LocalMachine, u"The machine registry file is missing: "}}) {
    const std::filesystem::path file = registry.hiveFile(hive, View::Default);
    if (common::fileKind(file) == common::FileKind::Missing)
      lines.push_back(MrvString(heading) + ShownInReport(MrvString::FromUtf8(file.string())));
  }
  return lines;
}

// Tells why AutoCAD is not started. Out of files, every step fails with a cause of its own (a
// registry file that cannot be read, a key not found, a start that fails): the limit is the cause.
int NotStarted(const std::vector<MrvString>& lines) {
  if (AtOpenFilesLimit()) {
    ReportMessage(u"AutoCAD is not started: " + OpenFilesLimitWords() + u".");
  } else {
    for (const MrvString& line : lines) ReportMessage(line);
  }
  return kAutocadNotStarted;
}

}  // namespace

int RunLauncher(const LauncherServices& services, const MrvString& launcherCommandLine) {
  if (const std::vector<MrvString> problems = HiveProblems(services.registry); !problems.empty())
    return NotStarted(problems);
  MrvString commandLine = launcherCommandLine;
  MrvString productKey, executablePath;
  bool is64 = false;
  const AcadDetection detection(services.registry, services.flavour);
  const int releaseIndex = detection.DetectAcad(commandLine, productKey, executablePath, is64);
  if (executablePath.IsEmpty())
    return NotStarted(
        {u"AutoCAD is not started: " + ShownInReport(detection.WhyNotFound(launcherCommandLine, productKey)) + u"."});
  // Nothing is written for an AutoCAD whose program is not there.
  const MrvString release = AcadDetection::ReleaseOfProductKey(productKey);
  const MrvString autocad = release.IsEmpty() ? MrvString(u"AutoCAD") : u"AutoCAD " + ShownInReport(release);
  const auto notStarted = [&](const MrvString& why) {
    return NotStarted({MrvString().Format(u"%s is not started: %s: %s.", autocad, ShownInReport(executablePath),
                                          ShownInReport(why))});
  };
  if (const char* reason = common::notRegularFileReason(common::fileKind(executablePath.ToUtf8())))
    return notStarted(MrvString::FromUtf8(reason));

  const MrvString startupKey = StartupKeyPath();
  if (const auto status = services.registry.createKey(Hive::CurrentUser, startupKey.ToUtf8());
      status != platform::registry::Status::Ok)
    return NotStarted(
        {MrvString().Format(u"AutoCAD is not started: the registry key HKEY_CURRENT_USER\\%s cannot be written (%s).",
                            startupKey, MrvString::FromUtf8(platform::registry::statusText(status)))});
  const MrvString binPath = GetBinPath(services.registry, is64 ? View::Default : services.flavour.Wow64View32());
  WriteStartupValues(services.registry, binPath, releaseIndex, is64);
  if (!OpenForWrite(services.registry, Hive::CurrentUser, ProfileKeyPath()))
    return NotStarted({MrvString().Format(
        u"AutoCAD is not started: the registry key HKEY_CURRENT_USER\\%s cannot be written.", ProfileKeyPath())});
  WriteProfileValues(services.registry);

  AcadRegistration(services.registry, services.flavour, services.commonFiles)
      .RegisterAcadApplications(productKey, releaseIndex, is64);
  InstallationRepair(services.registry, services.flavour, services.commonFiles, services.installer,
                     services.ownMajorVersion)
      .RepairInstalledProducts();
  if (services.runDatabaseUpdate) services.runDatabaseUpdate();
  UpdateProcessPath(services.registry);

  if (const MrvString failure = LaunchProcess(services.startProcess, executablePath, commandLine); !failure.IsEmpty())
    return notStarted(failure);
  return 0;
}

}  // namespace pelvar

// The launcher program: prepares AutoCAD and the host product, then starts AutoCAD. Built
// twice from this file, as "pelvar" (x86-64 flavour) and "pelvar-x86" (x86 flavour).
#include <clocale>
#include <vector>

#include "pelvar/command_line.h"
#include "pelvar/launcher.h"
#include "pelvar/qt_text.h"
#include "pelvar/report_message.h"
#include "pelvar/update/database_updater.h"
#include "platform/folders/folders.h"
#include "platform/installer/installer.h"
#include "platform/pe/pe_file.h"
#include "platform/process/process.h"

namespace {

using platform::folders::SpecialFolder;

pelvar::MrvString folder(SpecialFolder which, const platform::registry::Registry& registry) {
  return pelvar::FromQString(platform::folders::specialFolder(which, registry));
}

int run(int argc, char** argv) {
  // Wide text reaches the ODBC driver through the C library's conversions; numbers keep ".".
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::setlocale(LC_NUMERIC, "C");

#ifdef PELVAR_FLAVOUR_X86
  const pelvar::Flavour flavour = pelvar::Flavour::X86();
#else
  const pelvar::Flavour flavour = pelvar::Flavour::X64();
#endif
  auto registry = platform::registry::Registry::fromEnvironment(flavour.Is32BitProcess());

  std::vector<pelvar::MrvString> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(pelvar::MrvString().FromNarrow(argv[i]));

  platform::installer::CachedProductInstaller installer(
      registry, (folder(SpecialFolder::Windows, registry) + u"/Installer").ToUtf8(),
      folder(SpecialFolder::AppData, registry).ToUtf8());

  const pelvar::LauncherServices services{
      registry,
      flavour,
      [&registry](pelvar::CommonFilesFolder which) {
        return folder(which == pelvar::CommonFilesFolder::X86 ? SpecialFolder::CommonProgramFilesX86
                                                              : SpecialFolder::CommonProgramFiles,
                      registry);
      },
      installer,
      platform::pe::majorVersionOf(u"" PELVAR_FILE_VERSION),
      [&registry, flavour] { pelvar::update::RunDatabaseUpdate(registry, flavour); },
      [](const pelvar::MrvString& executable, const std::vector<pelvar::MrvString>& args) {
        QStringList list;
        for (const pelvar::MrvString& a : args) list << pelvar::ToQString(a);
        const QString program = pelvar::ToQString(executable);
        QString error;
        if (platform::process::startDetached(program, list, {}, nullptr, &error)) return pelvar::MrvString();
        // The launcher names the program itself: only the reason is wanted.
        const QString named = QStringLiteral("Cannot start \"%1\": ").arg(program);
        if (error.startsWith(named)) error.remove(0, named.size());
        return pelvar::FromQString(error.isEmpty() ? QStringLiteral("it could not be started") : error);
      }};
  return pelvar::RunLauncher(services, pelvar::JoinCommandLine(arguments));
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever happens, the launcher shows nothing; it ends with 0 when it started AutoCAD. An
  // unexpected failure is reported on the launcher's one report channel.
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    pelvar::ReportMessage(pelvar::MrvString(u"Critical Error!! ") + pelvar::MrvString::FromUtf8(e.what()));
  } catch (...) {
    pelvar::ReportMessage(u"Critical Error!!");
  }
  return pelvar::kAutocadNotStarted;
}

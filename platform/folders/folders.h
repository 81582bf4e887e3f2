// The special folders of the machine and the user, as the registry stand-in configures them.
#pragma once

#include "platform/registry/registry.h"

#include <QString>

namespace platform::folders {

enum class SpecialFolder {
  CommonProgramFiles,     // HKLM ...\CurrentVersion "CommonFilesDir"
  CommonProgramFilesX86,  // "CommonFilesDir (x86)"
  ProgramFiles,           // "ProgramFilesDir"
  ProgramFilesX86,        // "ProgramFilesDir (x86)"
  CommonAppData,          // HKLM Shell Folders "Common AppData"
  AppData,                // HKCU Shell Folders "AppData"; else $XDG_CONFIG_HOME
  LocalAppData,           // HKCU Shell Folders "Local AppData"; else $XDG_DATA_HOME
  Documents,              // HKCU Shell Folders "Personal"; else the XDG documents folder
  Windows,                // HKLM ...\Windows NT\CurrentVersion "SystemRoot"
  System,                 // Windows + "/system32"
};

// The folder with "/" separators and no trailing "/"; never created here. A per-user folder
// missing from the registry falls back to its XDG folder; a machine folder missing from it
// gives "" and *error (when given) names the registry value to configure.
QString specialFolder(SpecialFolder folder, const platform::registry::Registry& registry,
                      QString* error = nullptr);

}  // namespace platform::folders

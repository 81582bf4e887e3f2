// What differs between the x86-64 and the x86 launcher: registry views, the 64-bit flag,
// the Common Files folder, the ODBC driver prefix and the platform text.
#pragma once

#include "platform/registry/registry.h"

namespace pelvar {

// The two Common Files folders of a 64-bit system (a 32-bit process sees the x86 one as native).
enum class CommonFilesFolder { Native, X86 };

class Flavour {
 public:
  static Flavour X64() { return Flavour(false); }
  static Flavour X86() { return Flavour(true); }

  bool Is32BitProcess() const { return x86_; }
  const char* Name() const { return x86_ ? "x86" : "x86-64"; }

  // KEY_WOW64_32KEY where the x86-64 launcher passes it; the x86 launcher never does.
  platform::registry::View Wow64View32() const {
    return x86_ ? platform::registry::View::Default : platform::registry::View::Force32;
  }
  // Only the x86-64 launcher can tell that AutoCAD is a 64-bit program.
  bool Can64BitAcad() const { return !x86_; }

  // The folder holding the host's AutoCAD modules for an AutoCAD of this bitness.
  CommonFilesFolder ModuleCommonFiles(bool is64) const {
    return x86_ || is64 ? CommonFilesFolder::Native : CommonFilesFolder::X86;
  }
  // The folder of the 32-bit loader module whose version is checked before AutoCAD starts.
  CommonFilesFolder LoaderCheckCommonFiles() const {
    return x86_ ? CommonFilesFolder::Native : CommonFilesFolder::X86;
  }

  const char16_t* OdbcDriverPrefix() const {
    return x86_ ? u"DRIVER={Microsoft Access Driver (*.mdb)};UID=;PWD=;DBQ="
                : u"DRIVER={Kelvian ODBC Driver};UID=;PWD=;DBQ=";
  }
  // Selects the entries of "DatabaseConfiguration.xml" meant for this launcher.
  const char16_t* PlatformText() const { return x86_ ? u"x86" : u"x64"; }

  friend bool operator==(const Flavour&, const Flavour&) = default;

 private:
  explicit Flavour(bool x86) : x86_(x86) {}
  bool x86_;
};

}  // namespace pelvar

// Finds the AutoCAD to start: its release, its product key, whether it is a 64-bit program
// and its executable, from "/AcadVer" on the command line or from the registry.
#pragma once

#include "pelvar/flavour.h"
#include "pelvar/registry_access.h"

namespace pelvar {

// Release index: 0 R15, 1 R16, 2 R17, 3 R18, -1 none of these.
constexpr int kReleaseUnknown = -1;

class AcadDetection {
 public:
  AcadDetection(const Registry& registry, Flavour flavour) : registry_(registry), flavour_(flavour) {}

  // Fills the product key (ending with "\"), the executable path (empty when nothing usable
  // was found) and is64, turns the command line into AutoCAD's ("/nologo " and the
  // arguments without "/AcadVer" and its value) and returns the release index.
  int DetectAcad(MrvString& commandLine, MrvString& productKey, MrvString& executablePath, bool& is64) const;
  int ParseAcadVersionArgument(MrvString& commandLine, MrvString& productKey, MrvString& executablePath,
                               bool& is64) const;
  // The number at the end of the ".dwg" association (17 for "AutoCAD.Drawing.17"), or -1.
  int GetDwgAssociationVersion() const;
  // Finds the current AutoCAD product key of the machine or the user; true when it exists.
  bool OpenAcadProductKey(bool machine, MrvString& keyPath) const;
  void ReadAcadLocation(const MrvString& productKey, const MrvString& executableName, MrvString& executablePath,
                        bool& is64) const;

  // Why DetectAcad found no executable for the launcher's command line, where it got as far as
  // `productKey`: "AutoCAD R99.0 is not registered", "no AutoCAD is registered for this user",
  // "AutoCAD R18.0 is not registered in the 32-bit view", ...
  MrvString WhyNotFound(const MrvString& launcherCommandLine, const MrvString& productKey) const;
  // The release a product key names ("R17.2" of "Software\Autodesk\AutoCAD\R17.2\ACAD-7001:409\");
  // empty when it names none.
  static MrvString ReleaseOfProductKey(const MrvString& productKey);

 private:
  // A "/AcadVer" value: release, minor and product code, e.g. R17, 2, ACAD-7001:409.
  struct AcadVersion {
    MrvString release, minor, product;
  };
  // Takes the value after "/AcadVer" out of the command line (quotes removed); false when there is none.
  static bool CutAcadVersionValue(MrvString& commandLine, MrvString& value);
  static AcadVersion SplitAcadVersion(const MrvString& value);
  static int ReleaseIndexOfVersion(const MrvString& release);
  // The product key the version names (ending with "\"), or empty; completes the product code.
  MrvString FindProductKey(AcadVersion& version, bool machine) const;

  // The registry route: the ".dwg" association, then the current product, release and product code.
  int FollowCurrentProduct(MrvString& productKey, MrvString& executablePath, bool& is64) const;
  Hive HiveOf(bool machine) const { return machine ? Hive::LocalMachine : Hive::CurrentUser; }
  View ViewOf(bool machine) const { return machine ? flavour_.Wow64View32() : View::Default; }
  MrvString ReadShortString(bool machine, const MrvString& key, const MrvString& name) const;

  const Registry& registry_;
  Flavour flavour_;
};

}  // namespace pelvar

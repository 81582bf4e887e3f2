// AutoCAD detection as a table over registry contents, "/AcadVer" forms and both flavours.
#include "pelvar/acad_detection.h"

#include "tests/pelvar/launcher/registry_fixture.h"

namespace pelvar {
namespace {

using namespace testing_registry;

struct DetectionCase {
  const char* name;
  bool x86;
  const char* dwgAssociation;
  const char* userCurVer;  // the user's current AutoCAD release
  const char* commandLine;
  int index;
  const char16_t* productKey;
  const char16_t* executable;
  bool is64;
  const char16_t* acadCommandLine;
};

void PrintTo(const DetectionCase& c, std::ostream* os) { *os << c.name; }


// Machine: AutoCAD 2010 (R18.0) 64-bit, AutoCAD 2009 (R17.2) and 2002 (R15.0) 32-bit, and an
// R19.0 the launcher does not know. User: the same releases plus "Inventor" listed before AutoCAD.
class AcadDetectionTest : public RegistryTest, public testing::WithParamInterface<DetectionCase> {
 protected:
  void SetUp() override {
    const DetectionCase& c = GetParam();
    if (*c.dwgAssociation) set(Hive::ClassesRoot, ".dwg", "", c.dwgAssociation);
    createKey(Hive::CurrentUser, "Software\\Autodesk\\Inventor");
    set(Hive::CurrentUser, "Software\\Autodesk\\AutoCAD", "CurVer", c.userCurVer);
    for (const char* release : {"R18.0|ACAD-8001:409", "R17.2|ACAD-7001:409", "R19.0|ACAD-9001:409"}) {
      const std::string r(release), key = "Software\\Autodesk\\AutoCAD\\" + r.substr(0, 5);
      set(Hive::CurrentUser, key, "CurVer", r.substr(6));
      createKey(Hive::CurrentUser, key + "\\" + r.substr(6));
    }
    set(Hive::LocalMachine, "Software\\Autodesk\\AutoCAD\\R18.0\\ACAD-8001:409", "AcadLocation", "/opt/acad2010",
        View::Force64);
    set(Hive::LocalMachine, "Software\\Autodesk\\AutoCAD\\R19.0\\ACAD-9001:409", "AcadLocation", "/opt/acad2011/",
        View::Force64);
    set(Hive::LocalMachine, "Software\\Autodesk\\AutoCAD\\R17.2\\ACAD-7001:409", "AcadLocation", "/opt/acad2009",
        View::Force32);
    set(Hive::LocalMachine, "Software\\Autodesk", "CurProd", "AutoCAD", View::Force32);
    set(Hive::LocalMachine, "Software\\Autodesk\\AutoCAD", "CurVer", "R15.0", View::Force32);
    set(Hive::LocalMachine, "Software\\Autodesk\\AutoCAD\\R15.0", "CurVer", "ACAD-1:409", View::Force32);
    set(Hive::LocalMachine, "Software\\Autodesk\\AutoCAD\\R15.0\\ACAD-1:409", "AcadLocation", "/opt/acad2002",
        View::Force32);
  }
};

TEST_P(AcadDetectionTest, FindsReleaseProductAndExecutable) {
  const DetectionCase& c = GetParam();
  const auto reg = registry(c.x86);
  MrvString commandLine = MrvString::FromUtf8(c.commandLine), productKey, executable(u"stale");
  bool is64 = false;
  const int index = AcadDetection(reg, c.x86 ? Flavour::X86() : Flavour::X64())
                        .DetectAcad(commandLine, productKey, executable, is64);
  EXPECT_EQ(index, c.index);
  EXPECT_EQ(productKey.ToUtf8(), MrvString(c.productKey).ToUtf8());
  EXPECT_EQ(executable.ToUtf8(), MrvString(c.executable).ToUtf8());
  EXPECT_EQ(is64, c.is64);
  EXPECT_EQ(commandLine.ToUtf8(), MrvString(c.acadCommandLine).ToUtf8());
}

constexpr const char16_t* k2010 = u"Software\\Autodesk\\AutoCAD\\R18.0\\ACAD-8001:409\\";
constexpr const char16_t* k2009 = u"Software\\Autodesk\\AutoCAD\\R17.2\\ACAD-7001:409\\";

INSTANTIATE_TEST_SUITE_P(
    Cases, AcadDetectionTest,
    testing::Values(
        DetectionCase{"R18From64BitView", false, "AutoCAD.Drawing.18", "R18.0", "", 3, k2010,
                      u"/opt/acad2010/ACAD.exe", true, u"/nologo "},
        DetectionCase{"X86LauncherCannotSee64BitAcad", true, "AutoCAD.Drawing.18", "R18.0", "", 3, k2010, u"", false,
                      u"/nologo "},
        DetectionCase{"R17From32BitView", false, "", "R17.2", "\t -a", 2, k2009, u"/opt/acad2009/ACAD.exe", false,
                      u"/nologo -a"},
        DetectionCase{"X86R17", true, "", "R17.2", "", 2, k2009, u"/opt/acad2009/ACAD.exe", false, u"/nologo "},
        DetectionCase{"R15FromDwgAssociationWhateverCurVerSays", false, "AutoCAD.Drawing.15", "R18.0", "", 0,
                      u"Software\\Autodesk\\AutoCAD\\R15.0\\ACAD-1:409\\", u"/opt/acad2002/ACAD.exe", false,
                      u"/nologo "},
        DetectionCase{"UnknownReleaseStillFindsTheExecutable", false, "", "R19.0", "", -1,
                      u"Software\\Autodesk\\AutoCAD\\R19.0\\ACAD-9001:409\\", u"/opt/acad2011/ACAD.exe", true,
                      u"/nologo "},
        DetectionCase{"CurVerOfAnotherProductLine", false, "", "R16.2", "", 1, u"Software\\Autodesk\\AutoCAD\\", u"",
                      false, u"/nologo "},
        DetectionCase{"AcadVerFullValue", false, "", "R18.0", "-a /AcadVer R17.2\\ACAD-7001:409 -b c", 2, k2009,
                      u"/opt/acad2009/ACAD.exe", false, u"/nologo -a -b c"},
        DetectionCase{"AcadVerQuotedValue", false, "", "R18.0", "/AcadVer \"R17.2\\ACAD-7001:409\" -b", 2, k2009,
                      u"/opt/acad2009/ACAD.exe", false, u"/nologo -b"},
        DetectionCase{"AcadVerQuotedValueKeepsItsBlanks", false, "", "R18.0", "/AcadVer \"R17 2\" -b", 2, u"", u"",
                      false, u"/nologo -b"},
        DetectionCase{"AcadVerReleaseOnly", true, "", "R17.2", "/AcadVer 18", 3, k2010, u"", false, u"/nologo "},
        DetectionCase{"AcadVerReleaseOnly64", false, "", "R17.2", "/AcadVer 18", 3, k2010, u"/opt/acad2010/ACAD.exe",
                      true, u"/nologo "},
        DetectionCase{"AcadVerWithoutMinor", false, "", "R18.0", "/AcadVer R17\\ACAD-7001:409", 2, k2009,
                      u"/opt/acad2009/ACAD.exe", false, u"/nologo "},
        DetectionCase{"AcadVerWithSlash", false, "", "R18.0", "/AcadVer R17/ACAD", 2, k2009, u"/opt/acad2009/ACAD.exe",
                      false, u"/nologo "},
        DetectionCase{"AcadVerLastWithoutValue", false, "", "R18.0", "-a /AcadVer", 3, u"", u"", false,
                      u"/nologo -a /AcadVer"},
        DetectionCase{"AcadVerUnmatchedQuote", false, "", "R18.0", "/AcadVer \"R17.2", 3, u"", u"", false,
                      u"/nologo /AcadVer \"R17.2"},
        DetectionCase{"AcadVerWithoutDigit", false, "", "R18.0", "/AcadVer Rxx -b", 3, u"", u"", false,
                      u"/nologo -b"},
        DetectionCase{"AcadVerUnknownProduct", false, "", "R18.0", "/AcadVer R17.2\\ACAD-9999:409", 2, u"", u"",
                      false, u"/nologo "}),
    [](const testing::TestParamInfo<DetectionCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelvar

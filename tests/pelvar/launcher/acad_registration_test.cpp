// The host's registrations: start-up and profile values, and the demand-load entries, value by value.
#include "pelvar/acad_registration.h"

#include "tests/pelvar/launcher/registry_fixture.h"

namespace pelvar {
namespace {

using namespace testing_registry;

const MrvString kProductKey = u"Software\\Autodesk\\AutoCAD\\R18.0\\ACAD-8001:409\\";
const std::string kApplications = "Software\\Autodesk\\AutoCAD\\R18.0\\ACAD-8001:409\\Applications";

MrvString commonFiles(CommonFilesFolder folder) {
  return folder == CommonFilesFolder::X86 ? u"/cf86" : u"/cf";
}

class AcadRegistrationTest : public RegistryTest {
 protected:
  void SetUp() override { createKey(Hive::CurrentUser, kProductKey.ToUtf8()); }
  void registerApplications(int releaseIndex, bool is64, Flavour flavour = Flavour::X64()) {
    auto reg = registry(flavour.Is32BitProcess());
    AcadRegistration(reg, flavour, commonFiles).RegisterAcadApplications(kProductKey, releaseIndex, is64);
  }
  std::optional<Value> app(const std::string& subkey, const std::string& name) const {
    return value(Hive::CurrentUser, kApplications + "\\" + subkey, name);
  }
};

// Strings of the demand-load group are stored without their terminating zero.
Value text(std::u16string_view s) { return Value::string(s, false); }

TEST_F(AcadRegistrationTest, WritesTheDemandLoadEntriesValueByValue) {
  registerApplications(3, true);
  const std::u16string loaderText = u"Vlk component in charge of loading or unloading the proper Vlk version";
  const std::u16string demandText = u"Vlk component in charge of loading the proper Vlk version on demand";
  EXPECT_EQ(app("MirelStartupLoader", "DESCRIPTION"), text(loaderText));
  EXPECT_EQ(app("MirelStartupLoader", "LOADCTRLS"), Value::dword(2));
  EXPECT_EQ(app("MirelStartupLoader", "LOADER"), text(u"/cf/Valmora/MirelStartupLoader9x64.arx"));
  for (const char* demand : {"Zorvasteel", "KelvianSteel"}) {
    EXPECT_EQ(app(demand, "DESCRIPTION"), text(demandText));
    EXPECT_EQ(app(demand, "LOADCTRLS"), Value::dword(13));
    EXPECT_EQ(app(demand, "LOADER"), text(u"/cf/Valmora/VlkDemandLoadHelper9x64.arx"));
  }
  EXPECT_EQ(app("MirelContourDesigner", "DESCRIPTION"),
            text(u"Vlk component in charge of loading the proper Contour Designer version on demand"));
  EXPECT_EQ(app("MirelContourDesigner", "LOADCTRLS"), Value::dword(13));
  EXPECT_EQ(app("MirelContourDesigner", "LOADER"), text(u"/cf/Valmora/ContourDesignDemandLoadHelper9x64.arx"));

  const auto reg = registry();
  std::vector<std::string> names;
  std::string name;
  Value v;
  for (uint32_t i = 0; reg.enumValue(Hive::CurrentUser, kApplications + "\\MirelContourDesigner\\Commands", i, name, v) ==
                       Status::Ok;
       ++i) {
    names.push_back(name);
    EXPECT_EQ(v, Value::string(name, false));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"MrvM4ContourDesigner", "ZORV_AddCoord", "ZORV_addProfiles",
                                             "ZORV_addSelectedProfiles", "ZORV_NUMDIVS", "ZORV_userprofmenu"}));
}

TEST_F(AcadRegistrationTest, ModulePathsFollowReleaseBitnessAndFlavour) {
  struct Case {
    int index;
    bool is64;
    bool x86;
    const char16_t* loader;
  };
  for (const Case& c : {Case{2, false, false, u"/cf86/Valmora/MirelStartupLoader8x86.arx"},
                        Case{2, true, false, u"/cf/Valmora/MirelStartupLoader8x64.arx"},
                        Case{0, false, false, u"/cf86/Valmora/MirelStartupLoader6x86.arx"},
                        Case{1, false, true, u"/cf/Valmora/MirelStartupLoader7x86.arx"}}) {
    const Flavour flavour = c.x86 ? Flavour::X86() : Flavour::X64();
    EXPECT_EQ(BuildLoaderModulePaths(c.index, c.is64, flavour, commonFiles).loader, MrvString(c.loader)) << c.index;
  }
}

TEST_F(AcadRegistrationTest, WritesOnlyOncePerProductAndUser) {
  registerApplications(3, true);
  registerApplications(2, false);  // a later start with another release changes nothing
  EXPECT_EQ(app("MirelStartupLoader", "LOADER"), text(u"/cf/Valmora/MirelStartupLoader9x64.arx"));
}

// The loader's key marks the registration as done: it is made after every entry it stands for,
// and a registration cut short before it is done again at the next start.
TEST_F(AcadRegistrationTest, TheLoadersKeyIsWrittenLast) {
  createKey(Hive::CurrentUser, kApplications + "\\Zorvasteel");  // what a cut-short start left
  registerApplications(3, true);
  EXPECT_EQ(registry().subkeys(Hive::CurrentUser, kApplications),
            (std::vector<std::string>{"Zorvasteel", "KelvianSteel", "MirelContourDesigner", "MirelStartupLoader"}));
  EXPECT_EQ(app("Zorvasteel", "LOADER"), text(u"/cf/Valmora/VlkDemandLoadHelper9x64.arx"));
  EXPECT_EQ(app("MirelStartupLoader", "LOADCTRLS"), Value::dword(2));
}

TEST_F(AcadRegistrationTest, UnknownReleaseOrUnwritableProductKeyWritesNothing) {
  registerApplications(-1, true);
  EXPECT_FALSE(keyExists(Hive::CurrentUser, kApplications));
  ASSERT_EQ(registry().setReadOnly(Hive::CurrentUser, kProductKey.ToUtf8(), true), Status::Ok);
  registerApplications(3, true);
  EXPECT_FALSE(keyExists(Hive::CurrentUser, kApplications));
}

TEST_F(AcadRegistrationTest, StartupAndProfileValues) {
  auto reg = registry();
  WriteStartupValues(reg, u"/host", 3, true);
  WriteProfileValues(reg);
  const std::string startup = "SoftWare\\Valmora\\KelvianSteel\\2010\\Startup";
  EXPECT_EQ(value(Hive::CurrentUser, startup, "KelvianSteel"), text(u"/host/Steel/BIN/KelvianSteel9x64.arx"));
  EXPECT_EQ(value(Hive::CurrentUser, "Software\\Valmora\\KelvianSteel\\2010", "ProfileName"),
            Value::string(u"KelvianSteel", true));
  EXPECT_EQ(value(Hive::CurrentUser, "Software\\Valmora\\KelvianSteel\\2010", "ProfDescription"),
            Value::string(u"KelvianSteel Profile", true));
  EXPECT_EQ(StartupValue(u"/host", u"KelvianSteel", -1, true), MrvString(u"/host/Steel/BIN/KelvianSteel"));
  EXPECT_EQ(StartupValue(u"/host", u"KelvianSteel", 2, false), MrvString(u"/host/Steel/BIN/KelvianSteel8x86.arx"));
  EXPECT_EQ(StartupValue(u"/host", u"KelvianSteel", 0, true), MrvString(u"/host/Steel/BIN/KelvianSteel6x86.arx"));
}

}  // namespace
}  // namespace pelvar

// The per-user repair: which products are reinstalled, and in which mode, for each sign.
#include "pelvar/installation_repair.h"

#include "tests/pelvar/launcher/registry_fixture.h"

namespace pelvar {
namespace {

using namespace testing_registry;
using Call = platform::installer::RecordingInstaller::Call;

const std::string kProducts = "SOFTWARE\\Valmora\\KelvianSteel\\2010\\Products";
const std::string kComServer = "CLSID\\{4996A28C-5085-4349-8D86-81F00F3376F5}\\InprocServer32";
const std::string kCodeA = "{6B1E3F0A-52C4-4D8E-9A37-2F5D8C41B7E9}";
const std::string kCodeB = "{0C2D4E6F-8A1B-4C3D-9E5F-7A8B9C0D1E2F}";

class InstallationRepairTest : public RegistryTest {
 protected:
  // The loader module of the given major version (the fixture library is version 13) in the
  // x86 Common Files folder, or none.
  void placeLoader(bool present) {
    const auto folder = root() / "cf86" / "Valmora";
    std::filesystem::create_directories(folder);
    if (present)
      std::filesystem::copy_file(testing_support::sourceDir() / "tests/platform/pe/fixtures/version32.dll",
                                 folder / "MirelStartupLoader8x86.arx",
                                 std::filesystem::copy_options::overwrite_existing);
  }
  std::vector<Call> repair(int ownMajor, Flavour flavour = Flavour::X64()) {
    const auto reg = registry(flavour.Is32BitProcess());
    platform::installer::RecordingInstaller installer;
    const std::string cf86 = (root() / "cf86").string(), cf = (root() / "cf").string();
    InstallationRepair(reg, flavour,
                       [&](CommonFilesFolder f) { return MrvString::FromUtf8(f == CommonFilesFolder::X86 ? cf86 : cf); },
                       installer, ownMajor)
        .RepairInstalledProducts();
    return installer.calls;
  }
};

TEST_F(InstallationRepairTest, OutdatedLoaderReinstallsEveryProductWithOlderFiles) {
  placeLoader(true);
  set(Hive::LocalMachine, kProducts, kCodeA, "", View::Force32);
  set(Hive::LocalMachine, kProducts, kCodeB, "", View::Force32);
  EXPECT_EQ(repair(14), (std::vector<Call>{{kCodeA, 0x104}, {kCodeB, 0x104}}));
  EXPECT_TRUE(repair(13).empty());  // same major: not outdated, and no COM sign
  EXPECT_TRUE(repair(0).empty());
}

TEST_F(InstallationRepairTest, ComServerWithLongPathRewritesUserData) {
  placeLoader(false);
  set(Hive::LocalMachine, kProducts, kCodeA, "", View::Force32);
  set(Hive::ClassesRoot, kComServer, "", "C:\\Mirel\\xy.dll");  // 15 characters: no sign
  EXPECT_TRUE(repair(14).empty());
  set(Hive::ClassesRoot, kComServer, "", "C:\\Mirel\\xyz.dll");
  EXPECT_EQ(repair(14), (std::vector<Call>{{kCodeA, 0x100}}));
}

TEST_F(InstallationRepairTest, ProductListInTheFlavoursViewOnly) {
  placeLoader(true);
  set(Hive::LocalMachine, kProducts, kCodeA, "", View::Force64);
  EXPECT_TRUE(repair(14).empty());  // the x86-64 launcher reads the 32-bit view
  createKey(Hive::LocalMachine, kProducts, View::Force32);
  EXPECT_TRUE(repair(14).empty());  // an empty list: nothing, though the loader is outdated
  set(Hive::LocalMachine, kProducts, kCodeB, "", View::Force32);
  // The x86 launcher's loader check looks in its native Common Files folder, here without the module.
  EXPECT_TRUE(repair(14, Flavour::X86()).empty());
  EXPECT_EQ(repair(14), (std::vector<Call>{{kCodeB, 0x104}}));
}

TEST_F(InstallationRepairTest, EnumerationStopsAtAValueTooLongForItsBuffer) {
  placeLoader(true);
  set(Hive::LocalMachine, kProducts, kCodeA, "", View::Force32);
  set(Hive::LocalMachine, kProducts, kCodeB, std::string(1024, 'x'), View::Force32);
  set(Hive::LocalMachine, kProducts, "{later}", "", View::Force32);
  EXPECT_EQ(repair(14), (std::vector<Call>{{kCodeA, 0x104}}));
}

}  // namespace
}  // namespace pelvar

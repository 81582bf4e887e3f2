// GetSetting/SaveSetting/DeleteSetting/GetAllSettings as VB programs rely on them.
#include "platform/settings/settings.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace platform::settings {
namespace {

using registry::Hive;
using registry::Registry;
using registry::Status;
using testing_support::TempDir;

class SettingsTest : public ::testing::Test {
 protected:
  TempDir dir;
  SettingsStore store{Registry(dir.path())};
};

TEST_F(SettingsTest, SavedTextReadsBackAndMissingGivesTheDefault) {
  store.saveSetting("Zelmo", "Color", "Back", "255");
  store.saveSetting("Zelmo", "Settings", "Шрифт", "Arial Cyr, 0,25");
  EXPECT_EQ(store.getSetting("Zelmo", "Color", "Back"), "255");
  EXPECT_EQ(store.getSetting("Zelmo", "Settings", "ШРИФТ"), "Arial Cyr, 0,25");
  EXPECT_EQ(store.getSetting("Zelmo", "Color", "Fore", "0"), "0");
  EXPECT_EQ(store.getSetting("Zelmo", "Missing", "Back", "x"), "x");
  EXPECT_EQ(store.getSetting("Other", "Color", "Back"), "");
  EXPECT_EQ(store.registry().getString(Hive::CurrentUser,
                                       "Software\\VB and VBA Program Settings\\Zelmo\\Color", "Back"),
            "255");
}

TEST_F(SettingsTest, NamesIgnoreCaseAndKeepTheFirstSpelling) {
  store.saveSetting("Zelmo", "Posicion", "StackcfScaleMDIw", "100");
  store.saveSetting("ZELMO", "posicion", "StackCFScaleMDIw", "200");
  EXPECT_EQ(store.getSetting("zelmo", "POSICION", "stackcfscalemdiw"), "200");
  EXPECT_EQ(store.getAllSettings("Zelmo", "Posicion"),
            (QList<QPair<QString, QString>>{{"StackcfScaleMDIw", "200"}}));
}

TEST_F(SettingsTest, SectionsWithBackslashAreNestedKeys) {
  store.saveSetting("Zelmo", "ToolBars", "Count", "2");
  store.saveSetting("Zelmo", "ToolBars\\Row", "Standard", "1");
  store.saveSetting("Zelmo", "ToolBars\\Width", "Standard", "400");
  EXPECT_EQ(store.getSetting("Zelmo", "toolbars\\row", "Standard"), "1");
  EXPECT_EQ(store.registry().subkeys(Hive::CurrentUser, "Software\\VB and VBA Program Settings\\Zelmo\\ToolBars"),
            (std::vector<std::string>{"Row", "Width"}));
  EXPECT_EQ(store.getAllSettings("Zelmo", "ToolBars"), (QList<QPair<QString, QString>>{{"Count", "2"}}));
}

TEST_F(SettingsTest, GetAllSettingsListsTextValuesInStoredOrder) {
  store.saveSetting("Zelmo", "Rules", "Rule1", "CR-12");
  store.saveSetting("Zelmo", "Rules", "Rule2", "SR-7");
  Registry writer(dir.path());
  ASSERT_EQ(writer.setValue(Hive::CurrentUser, "Software\\VB and VBA Program Settings\\Zelmo\\Rules", "Number",
                            registry::Value::dword(3)),
            Status::Ok);
  EXPECT_EQ(store.getAllSettings("Zelmo", "Rules"),
            (QList<QPair<QString, QString>>{{"Rule1", "CR-12"}, {"Rule2", "SR-7"}}));
  EXPECT_TRUE(store.getAllSettings("Zelmo", "Missing").isEmpty());
}

TEST_F(SettingsTest, DeleteRemovesAKeyASectionOrTheApplication) {
  store.saveSetting("Zelmo", "Rules", "Rule1", "CR-1");
  store.saveSetting("Zelmo", "Rules", "Rule2", "CR-2");
  store.saveSetting("Zelmo", "ToolBars\\Row", "Standard", "1");
  store.saveSetting("Zelmo", "Color", "Back", "255");
  store.saveSetting("Dravik", "Position", "LastDB", "/data/vorek.mdb");

  store.deleteSetting("Zelmo", "Rules", "RULE1");
  EXPECT_EQ(store.getSetting("Zelmo", "Rules", "Rule1", "gone"), "gone");
  EXPECT_EQ(store.getSetting("Zelmo", "Rules", "Rule2"), "CR-2");
  store.deleteSetting("Zelmo", "Rules");
  EXPECT_TRUE(store.getAllSettings("Zelmo", "Rules").isEmpty());
  store.deleteSetting("Zelmo", "ToolBars");
  EXPECT_EQ(store.getSetting("Zelmo", "ToolBars\\Row", "Standard", "gone"), "gone");
  store.deleteSetting("zelmo");
  EXPECT_EQ(store.getSetting("Zelmo", "Color", "Back", "gone"), "gone");
  EXPECT_EQ(store.getSetting("Dravik", "Position", "LastDB"), "/data/vorek.mdb");
}

TEST_F(SettingsTest, DeletingWhatIsMissingIsAnError) {
  store.saveSetting("Zelmo", "Rules", "Rule1", "CR-1");
  EXPECT_THROW(store.deleteSetting("Zelmo", "Rules", "Rule9"), SettingsError);
  EXPECT_THROW(store.deleteSetting("Zelmo", "Posicion"), SettingsError);
  EXPECT_THROW(store.deleteSetting("Nobody"), SettingsError);
  EXPECT_THROW(store.deleteSetting("", "Rules"), SettingsError);
  EXPECT_THROW(store.deleteSetting("Zelmo", "", "Rule1"), SettingsError);
  try {
    store.deleteSetting("Zelmo", "Rules", "Rule9");
  } catch (const SettingsError& e) {
    EXPECT_STREQ(e.what(), "There is no setting \"Rule9\" in section \"Rules\" of \"Zelmo\" to delete");
  }
  EXPECT_EQ(store.getSetting("Zelmo", "Rules", "Rule1"), "CR-1");
}

TEST_F(SettingsTest, RefusedWritesThrowWithTheReason) {
  EXPECT_THROW(store.saveSetting("Zelmo", "", "Back", "1"), SettingsError);
  EXPECT_THROW(store.saveSetting("Zelmo", "Color", "", "1"), SettingsError);
  Registry admin(dir.path());
  ASSERT_EQ(admin.setReadOnly(Hive::CurrentUser, "Software\\VB and VBA Program Settings\\Zelmo", true), Status::Ok);
  try {
    store.saveSetting("Zelmo", "Color", "Back", "1");
    FAIL() << "the write went through";
  } catch (const SettingsError& e) {
    EXPECT_STREQ(e.what(), "Cannot save the setting \"Back\" in section \"Color\" of \"Zelmo\": "
                           "access to the registry key is denied");
  }
  EXPECT_THROW(store.deleteSetting("Zelmo"), SettingsError);
}

TEST(SettingsEnvironment, FreeFunctionsUseTheRegistryOfTheEnvironment) {
  TempDir dir;
  testing_support::ScopedEnv root(Registry::kRootVariable, dir.path().string());
  saveSetting("Zelmo", "Format", "Decimals", "2");
  EXPECT_EQ(getSetting("Zelmo", "Format", "decimals"), "2");
  EXPECT_EQ(getAllSettings("Zelmo", "Format"), (QList<QPair<QString, QString>>{{"Decimals", "2"}}));
  EXPECT_TRUE(std::filesystem::exists(dir / "HKCU.reg"));
  deleteSetting("Zelmo", "Format", "Decimals");
  EXPECT_EQ(getSetting("Zelmo", "Format", "Decimals", "none"), "none");
}

}  // namespace
}  // namespace platform::settings

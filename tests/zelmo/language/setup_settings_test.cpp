// The preferences record in the settings store: defaults, a round trip, odd stored values.
#include "zelmo/language/setup_settings.h"

#include "platform/settings/settings.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zelmo::language {
namespace {

TEST(SetupSettings, EmptyStoreGivesTheDefaults) {
  testing_support::TempDir dir;
  const platform::settings::SettingsStore store{platform::registry::Registry(dir.path())};
  // Nothing has been saved in this new folder, so every value below comes from the load's own
  // defaults.
  const SetupSettings s = setup_load::loadSetup(store);
  EXPECT_TRUE(s.badUnderline);
  EXPECT_FALSE(s.badBold);
  EXPECT_EQ(s.fontName, QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(s.fontSize, 10.0f);
  EXPECT_EQ(s.margin, 2);
  EXPECT_EQ(s.tab, 4);
  EXPECT_EQ(s.formating, 1);
  EXPECT_EQ(s.undoActive, 1);
  EXPECT_EQ(s.ruleLastStart, 1);
  EXPECT_EQ(s.qForDesigner, 0);
  EXPECT_EQ(s.functionColour, 255u);
  EXPECT_EQ(s.doubleColour, 16776960u);
}

TEST(SetupSettings, RoundTripAndOddValues) {
  testing_support::TempDir dir;
  platform::settings::SettingsStore store{platform::registry::Registry(dir.path())};
  SetupSettings changed;
  changed.lengthColour = 123;
  changed.badBold = true;
  changed.fontName = "DejaVu Sans Mono";
  changed.fontSize = 11.5f;
  // A negative margin has to survive the round trip unchanged; the load does not raise it to zero.
  changed.margin = -3;
  changed.qForDesigner = 1;
  setup_load::saveSetup(changed, store);
  // The key in the store is spelt Lenght. Saving and loading must both keep this spelling, or
  // values already stored under it would not be found.
  EXPECT_EQ(store.getSetting("Zelmo", "Color", "Lenght"), QStringLiteral("123"));
  EXPECT_EQ(store.getSetting("Zelmo", "BadStyle", "Bold"), QStringLiteral("True"));
  EXPECT_EQ(store.getSetting("Zelmo", "Format", "FontSize"), QStringLiteral("11.5"));
  SetupSettings read = setup_load::loadSetup(store);
  EXPECT_EQ(read.lengthColour, 123u);
  EXPECT_TRUE(read.badBold);
  EXPECT_EQ(read.fontName, QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(read.fontSize, 11.5f);
  EXPECT_EQ(read.margin, -3);
  EXPECT_EQ(read.qForDesigner, 1);

  // From here the same store is given values by hand. A comma is accepted when reading, although
  // saving writes a point.
  store.saveSetting("Zelmo", "Format", "FontSize", "12,5");
  // 70000 is not cut down to a limit; the load falls back to the default 4.
  store.saveSetting("Zelmo", "Format", "Tab", "70000");
  // Text that is no number gives the default colour 255.
  store.saveSetting("Zelmo", "Color", "Function", "red");
  // Read as an unsigned 32-bit value this is 4294967296 - 2147483633 = 2147483663, which is
  // 0x8000000F.
  store.saveSetting("Zelmo", "Color", "Comment", "-2147483633");  // a system colour, stored signed
  // This is one below the lowest signed 32-bit number. Wrapping it would give 0x7FFFFFFF, but the
  // load returns the default 16711680 instead.
  store.saveSetting("Zelmo", "Color", "Class", "-2147483649");    // beyond 32 bits
  read = setup_load::loadSetup(store);
  EXPECT_EQ(read.commentColour, 0x8000000Fu);
  EXPECT_EQ(read.classColour, 16711680u);
  EXPECT_EQ(read.fontSize, 12.5f);
  EXPECT_EQ(read.tab, 4);
  EXPECT_EQ(read.functionColour, 255u);
}

}  // namespace
}  // namespace zelmo::language

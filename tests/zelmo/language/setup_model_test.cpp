// The Setup dialog's model: number boxes, what OK re-formats, and Cancel changing nothing.
#include "zelmo/language/setup_model.h"

#include "platform/settings/settings.h"
#include "tests/support/temp_dir.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace zelmo::language {
namespace {

// Rounding goes down, not towards zero, so -2.5 gives -3. Comma and point both work as the decimal
// sign, text after the number is ignored, text with no number gives 0, and results are held to
// -32768..32767.
TEST(BoxNumber, LeadingNumberRoundedDown) {
  const std::pair<const char*, int> cases[] = {{"3.7", 3},  {"x", 0},      {"3,7", 3},       {"7.9", 7},
                                               {"-2.5", -3}, {" 12abc", 12}, {"99999", 32767}, {"", 0},
                                               {".5", 0},   {"-40000", -32768}};
  for (const auto& [text, value] : cases) EXPECT_EQ(boxNumber(text), value) << text;
}

class SetupModelTest : public ::testing::Test {
 protected:
  // The folder must be declared before the store, because members are initialised in this order
  // and the store is built from its path.
  testing_support::TempDir dir;
  platform::settings::SettingsStore store{platform::registry::Registry(dir.path())};
  SetupSettings record;
};

TEST_F(SetupModelTest, OkWritesEveryKeyAndReformatsOnlyForTheLook) {
  struct Change {
    const char* name;
    void (*apply)(SetupSettings&);
    bool reformat;
  };
  // The order of the rows matters: accept copies the edits into record, and the next model starts
  // from that record. Each row is therefore judged against the state the row before it left, not
  // against the defaults.
  const Change changes[] = {
      {"nothing", [](SetupSettings&) {}, false},
      {"designer colour", [](SetupSettings& s) { s.designerWrongBack = 1; }, false},
      {"switch", [](SetupSettings& s) { s.undoActive = 0; }, false},
      {"token colour", [](SetupSettings& s) { s.commentColour = 7; }, true},
      {"bad style", [](SetupSettings& s) { s.badBold = true; }, true},
      {"margin", [](SetupSettings& s) { s.margin = 5; }, true},
      {"font size", [](SetupSettings& s) { s.fontSize = 12; }, true},
  };
  for (const Change& c : changes) {
    SetupModel model(record);
    c.apply(model.edited());
    EXPECT_EQ(model.accept(record, store), c.reformat) << c.name;
    // No row changes Tab, so finding it in the store after the first row shows that accept writes
    // unchanged keys too, even when it returns false.
    EXPECT_EQ(store.getSetting("Zelmo", "Format", "Tab"), QStringLiteral("4")) << c.name;
  }
  // The switch was turned off in the third row and is still off after four more models were built
  // from record.
  EXPECT_EQ(record.undoActive, 0);
  EXPECT_EQ(store.getSetting("Zelmo", "Color", "UndoActive"), QStringLiteral("0"));
}

TEST_F(SetupModelTest, CancelLeavesTheRecordAndTheStore) {
  {
    SetupModel model(record);
    model.edited().margin = 9;
    model.edited().badBold = true;
  }  // closed without OK
  EXPECT_EQ(record.margin, 2);
  EXPECT_FALSE(record.badBold);
  // A key that was not written reads back as an empty string.
  EXPECT_TRUE(store.getSetting("Zelmo", "Format", "Margin").isEmpty());
}

TEST_F(SetupModelTest, FontSizeIsStoredWithAPointInAnyLocale) {
  const QLocale before;
  // German writes 10,5 with a comma. The default locale belongs to the whole process, so it is put
  // back before the check below to keep it from reaching other tests.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  SetupModel model(record);
  model.edited().fontSize = 10.5f;
  model.accept(record, store);
  QLocale::setDefault(before);
  EXPECT_EQ(store.getSetting("Zelmo", "Format", "FontSize"), QStringLiteral("10.5"));
}

}  // namespace
}  // namespace zelmo::language

// The main window's layout read back and kept in bounds: ratios, shares, bands, stack lists.
#include "zelmo/shell/layout_settings.h"

#include <QHash>
#include <gtest/gtest.h>

namespace zelmo::shell {
namespace {

// Either decimal mark is read the same way, and text after a leading number is dropped, so "1.5x"
// gives 1.5. Empty text and text that starts with no number give 0 and not an error.
TEST(ParseDecimalText, EitherPointAndExponents) {
  const struct {
    const char* text;
    float value;
  } cases[] = {{"0.25", 0.25f}, {"0,25", 0.25f}, {"2.5E-01", 0.25f}, {"0.05", 0.05f}, {"3", 3.0f},
               {"25e-2", 0.25f}, {"", 0.0f},     {"abc", 0.0f},      {"1.5x", 1.5f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(parseDecimalText(c.text), c.value) << c.text;
}

// For the 900-wide screen nine tenths would be 810, so the least width 886 wins and x is (900 -
// 886) / 2 = 7, while the height stays at 378. On the second screen 921.6 rounds to 922, and the
// screen's own left edge is added: 1600 + 64 = 1664.
TEST(FirstStartGeometry, NineTenthsOfTheScreenCentredNeverBelowTheLeastSize) {
  const QSize least(886, 333);
  EXPECT_EQ(firstStartGeometry({0, 0, 1600, 1000}, least), QRect(80, 50, 1440, 900));
  EXPECT_EQ(firstStartGeometry({1600, 0, 1280, 1024}, least), QRect(1664, 51, 1152, 922));  // a second screen
  EXPECT_EQ(firstStartGeometry({0, 0, 900, 420}, least), QRect(7, 21, 886, 378));
}

// 1.2, 0.6 and 0.6 are divided by their sum 2.4. 0.9, 0.05 and 0.1 add up to 1.05 but give thirds,
// not 0.857, 0.048 and 0.095, whereas 0.04 and 0.01 stand where the sum is one. Three zeros have
// no ratio to scale by.
TEST(NormaliseShares, SumsOfOneStayElseScaledOrThirds) {
  const struct {
    double r, c, s, er, ec, es;
  } cases[] = {
      {0.5, 0.5, 0.5, 1.0 / 3, 1.0 / 3, 1.0 / 3}, {0.9, 0.05, 0.1, 1.0 / 3, 1.0 / 3, 1.0 / 3},
      {0.95, 0.04, 0.01, 0.95, 0.04, 0.01},       {0, 0, 0, 1.0 / 3, 1.0 / 3, 1.0 / 3},
      {1.2, 0.6, 0.6, 0.5, 0.25, 0.25},
  };
  for (const auto& c : cases) {
    const auto shares = normaliseShares(c.r, c.c, c.s);
    EXPECT_NEAR(shares[0], c.er, 1e-9);
    EXPECT_NEAR(shares[1], c.ec, 1e-9);
    EXPECT_NEAR(shares[2], c.es, 1e-9);
  }
}

TEST(PaneWidth, HalfTheWindowAtMostAndAMinimum) {
  EXPECT_EQ(paneWidthTwips(0.7, 20000), 10000);
  EXPECT_EQ(paneWidthTwips(0.25, 20000), 5000);
  EXPECT_EQ(paneWidthTwips(0.0, 20000), 2500);
}

// The pane's minimum outranks the client area's: of 3500 the client's 2000 would leave 1500, yet
// the pane gets 2000. Of 9000, a share of 0.8 would be 7200 and is cut to 7000.
TEST(StacksPaneHeight, LeavesTheClientAreaRoomAndKeepsItsOwnMinimum) {
  struct Case {
    double share;
    int available;
    int expected;
  };
  for (const Case& c : {Case{0.25, 20000, 5000}, Case{0.8, 20000, 16000},
                        Case{0.8, 9000, 7000},   // the client area keeps 2000
                        Case{0.1, 20000, 2000},  // the pane's own least height
                        Case{0.25, 3500, 2000}}) // too little for both: the pane keeps its 2000
    EXPECT_EQ(stacksPaneHeightTwips(c.share, c.available), c.expected) << c.share << " of " << c.available;
}

// Handle n lies between lists n - 1 and n, and only these two trade width: 500 + 5000 becomes 1700
// + 3800, and the third list is untouched. A pair narrower than one minimum, such as 0 + 1000, is
// left as it is.
TEST(StackSplitter, ListsBesideTheSplitterKeepTheMinimum) {
  const struct {
    const char* name;
    QList<int> widths;
    int handle;
    QList<int> snapped;
  } cases[] = {
      {"first dragged to 500", {500, 5000, 2000}, 1, {1700, 3800, 2000}},
      {"second dragged near the right edge", {6000, 5000, 1000}, 2, {6000, 4300, 1700}},
      {"second dragged onto the first", {6000, 300, 5700}, 2, {6000, 1700, 4300}},
      {"first dragged onto the second", {7000, 500, 3000}, 1, {5800, 1700, 3000}},
      {"room for one list: the right one keeps it", {1000, 1500, 3000}, 1, {800, 1700, 3000}},
      {"no room at all", {0, 1000, 3000}, 1, {0, 1000, 3000}},
      {"within the limits", {3000, 3000, 3000}, 2, {3000, 3000, 3000}},
  };
  for (const auto& c : cases) EXPECT_EQ(snapStackSplitter(c.widths, c.handle, 1700), c.snapped) << c.name;
}

TEST(BandArrangement, UsedOnlyWhenEachToolbarAppearsOnce) {
  QHash<QString, QString> stored;
  // The lambda holds the hash by reference, so each entry stored below is seen by the next call.
  const auto setting = [&](const QString& section, const QString& key, const QString& fallback) {
    return stored.value(section + "/" + key, fallback);
  };
  auto defaults = storedBandArrangement(setting);
  ASSERT_TRUE(defaults);
  EXPECT_EQ((*defaults)[6].toolbarTag, 7);

  // Both places change together, since a 7 in the first place alone would repeat the toolbar of
  // the seventh.
  stored["ToolBars\\Child/Tool1"] = "7";
  stored["ToolBars\\Child/Tool7"] = "1";
  stored["ToolBars\\Visible/Tool3"] = "0";
  stored["ToolBars\\Row/Tool1"] = "0";
  stored["ToolBars\\Row/Tool4"] = "1";
  auto swapped = storedBandArrangement(setting);
  ASSERT_TRUE(swapped);
  EXPECT_EQ((*swapped)[0].toolbarTag, 7);
  EXPECT_EQ((*swapped)[6].toolbarTag, 1);
  EXPECT_FALSE((*swapped)[2].visible);
  EXPECT_TRUE((*swapped)[3].newRow);

  // Every value overwrites the same key, so each is tried alone against the swapped arrangement,
  // where the seventh place already holds 1.
  for (const char* bad : {"1", "0", "10", "x"}) {  // a repeat, out of range, no number
    stored["ToolBars\\Child/Tool2"] = bad;
    EXPECT_FALSE(storedBandArrangement(setting)) << bad;
  }
}

}  // namespace
}  // namespace zelmo::shell

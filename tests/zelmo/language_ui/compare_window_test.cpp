// The comparison window shows the marked rows of the chosen part.
#include "zelmo/language_ui/compare_window.h"

#include "platform/settings/settings.h"
#include "tests/support/qt_printers.h"
#include "tests/support/temp_dir.h"

#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace zelmo::language_ui {
namespace {

using namespace language::compare;

// Builds comparisons from small lists of rows and reads the result off the window's widgets.
// compareRules splits the rows at the "--part X--" lines, and the window lists one part at a time
// in a single tree, chosen by the radio buttons. The settings store lies in a temporary directory,
// declared first so that it outlives the store.
TEST(CompareWindow, RowsMarksAndParts) {
  testing_support::TempDir dir;
  platform::settings::SettingsStore store{platform::registry::Registry(dir.path())};
  // Part P differs in its second row only, "b" against "c", while part Q is equal on both sides.
  // So row 1 carries the mark and row 0 does not, and optP0 is struck out but optP1 is not.
  const Comparison c = compareRules({"--part P--", "a", "b", "--part Q--", "q"}, {"--part P--", "a", "c", "--part Q--", "q"},
                                    RuleKind::Complete);
  CompareWindow window(c, {"Compare Rule ! - R1", "Opened Rule", "Mark", "Rule In DB"},
                       [](int n) { return QString::number(n); }, store);
  auto* rows = window.findChild<QTreeWidget*>("lsvCompare");
  ASSERT_EQ(rows->topLevelItemCount(), 2);
  EXPECT_EQ(rows->topLevelItem(1)->text(1), QStringLiteral("<>"));
  EXPECT_EQ(rows->topLevelItem(1)->foreground(0).color(), QColor(Qt::red));
  EXPECT_TRUE(rows->topLevelItem(1)->font(2).bold());
  EXPECT_FALSE(rows->topLevelItem(0)->font(0).bold());
  EXPECT_TRUE(window.findChild<QRadioButton*>("optP0")->font().strikeOut());
  EXPECT_FALSE(window.findChild<QRadioButton*>("optP1")->font().strikeOut());
  // The click refills the same tree, so the rows pointer stays valid while the count drops from
  // two to one.
  window.findChild<QRadioButton*>("optP1")->click();
  ASSERT_EQ(rows->topLevelItemCount(), 1);
  EXPECT_EQ(rows->topLevelItem(0)->text(0), QStringLiteral("q"));
  EXPECT_EQ(rows->headerItem()->text(2), QStringLiteral("Rule In DB"));
}

TEST(CompareWindow, ASubRuleHasOnlyPartP) {
  testing_support::TempDir dir;
  platform::settings::SettingsStore store{platform::registry::Registry(dir.path())};
  // A sub rule has no part Q to choose, hence the disabled button; the empty caption list is
  // accepted too.
  CompareWindow window(compareRules({"--part P--", "a"}, {"--part P--", "a"}, RuleKind::Sub), {},
                       [](int n) { return QString::number(n); }, store);
  EXPECT_TRUE(window.findChild<QRadioButton*>("optP0")->isEnabled());
  EXPECT_FALSE(window.findChild<QRadioButton*>("optP1")->isEnabled());
  EXPECT_FALSE(window.findChild<QRadioButton*>("optP0")->font().bold());
}

}  // namespace
}  // namespace zelmo::language_ui

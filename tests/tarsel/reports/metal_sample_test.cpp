// The sample of metal: lines per profile or thickness, grade and note, and the drawn weld line
// and total.
#include <gtest/gtest.h>

#include "platform/ui/scripted_ui.h"
#include "tarsel/reports/metal_sample.h"
#include "tests/tarsel/reports/own_database.h"
#include "tests/tarsel/reports/statements_fixture.h"

namespace {

using namespace tarsel::reports;

// Weight is per piece and is multiplied by qty2. Rows 1 and 3 merge across the row between them,
// 100*2 + 25*4 = 300, while the note "монтаж" keeps row 2 apart. Plates merge by thickness
// whatever their width: 15.7*3 + 10 = 57.1.
TEST(MetalSample, LinesPerProfileGradeAndNote) {
  reports_testing::OwnDatabaseFile db;
  const QStringList columns{"sortt", "BE_PL", "PROFCLASS", "PROFILE", "THICK", "MATER", "NOTE", "WEIGHT", "qty2"};
  db.addRow(columns, {1, "beam", "L8509-93", "L75x6", 0, "С245", "", 100.0, 2});
  db.addRow(columns, {2, "beam", "L8509-93", "L75x6", 0, "С245", "монтаж", 50.0, 1});
  db.addRow(columns, {3, "beam", "L8509-93", "L75x6", 0, "С245", "", 25.0, 4});
  db.addRow(columns, {4, "plate", "_19903", "_200x10", 10, "С245", "", 15.7, 3});
  db.addRow(columns, {5, "plate", "_19903", "_150x10", 10, "С245", "", 10.0, 1});
  db.addRow(columns, {6, "stair", "stair", "ЛМ", 0, "", "", 400.0, 1});
  const MetalSample s = collectMetalSample(*db.own);
  ASSERT_EQ(s.lines.size(), 3u);
  EXPECT_EQ(s.lines[0].profile, "L75x6");
  EXPECT_DOUBLE_EQ(s.lines[0].weight, 300);
  EXPECT_EQ(s.lines[1].note, "монтаж");
  EXPECT_EQ(s.lines[2].profile, "@_ 10");
  EXPECT_DOUBLE_EQ(s.lines[2].weight, 57.1);
  // The stair is left out of the lines and of the total: 300 + 50 + 57.1 = 407.1, without its 400.
  EXPECT_DOUBLE_EQ(s.total, 407.1);
}

// Thickness must be compared as a number; as text the order would be 10, 16, 2, 20, 8. The two
// rows of 2 mm share a line, so six rows give five.
TEST(MetalSample, PlatesInTheOrderOfTheirThickness) {
  reports_testing::OwnDatabaseFile db;
  const QStringList columns{"sortt", "BE_PL", "PROFCLASS", "PROFILE", "THICK", "MATER", "NOTE", "WEIGHT", "qty2"};
  int sortt = 0;
  for (const double thick : {10.0, 16.0, 2.0, 20.0, 8.0, 2.0})
    db.addRow(columns, {++sortt, "plate", "_19903", "_100", thick, "С245", "", 1.0, 1});
  QStringList profiles;
  for (const auto& line : collectMetalSample(*db.own).lines) profiles << line.profile;
  EXPECT_EQ(profiles, QStringList({"@_ 2", "@_ 8", "@_ 10", "@_ 16", "@_ 20"}));
}

TEST(MetalSample, DrawnWithWeldLineAndTotal) {
  auto& ui = platform::ui::ScriptedUi::install();
  (void)ui;
  MetalSample s;
  s.lines.push_back({"L8509-93", "L75x6", "", "С245", "", 600});
  s.lines.push_back({"_19903", "@_ 10", "10", "С245", "", 400});
  // The total holds the metal alone. Drawing adds one per cent for the welds, 10 on 1000, and
  // prints 1010 as the final sum.
  s.total = 1000;
  reports_testing::CadFixture f;
  reports_testing::drawTable(f, kCodeVybm, {30, 30, 30, 30}, 3, [&](MyAcadDraw& d) { drawMetalSample(d, s); });
  const QStringList rows = reports_testing::rowsOn(f, "ZS_VYBM");
  const QString all = rows.join("\n");
  // value(0) gives an empty string when nothing was drawn, so the check fails with a message
  // instead of indexing past the end.
  EXPECT_EQ(rows.value(0), "ВЫБОРКА МЕТАЛЛА") << all.toStdString();
  EXPECT_TRUE(rows.contains("L75x6|600|С245")) << all.toStdString();
  EXPECT_TRUE(rows.contains("На сварные швы:|10")) << all.toStdString();
  EXPECT_TRUE(rows.contains("Итого:|1010")) << all.toStdString();
}

}  // namespace

// The statement of shipping elements: counts of the model or of the drawing's labels, masses
// with the weld addition, notes, the drawn table and the workbook of the model.
#include "platform/excel/excel.h"
#include "platform/ui/scripted_ui.h"
#include "tarsel/reports/shipping_statement.h"
#include "tests/tarsel/reports/cad_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace tarsel::reports;

std::vector<ShippingElementRow> elements() {
  return {{"К1", "Колонна", "2", "3", "приварить на монтаже", 100, 5},
          {"АК1", "Колонна", "1", "3", "", 50, 3},
          {"П1", "Прогон", "12", "4", "", 100, 1}};
}

ShippingStatementSettings statementSettings() { return {2, 2, 1, 1.5}; }

TEST(ShippingStatement, CountsOfTheModelAndOfTheDrawing) {
  const struct {
    const char* name;
    std::optional<QStringList> labels;
    std::vector<QStringList> rows;
    double total;
  } cases[] = {
      {"model", std::nullopt,
       {{"К1", "Колонна", "2", "101.50", "203.00", "3", "приварить@на монтаже"},
        {"АК1", "Колонна", "1", "50.75", "50.75", "3", ""},
        {"П1", "Прогон", "12", "100.00", "1200.00", "4", ""}},
       203 + 50.75 + 1200},
      // 2xК1 and К1 count three К1; АК1 is another mark; П1 has no label and is left out.
      {"drawing", QStringList{"2xК1", "К1", "АК1", "12"},
       {{"К1", "Колонна", "3", "101.50", "304.50", "3", "приварить@на монтаже"},
        {"АК1", "Колонна", "1", "50.75", "50.75", "3", ""}},
       304.5 + 50.75},
  };
  for (const auto& c : cases) {
    const ShippingStatement s = buildShippingStatement(elements(), c.labels, statementSettings());
    EXPECT_EQ(s.rows, c.rows) << c.name;
    EXPECT_DOUBLE_EQ(s.total, c.total) << c.name;
  }
  ShippingStatementSettings noWelds = statementSettings();
  noWelds.addMWeld = 0;
  EXPECT_EQ(buildShippingStatement(elements(), std::nullopt, noWelds).rows[0][3], "100.00");
}

TEST(ShippingStatement, DrawnTableWithTotalBelowTheClosingLine) {
  platform::ui::ScriptedUi::install();
  reports_testing::CadFixture f;
  DrawEnvironment env;
  env.hostBinRoot = f.binRoot();
  MyAcadDraw draw(env);
  draw.AttachDocument(f.app, QString());
  Tspecparams p;
  p.fontFile = "txt.shx";
  ASSERT_EQ(draw.Start(kCodeVoe, {20, 70, 15, 15, 20, 20, 25}, 6, p), 0);
  drawShippingStatement(draw, buildShippingStatement(elements(), std::nullopt, statementSettings()), 2);
  const double closing = draw.currentY();
  draw.Close();
  const QStringList texts = f.textsOn("ZS_VOE");
  EXPECT_TRUE(texts.contains("ВЕДОМОСТЬ ОТПРАВОЧНЫХ ЭЛЕМЕНТОВ ПО СХЕМЕ"));
  EXPECT_TRUE(texts.contains("приварить"));  // the note's two lines
  EXPECT_TRUE(texts.contains("на монтаже"));
  const reports_testing::Entity* total = nullptr;
  for (const auto* e : f.onLayer("ZS_VOE"))
    if (e->kind == reports_testing::EntityKind::Text && e->text == "1453.75") total = e;
  ASSERT_TRUE(total);
  EXPECT_LT(total->points[0].y, closing);
  EXPECT_DOUBLE_EQ(closing, 292 - 10 - 30 - 3 * 8);
}

TEST(ShippingStatement, WorkbookOfTheModel) {
  platform::excel::Worksheet sheet("Лист1");
  writeShippingStatementSheet(sheet, elements(), statementSettings());
  EXPECT_EQ(sheet.value("B1").toString(), "ВЕДОМОСТЬ ОТПРАВОЧНЫХ ЭЛЕМЕНТОВ ПО СХЕМЕ");
  EXPECT_EQ(sheet.value("E6").toString(), "тов");
  EXPECT_EQ(sheet.value("A7").toString(), "К1");
  EXPECT_DOUBLE_EQ(sheet.value("D7").toDouble(), 101.5);
  EXPECT_DOUBLE_EQ(sheet.value("E7").toDouble(), 203);
  EXPECT_EQ(sheet.value("G7").toString(), "приварить на монтаже");
  EXPECT_DOUBLE_EQ(sheet.value("D9").toDouble(), 100);  // one part: no addition
  EXPECT_FALSE(sheet.value("A10").isValid());
}

}  // namespace

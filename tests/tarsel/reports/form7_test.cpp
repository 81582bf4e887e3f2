// The form-7 specifications: part groups per type, welded elements, the texts of a group and
// the drawn table.
#include <gtest/gtest.h>

#include "platform/ui/scripted_ui.h"
#include "tarsel/reports/form7.h"
#include "tests/support/qt_printers.h"
#include "tests/tarsel/reports/statements_fixture.h"

namespace {

using namespace tarsel::reports;

// The weight is that of one piece and does not follow from the length: 100 kg stays 100 kg at 6000
// or 4000 mm unless the caller passes another value.
Form7Row beam(const char* cls, const char* profile, double length, const char* qty, const char* grade = "С245",
              double weight = 100) {
  Form7Row r;
  r.profclass = QString::fromUtf8(cls);
  r.bePl = "beam";
  r.profile = QString::fromUtf8(profile);
  r.zsprofclass = r.profclass;
  r.length = length;
  r.qty = qty;
  r.qtyparts = 1;
  r.mater = QString::fromUtf8(grade);
  r.weight = weight;
  return r;
}

// Sizes are in millimetres, so 7.85e-6 is the mass of a cubic millimetre of steel in kilograms. A
// plate of 500x1000x10 weighs 39.25 kg, which the specification shows as 39.3.
Form7Row plate(double width, double length, double thick, const char* qty, const char* grade = "С245") {
  Form7Row r;
  r.profclass = "_19903";
  r.bePl = "plate";
  r.profile = QString("_%1x%2").arg(width).arg(thick);
  r.width = width;
  r.length = length;
  r.thick = thick;
  r.qty = qty;
  r.qtyparts = 1;
  r.mater = QString::fromUtf8(grade);
  r.weight = width * length * thick * 7.85e-6;
  return r;
}

// Rows go in one by one and the groups are read after finish(), which gets an empty fastener list
// here so that the result holds parts and assemblies alone.
Form7Data collect(int type, const std::vector<Form7Row>& rows, double weldFactor = 1) {
  Form7Collector c(type, weldFactor);
  for (const Form7Row& r : rows) c.CollectSpecRow(r);
  return c.finish({});
}

// The index passed on counts from 0, while the position in the text counts from 1. Empty fields
// stay between the bars, so a row ending in "||" has neither grade nor length.
QStringList texts(int type, const Form7Data& data) {
  QStringList out;
  for (size_t i = 0; i < data.parts.size(); ++i) {
    const SpecTexts t = SpecNameAndStandard(type, int(i), data.parts[i], {});
    out << QStringList{t.position, t.designation, t.name, t.amount, t.mass, t.unit, t.grade, t.length}.join("|");
  }
  return out;
}

TEST(Form7, PartGroupsPerType) {
  const std::vector<Form7Row> rows{beam("L8509-93", "L75x6", 6000, "2"), beam("L8509-93", "L75x6", 6000, "3", "С345"),
                                   beam("L8509-93", "L75x6", 4000, "1"), plate(500, 1000, 10, "4")};
  // Type 1 ignores length and grade: 6*2 + 6*3 + 4*1 = 34 m. The mass per metre is that of the 6 m
  // rows, 100 / 6 = 16.67, not the average of 600 kg over 34 m. Plates are summed by area, 0.5 *
  // 1.0 * 4 = 2.0 m².
  EXPECT_EQ(texts(1, collect(1, rows)),
            (QStringList{"1|ГОСТ 8509-93|Уголок 75x6|34|16.67|м||", "2|ГОСТ 19903-74|Лист d=10 мм|2.0|78.50|м2||"}));
  // Type 2 splits by length but not by grade, so 2 and 3 pieces of 6000 make 5. The mass is now
  // that of one piece.
  EXPECT_EQ(texts(2, collect(2, rows)),
            (QStringList{"1|ГОСТ 8509-93|Уголок L75x6, L=6000|5|100.0|||", "2|ГОСТ 8509-93|Уголок L75x6, L=4000|1|100.0|||",
                         "3|ГОСТ 19903-74|Лист d=10 мм|4|39.3|||"}));
  // Type 3 splits by grade as well, which parts the 6000 mm angles into 2 and 3. Groups keep the
  // order in which their first rows arrived.
  EXPECT_EQ(texts(3, collect(3, rows)).join("\n").toStdString(),
            (QStringList{"1|75x6 ГОСТ 8509-93|Уголок|2|100.0|м|С245 ГОСТ 27772-88|6000",
                         "2|75x6 ГОСТ 8509-93|Уголок|3|100.0|м|С345 ГОСТ 27772-88|6000",
                         "3|75x6 ГОСТ 8509-93|Уголок|1|100.0|м|С245 ГОСТ 27772-88|4000",
                         "4|ГОСТ 19903-74|Лист d=10 мм|4|39.3||С245 ГОСТ 27772-88|"})
                .join("\n")
                .toStdString());
}

TEST(Form7, MassPerMetreAndAmounts) {
  Form7Row withMass = beam("I26020Б", "I30B1", 6000, "2");
  // A given mass per metre takes precedence over weight divided by length, which would be 16.67
  // here.
  withMass.massa1m = 36.5;
  Form7Row small = plate(100, 200, 8, "1");
  Form7Row large = plate(1500, 3000, 8, "2");
  small.profile = "_100x8";
  large.profile = "_1500x8";
  const QStringList t = texts(1, collect(1, {withMass, small, large}));
  EXPECT_EQ(t[0], "1|ГОСТ 26020-83|Двутавр 30B1|12|36.50|м||");
  // One group per plate thickness in type 1: 0.02 + 9 m² together.
  EXPECT_EQ(t[1], "2|ГОСТ 19903-74|Лист d=8 мм|9|62.80|м2||");
  EXPECT_EQ(t.size(), 2);
}

// Rows with a main part are gathered under their assembly and leave no part group behind. The
// plate is passed twice, yet К1 remains one entry with a quantity of 3.
TEST(Form7, WeldedElementOnceWithItsWeldAllowance) {
  Form7Row main = beam("I26020К", "I25K1", 5000, "3");
  main.qtyparts = 3;
  main.handler = "A1";
  main.mhandle = "A1";
  main.mname = "К1";
  main.typ = "Column";
  main.mweight = 500;
  Form7Row part = plate(400, 350, 20, "");
  part.qtyparts = 3;
  part.handler = "A2";
  part.mhandle = "A1";
  // The copy keeps type and weight. Handler and main handle change together, so the row is again
  // the main part of its own assembly.
  Form7Row other = main;
  other.mname = "Б1";
  other.handler = other.mhandle = "B1";
  other.qty = "1";
  const Form7Data data = collect(1, {main, part, part, other}, 1.02);
  ASSERT_EQ(data.assemblies.size(), 2u);
  // Assemblies are ordered by mark, so Б1 precedes К1 although it was collected last.
  EXPECT_EQ(data.assemblies[0].value, "Б1==Column");
  EXPECT_EQ(data.assemblies[1].value, "К1==Column");
  EXPECT_EQ(data.assemblies[1].quantity, 3);
  // The amount is the mass of one assembly with the weld factor, 500 * 1.02 = 510. It is not
  // multiplied by the quantity of 3.
  EXPECT_NEAR(data.assemblies[1].amount, 510, 1e-9);
  EXPECT_TRUE(data.parts.empty());
}

TEST(Form7, NamesOfOtherProfileKindsAndTubes) {
  Form7Entry e;
  e.key = "R10704-91==Тр57x3==R10704-91";
  e.amount = 12;
  // The entry carries no mass, so it is worked out from the tube's sizes: pi * (57 - 3) * 3 *
  // 0.00785 = 3.995 kg per metre, shown as 4.00.
  EXPECT_EQ(SpecNameAndStandard(1, 0, e, {}).mass, "4.00");
  EXPECT_EQ(SpecNameAndStandard(1, 0, e, {}).name, "Труба 57x3");
  // A catalogue that names tubes by their sizes alone.
  e.key = "R10704-91==57x3==R10704-91";
  EXPECT_EQ(SpecNameAndStandard(1, 0, e, {}).name, "Труба 57x3");
  EXPECT_EQ(SpecNameAndStandard(1, 0, e, {}).mass, "4.00");
  e.key = "RUS_XX1==I40==XX1";
  // The callback gives the profile kind for a standard that the class name does not reveal. Kind
  // "I" turns I40 into "Двутавр 40", and the designation stays the bare "XX1".
  const auto kind = [](const QString& k) { return k == "XX1" ? QStringLiteral("I") : QString(); };
  EXPECT_EQ(SpecNameAndStandard(1, 0, e, kind).designation, "XX1");
  EXPECT_EQ(SpecNameAndStandard(1, 0, e, kind).name, "Двутавр 40");
  // In type 2 the entry's amount is printed as the length, hence L=12. The "%%c" is AutoCAD's code
  // for the diameter sign and replaces the letter P.
  e.key = "O10704-91==P76x3.5==O10704-91";
  EXPECT_EQ(SpecNameAndStandard(2, 0, e, [](const QString&) { return QStringLiteral("O"); }).name,
            "Труба %%c76x3.5, L=12");
}

// The name is cut in place and keeps the space before the standard.
TEST(Form7, StandardSplitOffFastenerNames) {
  QString name = "Болт М16-6gx60.58 ГОСТ 7798-70", standard;
  SplitStandardText(name, standard);
  EXPECT_EQ(name, "Болт М16-6gx60.58 ");
  EXPECT_EQ(standard, "ГОСТ 7798-70");
  name = "Шайба 17";
  SplitStandardText(name, standard);
  // The variable still held the standard of the bolt above, so the empty result shows that each
  // call overwrites it.
  EXPECT_EQ(standard, "");
  name = "Болт высокопрочный М20x80 40Х";
  SplitStandardText(name, standard);
  EXPECT_EQ(name, "Болт высокопрочный М20x80");
}

TEST(Form7, DrawnTypesOneAndThree) {
  auto& ui = platform::ui::ScriptedUi::install();
  (void)ui;
  const std::vector<Form7Row> rows{beam("L8509-93", "L75x6", 6000, "2"), plate(500, 1000, 10, "4")};
  FastenerLists fasteners;
  FastenerLine b;
  b.name = "Болт М16 - 6gx60.58 ГОСТ 7798-70";
  b.standard = "7798-70";
  b.count = 6;
  b.setWeight = 0.1793;
  fasteners.bolts.push_back(b);
  // The type is fixed when a collector is built, so each pass collects the same rows anew.
  for (int type : {1, 3}) {
    Form7Collector c(type, 1);
    for (const Form7Row& r : rows) c.CollectSpecRow(r);
    const Form7Data data = c.finish(fasteners);
    reports_testing::CadFixture f;
    const QString code = QString("AC7_%1").arg(type);
    reports_testing::drawTable(f, code, kForm7Widths, 5, [&](MyAcadDraw& d) { drawForm7(d, type, data, {}, {}); }, 0);
    const QStringList drawn = reports_testing::rowsOn(f, "ZS_" + code);
    const QString all = drawn.join("\n");
    // Fasteners are numbered on after the two part groups, hence position 3. The mass is that of
    // one set, 0.1793 rounded to 0.18, not of all six.
    EXPECT_TRUE(drawn.contains("3|ГОСТ 7798-70|Болт М16-6gx60.58|6|0.18")) << all.toStdString();
    if (type == 1) {
      EXPECT_TRUE(drawn.contains("1|ГОСТ 8509-93|Уголок 75x6|12|16.67|м")) << all.toStdString();
      EXPECT_TRUE(drawn.contains("2|ГОСТ 19903-74|Лист d=10 мм|2.0|78.50|м|2")) << all.toStdString();
      // The exponent of "м2" is drawn as a separate, smaller text, which is why the plate row
      // above ends in "м|2". One plate row must give exactly one such text.
      int raised = 0;
      for (const auto* e : f.onLayer("ZS_" + code))
        if (e->kind == reports_testing::EntityKind::Text && e->text == "2" && std::abs(e->height - 1.3) < 1e-9) ++raised;
      EXPECT_EQ(raised, 1);
    } else {
      // The fraction: designation over grade, with its line, then the length.
      EXPECT_TRUE(all.contains("75x6 ГОСТ 8509-93")) << all.toStdString();
      EXPECT_TRUE(all.contains("С245 ГОСТ 27772-88")) << all.toStdString();
      // The cell is drawn as several texts, so this branch searches the joined output for its
      // pieces instead of comparing a whole row.
      EXPECT_TRUE(all.contains(" L=6000")) << all.toStdString();
    }
  }
}

}  // namespace

// The specification of shipping elements: the builder on small fixtures (ordering, merging,
// welds and their legs, failures, notes), the drawn table and the worksheet.
#include "platform/excel/excel.h"
#include "platform/ui/scripted_ui.h"
#include "tarsel/reports/mark_labels.h"
#include "tarsel/reports/mark_picker.h"
#include "tarsel/reports/shipping_spec.h"
#include "tests/tarsel/reports/cad_fixture.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <map>

namespace {

using namespace tarsel::reports;
using reports_testing::CadFixture;

ShippingPartRow part(const QString& mpn, const QString& pos, const QString& kind, double length, double weight,
                     const QString& qty = {}) {
  ShippingPartRow r;
  r.mprefixMpn = mpn;
  r.mprefixSpn = pos;
  r.bePl = kind;
  r.length = length;
  r.lengthText = QString::number(length);
  r.weight = weight;
  r.qty = qty;
  r.mater = "С245";
  if (kind == "plate") {
    r.profclass = "_19903";
    r.width = 150;
    r.thickText = "10";
  } else {
    r.profclass = "I26020К";
    r.profile = "I25K1";
  }
  return r;
}

ShippingPartRow mainPart(const QString& mark, const QString& qty, const QString& handle, double length, double weight) {
  ShippingPartRow r = part(mark, mark, "beam", length, weight, qty);
  r.mname = mark;
  r.handler = handle;
  r.mainPart = true;
  return r;
}

// Mark К1 (2 of them): a column, a longer beam, two equal plates in two rows, a plate row of 4.
std::vector<ShippingPartRow> columnMark() {
  return {mainPart("К1", "2", "H1", 5000, 100), part("К1", "К3", "plate", 100, 1.5, "4"), part("К1", "К2", "plate", 350, 4),
          part("К1", "К4", "beam", 6000, 50), part("К1", "К2", "plate", 350, 4)};
}

ShippingSpecSettings settings() {
  ShippingSpecSettings s;
  s.prec1 = 2;
  s.prec9 = 1;
  s.weldPercent = 1.5;
  return s;
}

TEST(ShippingSpecBuilder, OrdersAndMergesThePartsOfAMark) {
  const struct {
    bool byPosition;
    QStringList positions;
  } cases[] = {
      {false, {"К1", "К4", "К2", "К3"}},  // main part, then longer parts first
      {true, {"К1", "К2", "К3", "К4"}},   // by position
  };
  for (const auto& c : cases) {
    ShippingSpecSettings s = settings();
    s.sortByPosition = c.byPosition;
    const ShippingSpecResult r = BuildShippingSpec(columnMark(), {}, {"К1"}, s);
    ASSERT_EQ(r.code, 0) << r.message.toStdString();
    QStringList positions;
    for (qsizetype i = 0; i < 4; ++i) positions << r.lines[i].section("==", 0, 0);
    EXPECT_EQ(positions, c.positions);
  }
  const QStringList lines = BuildShippingSpec(columnMark(), {}, {"К1"}, settings()).lines;
  EXPECT_EQ(lines[0], "К1==1====I25K1==5000==100.00==100.0==С245==");
  EXPECT_EQ(lines[1], "К4==1====I25K1==6000==50.00==50.0==С245==");
  EXPECT_EQ(lines[2], "К2==2====-150x10==350==4.00==8.0==С245==");
  // The last line of the mark carries the summary: no welds, no addition.
  EXPECT_EQ(lines[3], "К3==4====-150x10==100==1.50==6.0==С245====end==К1&^&2==164.0==0==164.0==0");
  EXPECT_EQ(lines.mid(4), (QStringList{"weld", "К1==*==*==*==*==*==0.00==0.00", "totweld==0.00"}));
}

TEST(ShippingSpecBuilder, WeldLegsLengthsAndReducedLengths) {
  std::vector<ShippingPartRow> rows = columnMark();
  rows.push_back(mainPart("Б2", "3", "H2", 6000, 200));
  const std::vector<ShippingWeldRow> welds{{"H1", "8", 1200, false}, {"H1", "6", 400, false}, {"H1", "6", 400, true},
                                           {"H2", "10", 500, false}, {"H9", "12", 100, false}};
  const ShippingSpecResult r = BuildShippingSpec(rows, welds, {"К1", "Б2"}, settings());
  ASSERT_EQ(r.code, 0);
  // Marks in the order of their names; both have welds: 1.5 % added.
  EXPECT_TRUE(r.lines[0].endsWith("==end==Б2&^&3==200.0==1.5==203.0==3.00")) << r.lines[0].toStdString();
  EXPECT_TRUE(r.lines[4].endsWith("==end==К1&^&2==164.0==1.5==166.5==2.46")) << r.lines[4].toStdString();
  // Legs sort as text ("10" before "6"); weld lines sort by mark.
  EXPECT_EQ(r.lines[5], "weld==10==6==8");
  // Б2: 0.5 m of leg 10 → 0.5 × 10 / 6 = 0.83 per mark, 2.50 for three.
  EXPECT_EQ(r.lines[6], "Б2==0.5==*==*==*==*==0.83==2.50");
  // К1: 1.2 m of 8 and 0.4 + 0.8 m of 6 → 1.6 + 1.2 = 2.80; two marks 5.60.
  EXPECT_EQ(r.lines[7], "К1==*==1.2==1.2==*==*==2.80==5.60");
  EXPECT_EQ(r.lines[8], "totweld==8.10");

  ShippingSpecSettings noAddition = settings();
  noAddition.addWelds = false;
  EXPECT_TRUE(BuildShippingSpec(rows, welds, {"К1"}, noAddition).lines[3].endsWith("==164.0==0==164.0==0"));
}

TEST(ShippingSpecBuilder, Failures) {
  std::vector<ShippingPartRow> sixLegs = columnMark();
  std::vector<ShippingWeldRow> welds;
  for (const char* leg : {"4", "5", "6", "7", "8"}) welds.push_back({"H1", leg, 100, false});
  EXPECT_EQ(BuildShippingSpec(sixLegs, welds, {"К1"}, settings()).code, 0);  // five legs fit
  welds.push_back({"H1", "9", 100, false});

  std::vector<ShippingPartRow> noNumber = columnMark();
  noNumber[2].mprefixSpn = "не определено";
  std::vector<ShippingPartRow> longPosition = columnMark();
  longPosition[3].mprefixSpn = "К1234567890123456";
  std::vector<ShippingPartRow> none = columnMark();
  none[0].qty = "0";
  const struct {
    std::vector<ShippingPartRow> rows;
    std::vector<ShippingWeldRow> welds;
    QStringList marks;
    int code;
    QString message;
  } cases[] = {
      {columnMark(), welds, {"К1"}, 11, "Больше 5 различных катетов сварки"},
      {noNumber, {}, {"К1"}, 5, "Необходимо произвести перенумерацию (код=7)"},
      {longPosition, {}, {"К1"}, 10, "СпОтпрЭлем. Ошибка 10"},
      {columnMark(), {}, {"К1", "К7"}, 8, "Марка К7 не найдена"},
      {none, {}, {"К1"}, 8, "Марка К1 не найдена"},
      {columnMark(), {}, {"к1"}, 8, "Марка к1 не найдена"},
  };
  for (const auto& c : cases) {
    const ShippingSpecResult r = BuildShippingSpec(c.rows, c.welds, c.marks, settings());
    EXPECT_EQ(r.code, c.code) << c.message.toStdString();
    EXPECT_EQ(r.message, c.message);
    EXPECT_TRUE(r.lines.isEmpty());
  }
}

// Marks whose name and quantity share their first 20 characters stay two marks.
TEST(ShippingSpecBuilder, LongMarkNamesNeverMerge) {
  const QString a = "КОЛОННА-ЦЕХОВАЯ-12345-А", b = "КОЛОННА-ЦЕХОВАЯ-12345-Б";
  std::vector<ShippingPartRow> rows{mainPart(a, "1", "HA", 3000, 10), mainPart(b, "1", "HB", 3000, 20)};
  rows[0].mprefixSpn = rows[1].mprefixSpn = "К1";
  const ShippingSpecResult r = BuildShippingSpec(rows, {}, {b, a}, settings());
  ASSERT_EQ(r.code, 0);
  ASSERT_EQ(r.lines.size(), 2 + 1 + 2 + 1);
  EXPECT_TRUE(r.lines[0].endsWith("==end==" + a + "&^&1==10.0==0==10.0==0")) << r.lines[0].toStdString();
  EXPECT_TRUE(r.lines[1].endsWith("==end==" + b + "&^&1==20.0==0==20.0==0")) << r.lines[1].toStdString();
}

TEST(ShippingSpecBuilder, NotesAndSections) {
  const struct {
    QString note;
    int limit;
    QString cut;
  } notes[] = {
      {"0123456789ab", 16, "0123456789ab"},
      {"0123456789abcdef", 16, "0123456789abcdef"},
      {"на монтаже по месту", 16, "на монтаже по@месту"},      // the last blank among 16
      {"сварка-стыковая швом", 16, "сварка-стыковая@швом"},
      {"сварка-стыковаяшв", 16, "сварка-@стыковаяшв"},          // no blank: the hyphen
      {"приваритьнамонтаже", 16, "приваритьнамонта@же"},       // no break: after 16
      {"ABCDEFGHIJK L", 11, "ABCDEFGHIJK@L"},
      {"ABCDE FGHIJKL", 11, "ABCDE@FGHIJKL"},
  };
  for (const auto& n : notes) EXPECT_EQ(cutNote(n.note, n.limit), n.cut) << n.note.toStdString();

  std::vector<ShippingPartRow> rows{mainPart("Л1", "1", "H", 1000, 5), part("Л1", "Л2", "plate", 500, 2),
                                    part("Л1", "Л3", "plate", 400, 3)};
  rows[1].profclass = "_8568";
  rows[1].profile = "_5";
  rows[2].mater = "c345";
  rows[2].note = "на монтаже по месту";
  ShippingSpecSettings s = settings();
  s.platePrefix = "PL";
  s.materialKeys = {"С245", "C345"};
  s.materialNames = {"С245 ГОСТ", "С345 ГОСТ"};
  const QStringList lines = BuildShippingSpec(rows, {}, {"Л1"}, s).lines;
  EXPECT_EQ(lines[0], "Л1==1====I25K1==1000==5.00==5.0==С245 ГОСТ==");
  EXPECT_EQ(lines[1], "Л2==1====PL5==500==2.00==2.0==С245 ГОСТ==");
  EXPECT_TRUE(lines[2].startsWith("Л3==1====PL150x10==400==3.00==3.0==С345 ГОСТ==на монтаже по@месту==end==Л1"));
}

TEST(ShippingSpecBuilder, NamedMarksAndRepeats) {
  std::vector<ShippingPartRow> rows = columnMark();
  rows.push_back(mainPart("Б1", "1", "H2", 100, 1));
  EXPECT_EQ(namedMarks(rows).names, (QStringList{"К1", "Б1"}));
  EXPECT_TRUE(namedMarks(rows).repeated.isEmpty());
  rows.push_back(mainPart("б1", "1", "H3", 100, 1));
  EXPECT_EQ(namedMarks(rows).repeated, "б1");
}

TEST(ShippingSpecBuilder, ColumnWidthsFromTheSetting) {
  EXPECT_EQ(shippingSpecWidths(""), (std::vector<double>{15, 10, 7.5, 7.5, 35, 20, 15, 15, 12, 18, 30}));
  EXPECT_EQ(shippingSpecWidths("20;10;7.5;7.5;35;20;15;15;12;18;30"),
            (std::vector<double>{20, 10, 7.5, 7.5, 35, 20, 15, 15, 12, 18, 30}));
  EXPECT_EQ(shippingSpecWidths("20;x;7.5")[0], 15);
}

TEST(MarkLabels, ExactMarksAfterCountsAndCopySuffixes) {
  const QStringList labels{"2xК1", "К1", "АК1", "К1 (3)", "3xК10", "12"};
  EXPECT_EQ(LabelCount(labels, "К1"), 4);  // 2 + 1 + 1: АК1 and К10 are other marks
  EXPECT_EQ(LabelCount(labels, "АК1"), 1);
  EXPECT_EQ(FindInList(labels, "К10"), 4);
  EXPECT_EQ(FindInList(labels, "К"), -1);
  EXPECT_EQ(markOfLabel("Б1 (3)"), "Б1");
  EXPECT_EQ(markOfLabel("axК2"), "axК2");
  EXPECT_EQ(labelCount("axК2"), 1);
  EXPECT_TRUE(isNumberLabel(" 12 "));
  EXPECT_FALSE(isNumberLabel("Б1"));
}

// The drawn rows as their texts in one line each ("|" between the cells of a row).
QStringList drawnRows(CadFixture& f, const QString& layer) {
  std::map<double, std::vector<std::pair<double, QString>>, std::greater<>> rows;
  for (const auto* e : f.onLayer(layer))
    if (e->kind == reports_testing::EntityKind::Text && e->rotation == 0)
      rows[std::round(e->points[0].y * 10) / 10].push_back({e->points[0].x, e->text});
  QStringList out;
  for (auto& [y, cells] : rows) {
    std::sort(cells.begin(), cells.end());
    QStringList texts;
    for (const auto& c : cells) texts << c.second;
    out << texts.join("|");
  }
  return out;
}

struct DrawnSpec {
  explicit DrawnSpec(const QStringList& lines) {
    platform::ui::ScriptedUi::install();
    DrawEnvironment env;
    env.hostBinRoot = f.binRoot();
    env.placementPoll = std::chrono::milliseconds(1);
    MyAcadDraw draw(env);
    draw.AttachDocument(f.app, QString());
    Tspecparams p;
    p.fontFile = "txt.shx";
    EXPECT_EQ(draw.Start(kCodeSoe, shippingSpecWidths(""), 10, p), 0);
    drawShippingSpec(draw, lines, 1);
    draw.Close();
  }
  CadFixture f;
};

TEST(ShippingSpecDrawing, GroupsStatementJoinedByMarkAndTotals) {
  // The parts follow the user's collation ignoring case (КМ-1234, a1, B1), the weld lines
  // plain text order (B1, a1, КМ-1234): the statement joins them by name.
  std::vector<ShippingPartRow> rows{mainPart("a1", "2", "HA", 3000, 20), mainPart("B1", "1", "HB", 2000, 1234.5),
                                    mainPart("КМ-1234", "1", "HK", 1000, 3)};
  rows[0].note = "на монтаже по месту";
  const std::vector<ShippingWeldRow> welds{{"HA", "6", 600, false}, {"HB", "8", 300, false}};
  const ShippingSpecResult shippingSpec = BuildShippingSpec(rows, welds, {"КМ-1234", "B1", "a1"}, settings());
  ASSERT_EQ(shippingSpec.code, 0);
  DrawnSpec d(shippingSpec.lines);
  const QStringList drawn = drawnRows(d.f, "ZS_SOE");
  const QString all = drawn.join("\n");
  EXPECT_TRUE(drawn.contains("СПЕЦИФИКАЦИЯ")) << all.toStdString();
  // Short marks and masses upright beside the group's first row; the note in two plain lines.
  EXPECT_TRUE(drawn.contains("a1|a1|1|I25K1|3000|20.00|20.0|20.3|С245")) << all.toStdString();
  EXPECT_TRUE(drawn.contains("на монтаже по")) << all.toStdString();
  EXPECT_TRUE(drawn.contains("месту")) << all.toStdString();
  EXPECT_TRUE(drawn.contains("Вес сварных швов      1.5%|0.30")) << all.toStdString();
  EXPECT_TRUE(drawn.contains("6|8")) << all.toStdString();
  // Statement rows, each with the welds of its own mark.
  EXPECT_TRUE(drawn.contains("a1|2|20.3|40.6|a1|0.6|0.60|1.20")) << all.toStdString();
  EXPECT_TRUE(drawn.contains("B1|1|1253.0|1253.0|B1|0.3|0.40|0.40")) << all.toStdString();
  EXPECT_TRUE(drawn.contains("КМ-1234|1|3.0|3.0|КМ-1234|0.00|0.00")) << all.toStdString();
  EXPECT_TRUE(drawn.contains("1296.6|1.60")) << all.toStdString();
  EXPECT_TRUE(drawn.contains("Общий вес|1296.6|Общая длина|1.60")) << all.toStdString();
  // A mark name of more than 5 characters and a mass of more than 4 stand rotated in their cells.
  QStringList rotated;
  for (const auto* e : d.f.onLayer("ZS_SOE"))
    if (e->kind == reports_testing::EntityKind::Text && e->rotation != 0) rotated << e->text;
  rotated.sort();
  EXPECT_EQ(rotated, (QStringList{"1253.0", "КМ-1234"}));
  // Both tables are as wide as the specification, at the frame's right (A3: 415).
  double left = 1e9;
  for (const auto* e : d.f.onLayer("ZS_SOE"))
    for (const auto& p : e->points) left = std::min(left, p.x);
  EXPECT_DOUBLE_EQ(left, 415 - 185);
}

TEST(ShippingSpecSheet, PartRowsAndMarkCells) {
  std::vector<ShippingPartRow> rows{mainPart("К1", "1", "H1", 1000, 5), part("К1", "К2", "plate", 200, 1),
                                    part("К1", "К3", "plate", 100, 1), mainPart("Б1", "2", "H2", 500, 3),
                                    part("Б1", "Б2", "plate", 100, 1)};
  rows[2].note = "на монтаже по месту";
  const ShippingSpecResult shippingSpec = BuildShippingSpec(rows, {}, {"К1", "Б1"}, settings());
  platform::excel::Worksheet sheet("Лист1");
  writeShippingSpecSheet(sheet, shippingSpec.lines);
  EXPECT_EQ(sheet.value("D1").toString(), "СПЕЦИФИКАЦИЯ");
  EXPECT_EQ(sheet.value("I5").toString(), "та");
  // Marks in name order: Б1 (rows 6-7), then К1 (rows 8-10).
  EXPECT_EQ(sheet.value("A6").toString(), "Б1");
  EXPECT_EQ(sheet.value("I6").toDouble(), 4.0);
  EXPECT_EQ(sheet.value("B7").toString(), "Б2");
  EXPECT_EQ(sheet.value("A8").toString(), "К1");
  EXPECT_EQ(sheet.value("I8").toDouble(), 7.0);
  EXPECT_FALSE(sheet.value("A9").isValid());
  EXPECT_EQ(sheet.value("B9").toString(), "К2");
  EXPECT_EQ(sheet.value("E9").toString(), "-150x10");
  EXPECT_EQ(sheet.value("J10").toString(), "С245");
  EXPECT_EQ(sheet.value("K10").toString(), "на монтаже по\nместу");
  EXPECT_FALSE(sheet.value("A11").isValid());
  EXPECT_FALSE(sheet.value("B11").isValid());  // the weld lines are not exported
}

QStringList items(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

TEST(MarkPicker, MovesKeepOrderAndTheDrawingsMarksJoin) {
  TDualListDlg picker({"К2", "Б1", "К1", "П1"}, "sheet.dxf", [] {
    QStringList marks;
    for (const QString& label : QStringList{"2xК1", "К2", "Х9"}) marks << markOfLabel(label);
    return marks;
  });
  EXPECT_EQ(picker.ChBfromdwg->text(), "По чертежу sheet.dxf");
  EXPECT_EQ(items(picker.SrcList), (QStringList{"Б1", "К1", "К2", "П1"}));  // sorted
  EXPECT_FALSE(picker.ExcludeBtn->isEnabled());
  // The first line starts selected; ">" moves the selection and selects the line at its place.
  EXPECT_EQ(TDualListDlg::FirstSelectedIndex(picker.SrcList), 0);
  picker.SrcList->clearSelection();
  picker.SrcList->item(3)->setSelected(true);
  picker.IncludeBtn->click();
  picker.SrcList->clearSelection();
  picker.SrcList->item(0)->setSelected(true);
  picker.IncludeBtn->click();
  EXPECT_EQ(items(picker.DstList), (QStringList{"П1", "Б1"}));  // in the order they came
  EXPECT_EQ(TDualListDlg::FirstSelectedIndex(picker.SrcList), 0);
  EXPECT_TRUE(picker.ExcludeBtn->isEnabled());
  // From the drawing: К1 and К2 join, a mark the model lacks too; the lists are locked.
  picker.ChBfromdwg->setChecked(true);
  EXPECT_EQ(picker.chosenMarks(), (QStringList{"П1", "Б1", "К1", "К2", "Х9"}));
  EXPECT_TRUE(items(picker.SrcList).isEmpty());
  EXPECT_FALSE(picker.DstList->isEnabled());
  EXPECT_FALSE(picker.ExAllBtn->isEnabled());
  picker.ChBfromdwg->setChecked(false);
  EXPECT_TRUE(picker.ExAllBtn->isEnabled());
  picker.ExAllBtn->click();
  EXPECT_TRUE(picker.chosenMarks().isEmpty());
  EXPECT_EQ(items(picker.SrcList).size(), 5);
  const auto artifacts = testing_support::binaryDir() / "artifacts";
  std::filesystem::create_directories(artifacts);
  picker.IncAllBtn->click();
  picker.grab().save(QString::fromStdString((artifacts / "mark_picker.png").string()));
}

}  // namespace

// The elements list: the lines per mark group, what an incomplete or empty list tells, the page
// plan (group bottoms, page breaks, groups never split) and the pages drawn side by side with
// their sketch blocks.
#include "platform/cad/dxf.h"
#include "platform/ui/guarded.h"
#include "platform/ui/scripted_ui.h"
#include "tarsel/reports/elements_list.h"
#include "tests/tarsel/reports/cad_fixture.h"
#include "tests/tarsel/reports/own_database.h"

#include <gtest/gtest.h>

namespace {

using namespace tarsel::reports;

ElementsListRow row(const QString& mpn, const QString& mark, const QString& m, const QString& n = {}, const QString& q = {}) {
  ElementsListRow r;
  r.mprefixMpn = mpn;
  r.kmname = mark;
  r.usilm = m;
  r.usiln = n;
  r.usilq = q;
  r.profile = "I25K1";
  r.profclass = "I26020К";
  r.mater = "С245";
  r.eskiz = "Dvutavr";
  r.mp = "1";
  r.spn = "1";
  return r;
}

QStringList fields(const QString& line) { return line.split("==="); }

TEST(ElementsListBuilder, GroupsOfForceCarryingParts) {
  std::vector<ElementsListRow> rows{row("К1", "К1", "+-5", "12", "*"), row("К1", "К1", ""), row("К1", "К1", "", "", "3"),
                                    row("Б1", "Б1", "Конструктивно"), row("С1", "С1", "")};
  rows[0].grkonstr = "2";
  rows[2].note = "по месту на монтаже";
  rows[3].eskiz = "..\\..\\evil";  // not a known sketch: no block
  const QStringList lines = BuildElementsList(rows, std::nullopt, false);
  ASSERT_EQ(lines.size(), 3);
  // К1: three parts, two carry forces: one group of two lines numbered 1 and 2.
  EXPECT_EQ(fields(lines[0]), (QStringList{"2", "К1", "Dvutavr", "1", "I25K1", "%%p5", "12", "", "2", "С245", "", ""}));
  EXPECT_EQ(fields(lines[1]), (QStringList{"", "", "", "2", "I25K1", "", "", "3", "", "С245", "по месту@на монтаже", ""}));
  EXPECT_EQ(fields(lines[2]), (QStringList{"1", "Б1", "", "1", "I25K1", "Конструктивно", "", "", "", "С245", "", "Конструктивно"}));
  // С1 carries no forces: no group.
}

TEST(ElementsListBuilder, OrderOfMarksAndDrawingMarks) {
  const std::vector<ElementsListRow> rows{row("1", "Б2", "1"), row("2", "Б10", "2"), row("3", "Б10", "3"), row("4", "АБ1", "4"),
                                          row("5", "Б1", "5")};
  const auto marks = [](const QStringList& lines) {
    QStringList out;
    for (const QString& l : lines) out << fields(l)[1];
    return out;
  };
  // Walking order; a mark's second assembly right after its first is left out.
  EXPECT_EQ(marks(BuildElementsList(rows, std::nullopt, false)), (QStringList{"Б2", "Б10", "АБ1", "Б1"}));
  // By mark as text: Б10 before Б2.
  EXPECT_EQ(marks(BuildElementsList(rows, std::nullopt, true)), (QStringList{"АБ1", "Б1", "Б10", "Б2"}));
  // A label "Б1 (3)" takes the assemblies of Б1 only, not those of АБ1.
  EXPECT_EQ(marks(BuildElementsList(rows, QStringList{"Б1 (3)"}, true)), QStringList{"Б1"});
}

TEST(ElementsListBuilder, MarksWithoutKmNameAreCountedAndTold) {
  // Before КМ marking: six assemblies with forces, none named; the list keeps the first.
  std::vector<ElementsListRow> rows;
  for (const char* mpn : {"1", "2", "3", "4", "5", "6"}) rows.push_back(row(mpn, "", "5"));
  rows[3].kmname = "Б4";
  for (const bool sorted : {false, true}) {
    ElementsListOmissions omitted;
    const QStringList lines = BuildElementsList(rows, std::nullopt, sorted, &omitted);
    QStringList marks;
    for (const QString& l : lines) marks << fields(l)[1];
    // Walking order: 1–3 unnamed (two left out), Б4, 5–6 unnamed (one left out); by name the
    // five unnamed come together (four left out).
    EXPECT_EQ(marks, sorted ? QStringList({"", "Б4"}) : QStringList({"", "Б4", ""}));
    EXPECT_EQ(omitted.unnamedLeftOut, sorted ? 4 : 3);
    EXPECT_TRUE(elementsListNotice(lines, omitted).contains(QString(": %1.").arg(omitted.unnamedLeftOut)));
  }
  // The drawing's marks: no unnamed mark can be among them, so all five are left out.
  ElementsListOmissions omitted;
  const QStringList ofDrawing = BuildElementsList(rows, QStringList{"Б4", "К1"}, true, &omitted);
  EXPECT_EQ(ofDrawing.size(), 1);
  EXPECT_EQ(omitted.unnamedLeftOut, 5);
  EXPECT_EQ(omitted.matchedAssemblies, 1);
  EXPECT_TRUE(elementsListNotice(ofDrawing, omitted, QStringList{"Б4", "К1"}).contains(": 5."));
  // Named marks lose nothing and are not told; a list without rows is.
  EXPECT_EQ(elementsListNotice(BuildElementsList({row("1", "Б1", "5"), row("2", "", "5")}, std::nullopt, false), {}), "");
  EXPECT_TRUE(elementsListNotice(BuildElementsList({row("1", "", "")}, std::nullopt, false), {}).contains("без строк"));
}

// Why the list of the drawing's marks is empty: no КМ name matches a label (the marks are not
// named yet), or the matching marks carry no forces.
TEST(ElementsListBuilder, AnEmptyListOfTheDrawingsMarksSaysWhy) {
  const QStringList labels{"К1", "К2"};
  const struct {
    const char* name;
    std::vector<ElementsListRow> rows;
    int unnamed, matched;
    const char* says;
  } cases[] = {
      {"not named yet", {row("К1", "", "5"), row("К2", "", "5"), row("К2", "", "7"), row("К3", "", "")}, 2, 0,
       "Ни одно название марки КМ в модели не совпадает с метками чертежа (К1, К2): ведомость элементов по чертежу не "
       "построена.\nМарок с усилиями без названия КМ: 2; назовите марки КМ"},
      {"named otherwise", {row("1", "Б1", "5")}, 0, 0,
       "Ни одно название марки КМ в модели не совпадает с метками чертежа (К1, К2): ведомость элементов по чертежу не "
       "построена."},
      {"without forces", {row("1", "К1", ""), row("2", "", "5")}, 1, 1,
       "Ни одна деталь марок КМ, найденных на чертеже, не несёт усилий M, N, Q"},
  };
  for (const auto& c : cases) {
    ElementsListOmissions omitted;
    const QStringList lines = BuildElementsList(c.rows, labels, true, &omitted);
    EXPECT_TRUE(lines.isEmpty()) << c.name;
    EXPECT_EQ(omitted.unnamedLeftOut, c.unnamed) << c.name;
    EXPECT_EQ(omitted.matchedAssemblies, c.matched) << c.name;
    const QString notice = elementsListNotice(lines, omitted, labels);
    EXPECT_TRUE(notice.startsWith(QString::fromUtf8(c.says))) << c.name << ": " << notice.toStdString();
    EXPECT_FALSE(notice.contains("Ни одна деталь модели")) << c.name;
  }
}

// The command on an in-process drawing whose labels the add-on lists: an empty list of the
// drawing's marks is told and no table is offered for placing.
TEST(ElementsListCommand, DrawingsMarksWithoutKmNamesAreToldAndNothingIsPlaced) {
  auto& ui = platform::ui::ScriptedUi::install();
  reports_testing::OwnDatabaseFile db;
  reports_testing::CadFixture f;
  const QStringList columns{"sortt", "mp", "ismp", "SPN", "mprefix_mpn", "KMNAME", "USILM", "PROFILE", "MATER"};
  db.addRow(columns, {1, "1", "1", "1", "К1", "", "5", "I25K1", "С245"});
  db.addRow(columns, {2, "2", "1", "1", "К2", "", "+-3", "I25K1", "С245"});
  f.session.runCommand = [&](platform::cad::OpenDocument&, const QString& text) {
    f.commands << text;
    if (text == "_GetLabels 1\r")
      for (const char* label : {"К1", "2", "К2"}) db.own->execute("INSERT INTO dwgmarks (name) VALUES (?)", {QString::fromUtf8(label)});
  };
  ReportContext context;
  context.acad = f.app;
  context.workDrawingName = f.session.active()->name;
  context.modelDrawingName = context.workDrawingName;
  context.own = [&] { return db.own.get(); };
  platform::ui::guarded([&] { runElementsListOfDrawing(context); });
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_TRUE(ui.shown()[0].text.contains("не совпадает с метками чертежа (К1, К2)")) << ui.shown()[0].text.toStdString();
  EXPECT_TRUE(ui.shown()[0].text.contains("Марок с усилиями без названия КМ: 2")) << ui.shown()[0].text.toStdString();
  EXPECT_EQ(f.commands, QStringList{"_GetLabels 1\r"});  // no outline offered for placing
  EXPECT_TRUE(f.onLayer("ZS_VEL").empty());
}

TEST(ElementsListBuilder, NumberingCheckAndForces) {
  std::vector<ElementsListRow> rows{row("1", "Б2", "1")};
  EXPECT_EQ(CheckNumbering(rows), 0);
  rows[0].spn = " ";
  EXPECT_EQ(CheckNumbering(rows), 1);
  const std::pair<QString, QString> forces[] = {{"*", ""}, {"+-5", "%%p5"}, {"-+1.5", "%%p1.5"}, {"-5", "-5"}, {"+", "+"}};
  for (const auto& [in, out] : forces) EXPECT_EQ(forceText(in), out) << in.toStdString();
}

// Lines of groups with these numbers of rows.
QStringList linesOfGroups(const std::vector<int>& sizes) {
  QStringList lines;
  for (size_t g = 0; g < sizes.size(); ++g)
    for (int k = 0; k < sizes[g]; ++k) {
      QStringList f(12);
      if (k == 0) {
        f[0] = QString::number(sizes[g]);
        f[1] = QString("Б%1").arg(g + 1);
        f[2] = "Dvutavr";
      }
      f[3] = QString::number(k + 1);
      f[4] = "I25K1";
      f[5] = "5";
      lines << f.join("===");
    }
  return lines;
}

TEST(ElementsPagePlan, GroupBottomsAndPageBreaks) {
  // Frame top 292: rows from 252, 8 units each.
  ElementsPagePlan plan(linesOfGroups({2, 3, 1}), 292, 8);
  ASSERT_EQ(plan.groupCount(), 3);
  EXPECT_EQ(plan.groupFirstLine(1), 2);
  EXPECT_EQ(plan.groupBottom(0), 236);
  EXPECT_EQ(plan.groupBottom(1), 212);
  EXPECT_EQ(plan.groupBottom(2), 204);
  EXPECT_EQ(plan.tableBottom(), 204);

  const struct {
    const char* name;
    std::vector<int> groups;
    double firstRowsTop;  // where the first page's rows begin
    std::vector<int> pageStarts;
  } cases[] = {
      {"fits on one page", {2, 3, 1}, 252, {0}},
      // Rows from 60: groups of 2 (to 44), 3 (to 20) fit; the group of 3 after them would end
      // at -4, below 5: it moves whole to the next page, although its first rows would fit.
      {"group moves whole", {2, 3, 3, 1}, 60, {0, 5}},
      // A group taller than a page still stands on its page.
      {"tall group", {40, 40}, 252, {0, 40}},
      {"one group per page", {30, 30, 30}, 252, {0, 30, 60}},
  };
  for (const auto& c : cases) {
    const QStringList lines = linesOfGroups(c.groups);
    ElementsPagePlan p(lines, 292, 8);
    std::vector<int> starts{0};
    double rowsTop = c.firstRowsTop;
    for (int start = 0;;) {
      const int end = p.pageEnd(start, rowsTop);
      if (end >= lines.size()) break;
      starts.push_back(end);
      start = end;
      rowsTop = 292 - 20;  // later pages: the continuation heading is 20 high
    }
    EXPECT_EQ(starts, c.pageStarts) << c.name;
  }
}

struct DrawnPages {
  explicit DrawnPages(const QStringList& lines, double firstTop) {
    platform::ui::ScriptedUi::install();
    // A sketch block file as the host keeps them, in the host's blocks folder.
    platform::cad::Drawing sketch;
    platform::cad::Entity outline;
    outline.kind = platform::cad::EntityKind::Line;
    outline.points = {{0, 0, 0}, {10, 0, 0}};
    sketch.add(outline);
    const auto blocks = f.dir / "host" / "Tavrina" / "Bin" / "Blocks";
    std::filesystem::create_directories(blocks);
    platform::cad::writeDxfFile(sketch, QString::fromStdString((blocks / "Dvutavr.dwg").string()));

    DrawEnvironment env;
    env.hostBinRoot = f.binRoot();
    MyAcadDraw draw(env);
    draw.AttachDocument(f.app, QString());
    Tspecparams p;
    p.fontFile = "txt.shx";
    ElementsPagePlan plan(lines, draw.frameTop(), p.rowStep);
    int next = 0;
    double top = firstTop, right = 30 + 185;
    do {
      DrawElementsList(draw, p, lines, plan, next, top, right);
      ++pages;
    } while (next != 0 && pages < 50);
    draw.Close();
  }
  reports_testing::CadFixture f;
  int pages = 0;
};

TEST(ElementsListPages, PagesSideBySideWithSketchesAndNoSplitGroups) {
  const QStringList lines = linesOfGroups({1, 3, 3, 2});
  DrawnPages d(lines, 100);  // rows from 60: the second group of 3 goes to page 2
  EXPECT_EQ(d.pages, 2);
  const QStringList texts = d.f.textsOn("ZS_VEL");
  EXPECT_EQ(texts.count("ВЕДОМОСТЬ ЭЛЕМЕНТОВ"), 1);
  EXPECT_EQ(texts.count("ПРОДОЛЖЕНИЕ"), 1);
  for (int n = 1; n <= 10; ++n) EXPECT_TRUE(texts.contains(QString::number(n)));
  double firstTitleX = 0, continuationX = 0, continuationY = 0, b3y = 0;
  int inserts = 0;
  for (const auto* e : d.f.onLayer("ZS_VEL")) {
    if (e->kind == reports_testing::EntityKind::Insert) {
      ++inserts;
      EXPECT_EQ(e->block, "Dvutavr");
    }
    if (e->text == "ВЕДОМОСТЬ ЭЛЕМЕНТОВ") firstTitleX = e->points[0].x;
    if (e->text == "ПРОДОЛЖЕНИЕ") {
      continuationX = e->points[0].x;
      continuationY = e->points[0].y;
    }
    if (e->text == "Б3") b3y = e->points[0].y;
  }
  EXPECT_EQ(inserts, 4);
  // The second page stands 185 to the right at the same top; group Б3 heads its rows.
  EXPECT_GT(continuationX, 30 + 185);
  EXPECT_LT(firstTitleX, 30 + 185);
  EXPECT_GT(continuationY, 90);
  EXPECT_GT(b3y, 60);
  // The group of one row shows no row number: "1" stands in the three groups of several rows
  // and as the first column number of the continuation.
  EXPECT_EQ(texts.count("1"), 3 + 1);
}

}  // namespace

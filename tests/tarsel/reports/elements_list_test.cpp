// The elements list: the lines per mark group, the page plan (group bottoms, page breaks,
// groups never split) and the pages drawn side by side with their sketch blocks.
#include "platform/cad/dxf.h"
#include "platform/ui/scripted_ui.h"
#include "tarsel/reports/elements_list.h"
#include "tests/tarsel/reports/cad_fixture.h"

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
    int leftOut = -1;
    const QStringList lines = BuildElementsList(rows, std::nullopt, sorted, &leftOut);
    QStringList marks;
    for (const QString& l : lines) marks << fields(l)[1];
    // Walking order: 1–3 unnamed (two left out), Б4, 5–6 unnamed (one left out); by name the
    // five unnamed come together (four left out).
    EXPECT_EQ(marks, sorted ? QStringList({"", "Б4"}) : QStringList({"", "Б4", ""}));
    EXPECT_EQ(leftOut, sorted ? 4 : 3);
    EXPECT_TRUE(elementsListNotice(lines, leftOut).contains(QString(": %1.").arg(leftOut)));
  }
  // Named marks lose nothing and are not told; a list without rows is.
  EXPECT_EQ(elementsListNotice(BuildElementsList({row("1", "Б1", "5"), row("2", "", "5")}, std::nullopt, false), 0), "");
  EXPECT_TRUE(elementsListNotice(BuildElementsList({row("1", "", "")}, std::nullopt, false), 0).contains("без строк"));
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

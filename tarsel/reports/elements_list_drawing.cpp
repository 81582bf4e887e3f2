// The elements list drawn: pages placed by the user through the add-on, or one table; and the
// three commands.
#include "tarsel/reports/elements_list.h"

#include "common/vb.h"
#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "platform/ui/guarded.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/zs56.h"
#include "tarsel/reports/mark_labels.h"

#include <QPointF>

#include <cmath>

namespace tarsel::reports {
namespace {

// A heading text with its place: dx belongs to the column, dy is measured down from the current y.
// The rotated heading texts use the same struct, but their dy is not read.
struct CellText {
  int column;
  double dx;
  const char* text;
  double dy;
};

void texts(MyAcadDraw& d, std::initializer_list<CellText> items) {
  for (const CellText& t : items) {
    d.ColumnX(t.column, t.dx);
    d.TextAt(QString::fromUtf8(t.text), t.dy);
  }
}

// The lines end at the current y, so this must be called after the move to the bottom of the band
// they divide.
void verticalLines(MyAcadDraw& d, std::initializer_list<int> columns, double top) {
  for (int c : columns) d.Line(d.columnLeft(c), top, d.columnLeft(c), d.currentY());
}

// The heading bands' y: below the title (yA) and below the band of "Сечение" (yB).
struct PageTop {
  double y0, yA, yB;
};

// Moves down 10, 10 and 20 units, together the 40 that ElementsPagePlan sets aside. Changing a
// band's height here without changing the plan puts the outline and the page breaks out of step
// with the drawn rows.
PageTop firstPageHeading(MyAcadDraw& d) {
  PageTop top{};
  d.DrawCellItem(QStringLiteral("pline"), {0});
  top.y0 = d.currentY();
  d.SelectTextHeight(1);
  d.TextInCell(QStringLiteral("ВЕДОМОСТЬ ЭЛЕМЕНТОВ"), d.tableLeft(), d.frameTop(), d.frameRight(), d.frameTop() - 10);
  d.NextRow(0, -10);
  d.DrawCellItem(QStringLiteral("pline"), {0});
  top.yA = d.currentY();
  d.SelectTextHeight(2);
  texts(d, {{1, 30, "Сечение", 6}, {4, 4, "Опорные усилия", 6}, {9, 5, "Приме-", 11}, {9, 5, "чание", 18}});
  d.NextRow(0, -10);
  d.DrawCellItem(QStringLiteral("line"), {1, 7});
  top.yB = d.currentY();
  texts(d, {{1, 10, "Эскиз", 10}, {2, 2, "Поз.", 10}, {3, 5, "Состав", 10}, {4, 5, "M,", 8}, {4, 3, "тс.м", 14},
            {5, 5, "N,", 8}, {5, 4, "тс", 14}, {6, 5, "Q,", 8}, {6, 4, "тс", 14}});
  d.NextRow(0, -20);
  // Columns 5 and 6 are divided only below yB, because M, N and Q share the one caption "Опорные
  // усилия" above it.
  verticalLines(d, {5, 6}, top.yB);
  d.DrawCellItem(QStringLiteral("pline"), {0});
  // These texts run upwards, so they are drawn after the move to the heading's bottom. The
  // two-line captions are two texts with different dx in the same column.
  for (const CellText& t : {CellText{0, 9, "Марка", 0}, CellText{7, 3.5, "Группа", 0}, CellText{7, 8.5, "констр.", 0},
                            CellText{8, 8, "Марка", 0}, CellText{8, 13, "металла", 0}}) {
    d.ColumnX(t.column, t.dx);
    d.RotatedTextAt(QString::fromUtf8(t.text), 7, 90);
  }
  return top;
}

// Sets the columns itself, since Start is not called for later pages. The heading takes only 20
// units, so such a page has room for more rows than the first. There is no "Сечение" band, hence
// yA and yB are the same.
PageTop nextPageHeading(MyAcadDraw& d) {
  PageTop top{};
  d.SetColumnsReal(elementsListWidths(), 9, d.frameTop(), d.frameRight());
  d.DrawCellItem(QStringLiteral("pline"), {0});
  top.y0 = d.currentY();
  d.SelectTextHeight(1);
  d.TextInCell(QStringLiteral("ПРОДОЛЖЕНИЕ"), d.tableLeft(), d.frameTop(), d.frameRight(), d.frameTop() - 10);
  d.NextRow(0, -10);
  d.DrawCellItem(QStringLiteral("pline"), {0});
  top.yA = top.yB = d.currentY();
  const double dx[] = {6.5, 17, 4, 12, 6.5, 6.5, 6.5, 4, 9, 11};
  for (int c = 0; c < 10; ++c) {
    d.ColumnX(c, dx[c]);
    d.TextAt(QString::number(c + 1), 6);
  }
  d.NextRow(0, -10);
  verticalLines(d, {5, 6}, top.yB);
  d.DrawCellItem(QStringLiteral("pline"), {0});
  d.UpdateActiveViewport();
  d.SelectTextHeight(2);
  return top;
}

// Tells from the M cell whether the row holds a word instead of forces; the case of the letters
// does not matter.
bool isGroupWordCell(const QString& m) {
  return m.compare(QStringLiteral("Конструктивно"), Qt::CaseInsensitive) == 0 ||
         m.compare(QStringLiteral("По гибкости"), Qt::CaseInsensitive) == 0;
}

// The rows of lines [from, to): per group its mark, sketch and design group beside its rows.
void drawRows(MyAcadDraw& d, const QStringList& lines, int from, int to) {
  const QString sep = QString::fromLatin1(kElementsFieldSeparator);
  int groupRows = 1;
  const double step = d.rowStep();
  for (int l = from; l < to; ++l) {
    const QStringList f = lines[l].split(sep);
    const bool groupStart = !f.value(0).isEmpty();
    if (groupStart) {
      // The count stays in force for all rows of the group, until the next filled field 0. A text
      // that is no number gives 0 and is raised to 1.
      groupRows = std::max(1, f.value(0).toInt());
      const double y = d.currentY();
      d.ColumnX(0, 3);
      // Goes down by half the height of the further rows, so that the mark, sketch and design
      // group stand in the middle of the group: with a step of 10, three rows give y - 10 and two
      // give y - 5.
      d.RowY(0, y + step * (1 - groupRows) / 2);
      d.TextAt(f.value(1), 5);
      if (!f.value(2).isEmpty()) {
        d.ColumnX(1, 7);
        d.InsertBlockFile(f.value(2), d.currentX(), d.currentY() - 4);
      }
      if (!f.value(8).isEmpty()) {
        d.ColumnX(7, 2);
        d.TextAt(f.value(8), 5);
      }
      // Back to the group's first row, because the lines and texts below are drawn from the
      // current y.
      d.RowY(0, y);
    }
    const bool word = isGroupWordCell(f.value(5));
    if (!word) {
      // The lines between M, N and Q are drawn row by row and not in closePage, so that a word can
      // run across the three columns without being cut.
      for (int c : {5, 6}) d.Line(d.columnLeft(c), d.currentY(), d.columnLeft(c), d.currentY() - step);
    }
    // The very first line of the list already has the heading's rule above it. Inside a group the
    // rule comes in two pieces, as the mark, sketch and design group stand once for the whole
    // group.
    if (l > 0) {
      if (groupStart) {
        d.DrawCellItem(QStringLiteral("line"), {0});
      } else {
        d.DrawCellItem(QStringLiteral("line"), {2, 7});
        d.DrawCellItem(QStringLiteral("line"), {8});
      }
    }
    // A group of one row gets no part number. A word starts at 13 instead of 4 and the N and Q
    // cells stay empty for it. Field 8 is missing here because it was drawn once at the group's
    // start.
    d.DrawRowCodedTexts(6, {groupRows == 1 ? QString() : f.value(3), f.value(4), f.value(5), word ? QString() : f.value(6),
                            word ? QString() : f.value(7), f.value(9)},
                        {2, 3, 4, 5, 6, 8}, {4, 2, word ? 13.0 : 4.0, 4, 4, 2}, 5);
    // The note in its lines, never read as code.
    d.DrawCellItem(QStringLiteral("txt2"), {9, 2, 5}, f.value(10));
    d.NextRow(1, 0);
  }
}

// Must come after the rows, since the current y is then the table's bottom. Columns 2 and 3 start
// below the "Сечение" caption that spans them; 5 and 6 are left to the heading and the rows.
void closePage(MyAcadDraw& d, const PageTop& top) {
  d.DrawCellItem(QStringLiteral("pline"), {0});
  d.WidePolyline(d.columnLeft(0), top.y0, d.columnLeft(0), d.currentY(), -1);
  d.WidePolyline(d.frameRight(), top.y0, d.frameRight(), d.currentY(), -1);
  verticalLines(d, {1, 4, 7, 8, 9}, top.yA);
  verticalLines(d, {2, 3}, top.yB);
  d.UpdateActiveViewport();
}

}  // namespace

void DrawElementsList(MyAcadDraw& d, Tspecparams& params, const QStringList& lines, ElementsPagePlan& plan, int& nextLine,
                      double& topY, double& rightX) {
  d.SetFrame(topY, rightX);
  const int start = nextLine;
  // Cleared before anything can return, so that a failed Start ends the caller's loop just as the
  // last page does.
  nextLine = 0;
  PageTop top{};
  if (start == 0) {
    if (d.Start(QString::fromLatin1(kCodeVel), elementsListWidths(), 9, params) == 1) return;
    top = firstPageHeading(d);
  } else {
    top = nextPageHeading(d);
  }
  // After the heading the current y is where the rows begin, which is what pageEnd needs to fit
  // the groups.
  const int end = plan.pageEnd(start, d.currentY());
  drawRows(d, lines, start, end);
  closePage(d, top);
  if (end < lines.size()) nextLine = end;
  topY = d.frameTop();
  // Sets the next page directly to the right at the same height: a right edge of 285 becomes 470.
  rightX = d.frameRight() + kElementsPageWidth;
}

void drawElementsTable(MyAcadDraw& d, const QStringList& lines, int first) {
  const PageTop top = firstPageHeading(d);
  drawRows(d, lines, first, int(lines.size()));
  closePage(d, top);
}

namespace {

// The lines built, after telling the user what the list leaves out; nothing when the drawing's
// marks give no line (there is no table to place).
std::optional<QStringList> builtLines(ReportFrame& frame, const std::vector<ElementsListRow>& rows,
                                      const std::optional<QStringList>& marks, bool sortByMark) {
  ElementsListOmissions omitted;
  QStringList lines = BuildElementsList(rows, marks, sortByMark, &omitted);
  // The notice alone does not stop the command: the whole model's list is drawn even without rows.
  // Waiting is ended first, before the message box opens.
  if (const QString notice = elementsListNotice(lines, omitted, marks); !notice.isEmpty()) {
    frame.endWait();
    ShowInfo(notice);
  }
  if (marks && lines.isEmpty()) return std::nullopt;
  return lines;
}

// The common frame of the three commands; the lines, or nothing when the command ends.
std::optional<QStringList> elementsLines(ReportContext& context, ReportFrame& frame, bool paged, bool ofDrawing) {
  platform::db::Connection& own = frame.own();
  const std::vector<ElementsListRow> rows = readElementsListRows(own);
  // Only the paged list of the whole model insists on complete numbering; the drawing's marks and
  // the single table go on without it.
  if (paged && !ofDrawing && CheckNumbering(rows) == 1) {
    frame.endWait();
    ShowInfo(QStringLiteral("Необходимо произвести перенумерацию"));
    return std::nullopt;
  }
  const bool sortByMark = context.zs56 ? context.zs56->sortByKmMarkFlag : true;
  if (!ofDrawing) return builtLines(frame, rows, std::nullopt, sortByMark);
  QStringList marks;
  // Number labels cannot name a КМ mark and are dropped. Of names differing only in case the first
  // spelling is kept.
  for (const QString& label : drawingLabels(frame.acad(), own, 1)) {
    const QString name = label.trimmed();
    if (name.isEmpty() || isNumberLabel(name)) continue;
    if (!marks.contains(name, Qt::CaseInsensitive)) marks << name;
  }
  if (marks.isEmpty()) {
    frame.endWait();
    ShowInfo(QString::fromUtf8("Метки не найдены"));
    return std::nullopt;
  }
  return builtLines(frame, rows, marks, sortByMark);
}

// The top-left corner the add-on left in table rect; none when the user cancelled.
std::optional<QPointF> placedPoint(platform::db::Connection& own) {
  // A row with only one coordinate filled does not count as a point and is treated like a cancel.
  platform::db::Reader rect(own, QStringLiteral("SELECT xxx, yyy FROM rect WHERE xxx IS NOT NULL AND yyy IS NOT NULL"));
  if (!rect.next()) return std::nullopt;
  return QPointF(double(rect.integer(0)), double(rect.integer(1)));
}

// Starts the drawing twice: the first Start only gives the frame from which the outline's size is
// measured. Once the user has placed the outline, DrawElementsList starts again at the chosen
// point and draws the pages.
void drawPaged(ReportContext& context, bool ofDrawing) {
  if (!context.own || !context.own() || (context.modelOpen && !context.modelOpen())) return;
  ReportFrame frame(context, FrameSteps{});
  const std::optional<QStringList> lines = elementsLines(context, frame, true, ofDrawing);
  if (!lines) return;
  platform::db::Connection& own = frame.own();
  MyAcadDraw draw(frame.drawEnvironment());
  draw.AttachDocument(frame.acad(), context.workDrawingName);
  Tspecparams params = frame.startParameters();
  if (draw.Start(QString::fromLatin1(kCodeVel), elementsListWidths(), 9, params) == 1) return;
  // Measured at the first frame, yet still valid after the placing, because pageEnd works with the
  // distance between the page's rows and the plan.
  ElementsPagePlan plan(*lines, draw.frameTop(), params.rowStep);
  // The point of an earlier placement must not stand for this one: no row is a cancel.
  own.execute(QStringLiteral("DELETE FROM rect"));
  frame.endWait();
  const int width = int(std::lround(draw.frameRight()) - std::lround(draw.columnLeft(0)));
  const int height = int(std::lround(plan.tableTop()) - std::lround(plan.tableBottom()));
  const std::optional<QPointF> point = draw.PlaceWithSpecPlace(1, width, height) ? placedPoint(own) : std::nullopt;
  if (!point) {
    // Cancelled: the outline goes with the layer's contents.
    draw.Start(QString::fromLatin1(kCodeVel), elementsListWidths(), 9, params);
    draw.Close();
    return;
  }
  // The user's point is the top left corner, while the frame is set by its right edge: x = 100
  // gives rightX 285.
  double topY = point->y(), rightX = point->x() + kElementsPageWidth;
  int next = 0;
  // Runs at least once, so a model without force-carrying parts still gets a page with its
  // heading.
  do {
    DrawElementsList(draw, params, *lines, plan, next, topY, rightX);
  } while (next != 0);
  draw.Close();
}

}  // namespace

void runElementsListPaged(ReportContext& context) { drawPaged(context, false); }
void runElementsListOfDrawing(ReportContext& context) { drawPaged(context, true); }

// Puts all lines under one heading however far down they reach; neither the page bottom nor the
// rect table plays a part here.
void runElementsListTable(ReportContext& context) {
  if (!context.own || !context.own() || (context.modelOpen && !context.modelOpen())) return;
  ReportFrame frame(context, FrameSteps{});
  const std::optional<QStringList> lines = elementsLines(context, frame, false, false);
  if (!lines) return;
  MyAcadDraw draw(frame.drawEnvironment());
  draw.AttachDocument(frame.acad(), context.workDrawingName);
  Tspecparams params = frame.startParameters();
  if (draw.Start(QString::fromLatin1(kCodeVel), elementsListWidths(), 9, params) == 1) return;
  drawElementsTable(draw, *lines, 0);
  draw.Finish(2);
}

}  // namespace tarsel::reports

// The specification of shipping elements drawn: the specification table, and below it the
// statement of shipping elements joined with the factory welds; and the same specification in
// a worksheet.
#include "tarsel/reports/shipping_spec.h"

#include "common/vb.h"
#include "platform/ui/events.h"
#include "platform/ui/guarded.h"
#include "tarsel/model/excel_link.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/zs56.h"
#include "tarsel/reports/mark_labels.h"
#include "tarsel/reports/mark_picker.h"
#include "tarsel/reports/record_fields.h"

#include <QHash>

#include <cmath>

namespace tarsel::reports {
namespace {

struct HeadText {
  int column;
  double dx;
  std::vector<std::pair<const char*, double>> texts;  // text, y below the band top
};

void drawHeadTexts(MyAcadDraw& d, const std::vector<HeadText>& heads) {
  for (const HeadText& h : heads)
    for (const auto& [text, dy] : h.texts) {
      d.ColumnX(h.column, h.dx);
      d.TextAt(QString::fromUtf8(text), dy);
    }
}

void verticals(MyAcadDraw& d, std::initializer_list<int> columns, double top, double bottom) {
  for (int c : columns) d.Line(d.columnLeft(c), top, d.columnLeft(c), bottom);
}

void thin(MyAcadDraw& d, int from, int to = -1) {
  d.DrawCellItem(QStringLiteral("line"), to < 0 ? std::vector<int>{from} : std::vector<int>{from, to});
}
void thick(MyAcadDraw& d) { d.DrawCellItem(QStringLiteral("pline"), {0}); }

// A mark's summary: "<name>&^&<qty>==mass==percent==mass with welds==weld mass".
struct MarkSummary {
  QString name, quantity, mass, percent, massWithWelds, weldMass;
};

MarkSummary parseSummary(const QString& text) {
  const QStringList f = text.split(kSep);
  const QString head = f.value(0);
  const qsizetype at = head.lastIndexOf(QString::fromLatin1(kMarkQuantitySeparator));
  return {head.left(at), head.mid(at + 3), f.value(1), f.value(2), f.value(3), f.value(4)};
}

// A text in the first row of a group, or rotated and centred in the cell when it is long.
void groupCellText(MyAcadDraw& d, int column, const QString& text, int uprightMax, double top, double bottom) {
  if (text.size() > uprightMax) {
    d.RotatedTextInCell(text, d.columnLeft(column), top, d.columnLeft(column + 1), bottom, 90);
    return;
  }
  const double y = d.currentY();
  d.RowY(0, top);
  d.TextInColumn(column, text, 3, 5);
  d.RowY(0, y);
}

void drawHeading(MyAcadDraw& d) {
  thick(d);
  d.SelectTextHeight(1);
  d.TextInCell(QStringLiteral("СПЕЦИФИКАЦИЯ"), d.tableLeft(), d.frameTop(), d.frameRight(), d.frameTop() - 10);
  d.NextRow(0, -10);
  thick(d);
  d.SelectTextHeight(2);
  const double bandTop = d.currentY();
  drawHeadTexts(d, {{0, 2, {{"Марка", 4}, {"эле-", 9}, {"мен-", 14}, {"та", 19}}},
                    {1, 1, {{"№", 4}, {"де-", 9}, {"та-", 14}, {"ли", 19}}},
                    {2, 2, {{"Кол-во", 4}, {"  шт.", 9}}},
                    {5, 3, {{"Длина", 7}}},
                    {6, 12, {{"Вес, кг", 7}}},
                    {9, 3, {{"Марка", 7}}},
                    {10, 3, {{"Примечание", 7}}},
                    {4, 8, {{"Сечение", 11}}}});
  d.NextRow(0, -10);
  thin(d, 2, 4);
  thin(d, 6, 9);
  const double secondTop = d.currentY();
  drawHeadTexts(d, {{2, 3, {{"т", 7}}},
                    {3, 3, {{"н", 7}}},
                    {6, 1, {{"Одной", 4}, {"детали", 9}}},
                    {7, 2, {{"Всех", 4}, {"шт.", 9}}},
                    {8, 2, {{"Эле-", 4}, {"мен-", 9}, {"та", 14}}},
                    {5, 3, {{"   мм", 7}}},
                    {9, 3, {{"стали", 7}}}});
  d.NextRow(0, -15);
  thick(d);
  verticals(d, {1, 2, 4, 5, 6, 9, 10}, bandTop, d.currentY());
  verticals(d, {3, 7, 8}, secondTop, d.currentY());
}

// One part line in one row step: position, count, the empty field, section, length and the
// two masses as coded text; grade; the note drawn in lines, never as code.
void drawPartRow(MyAcadDraw& d, const QString& part) {
  const QStringList f = part.split(kSep);
  d.DrawRowCodedTexts(8, {f.value(0), f.value(1), f.value(2), f.value(3), f.value(4), f.value(5), f.value(6), f.value(7)},
                      {1, 2, 3, 4, 5, 6, 7, 9}, {0.5, 3, 3, 3, 3, 3, 3, 3}, 5);
  d.DrawCellItem(QStringLiteral("txt2"), {10, 3, 5}, f.value(8));
  d.NextRow(1, 0);
  thin(d, 1, 8);
  thin(d, 9);
}

struct StatementRow {
  MarkSummary mark;
  double all = 0;  // quantity × mass with welds
};

// The mark groups; returns the statement rows in mark order and the total mass.
std::vector<StatementRow> drawMarkGroups(MyAcadDraw& d, const QStringList& lines, qsizetype legLine) {
  std::vector<StatementRow> rows;
  double groupTop = d.currentY();
  for (qsizetype i = 0; i < legLine; ++i) {
    const qsizetype end = lines[i].indexOf(QString::fromLatin1(kMarkSummarySeparator));
    drawPartRow(d, end < 0 ? lines[i] : lines[i].left(end));
    if (end < 0) continue;
    const MarkSummary m = parseSummary(lines[i].mid(end + 7));
    const double all = common::vb::val(m.quantity) * common::vb::val(m.massWithWelds);
    rows.push_back({m, all});
    d.NextRow(1, 0);
    thin(d, 1, 8);
    thin(d, 9);
    verticals(d, {3, 4, 5, 6}, groupTop, d.currentY());
    if (m.percent != QLatin1String("0")) {
      d.TextInColumn(2, QStringLiteral("Вес сварных швов      ") + m.percent + QLatin1Char('%'), 3, 5);
      d.TextInColumn(7, m.weldMass, 3, 5);
    }
    d.NextRow(1, 0);
    if (i + 1 == legLine) thick(d);
    else thin(d, 0);
    verticals(d, {1, 2, 7, 8, 9, 10}, groupTop, d.currentY());
    groupCellText(d, 0, m.name, 5, groupTop, d.currentY());
    groupCellText(d, 8, m.massWithWelds, 4, groupTop, d.currentY());
    groupTop = d.currentY();
  }
  return rows;
}

void drawStatementHeading(MyAcadDraw& d, const QStringList& legs, double* bandTop) {
  drawHeadTexts(d, {{0, 3, {{"Ведомость отправочных элементов", 6}}}, {4, 3, {{"Ведомость заводских сварных швов", 6}}}});
  d.NextRow(0, -10);
  thin(d, 0);
  *bandTop = d.currentY();
  drawHeadTexts(d, {{0, 3, {{"Марка", 5}, {"элемен-", 10}, {"та", 15}}},
                    {1, 3, {{"Кол-во", 5}, {" шт.", 10}}},
                    {2, 10, {{"Вес, кгс", 5}}},
                    {4, 3, {{"Марка", 5}, {"элемен-", 10}, {"та", 15}}},
                    {5, 3, {{"Длины швов (м)", 5}}}});
  d.NextRow(0, -10);
  thin(d, 5);
  drawHeadTexts(d, {{5, 1, {{" при сечении швов", 6}}}, {10, 1, {{"приведенные", 6}}}});
  d.NextRow(0, -5);
  thin(d, 2, 4);
  drawHeadTexts(d, {{2, 3, {{"одного", 5}, {"элемента", 10}}}, {3, 3, {{"всех", 5}}}});
  d.NextRow(0, -5);
  thin(d, 5);
  drawHeadTexts(d, {{10, 2, {{"на", 3.5}, {"эле-", 8.5}, {"мент", 13.5}}}, {11, 2, {{"на", 3.5}, {"все", 8.5}}}});
  for (int k = 0; k < legs.size() && k < kMaxWeldLegs; ++k) d.TextInColumn(5 + k, legs[k], 3, 13);
  d.NextRow(0, -15);
  thin(d, 0);
}

}  // namespace

void drawShippingSpec(MyAcadDraw& d, const QStringList& lines, int prec9) {
  const double specTop = d.frameTop();
  drawHeading(d);
  qsizetype legLine = 0;
  while (legLine < lines.size() && !lines[legLine].startsWith(QLatin1Char('w'))) ++legLine;
  const QStringList legs = lines.value(legLine).mid(4).split(kSep, Qt::SkipEmptyParts);
  const std::vector<StatementRow> rows = drawMarkGroups(d, lines, legLine);

  // Weld lines by mark name; the total line last.
  QHash<QString, QStringList> weldsOfMark;
  QString totalReduced;
  for (qsizetype i = legLine + 1; i < lines.size(); ++i) {
    if (lines[i].startsWith(QLatin1String("totweld=="))) totalReduced = lines[i].mid(9);
    else weldsOfMark.insert(lines[i].section(kSep, 0, 0), lines[i].split(kSep));
  }

  double tableWidth = 0;
  for (int c = 0; c <= 10; ++c) tableWidth += d.columnLeft(c + 1) - d.columnLeft(c);
  const double statementTop = d.currentY();
  d.SetColumnsReal({std::round(tableWidth) - 165, 20, 20, 25, 20, 10, 10, 10, 10, 10, 15, 15}, 11, statementTop, d.frameRight());
  double bandTop = 0;
  drawStatementHeading(d, legs, &bandTop);

  double totalMass = 0;
  for (const StatementRow& row : rows) {
    const QStringList welds = weldsOfMark.value(row.mark.name);
    QStringList cells{row.mark.name, row.mark.quantity, row.mark.massWithWelds, common::vb::formatFixed(row.all, prec9)};
    for (int k = 0; k < 8; ++k) cells << welds.value(k);
    for (int c = 0; c < 12; ++c) {
      const QString text = cells[c] == QLatin1String("*") ? QString() : cells[c];
      if (!text.isEmpty()) d.TextInColumn(c, text, c <= 4 ? 3 : (c <= 9 ? 1 : 2), 5);
    }
    totalMass += row.all;
    d.NextRow(0, -8);
    thin(d, 0);
  }
  const QString totalText = common::vb::formatFixed(totalMass, prec9);
  d.TextInColumn(3, totalText, 3, 5);
  d.TextInColumn(11, totalReduced, 2, 5);
  d.NextRow(0, -8);
  thin(d, 0);
  d.TextInColumn(0, QStringLiteral("Общий вес"), 15, 6);
  d.TextInColumn(3, totalText, 3, 6);
  d.TextInColumn(4, QStringLiteral("Общая длина"), 17, 6);
  d.TextInColumn(11, totalReduced, 2, 6);
  const double lastRowTop = d.currentY();
  verticals(d, {1, 2, 5}, bandTop, lastRowTop);
  verticals(d, {3}, bandTop - 15, lastRowTop);
  verticals(d, {6, 7, 8, 9, 11}, bandTop - 20, lastRowTop);
  verticals(d, {10}, bandTop - 10, lastRowTop);
  d.NextRow(0, -10);
  thick(d);
  const double bottom = d.currentY();
  d.WidePolyline(d.tableLeft(), specTop, d.tableLeft(), bottom, -1);
  d.WidePolyline(d.frameRight(), specTop, d.frameRight(), bottom, -1);
  verticals(d, {4}, statementTop, bottom);
}

void writeShippingSpecSheet(platform::excel::Worksheet& sheet, const QStringList& lines) {
  static const std::pair<const char*, const char*> headings[] = {
      {"D1", "СПЕЦИФИКАЦИЯ"}, {"A2", "Марка"},   {"B2", "Номер"}, {"C2", "Кол-во"}, {"E2", "Сечение"}, {"F2", "Длина"},
      {"G2", "Вес, кг"},      {"J2", "Марка"},   {"K2", "Примечание"}, {"A3", "эле-"}, {"B3", "де-"}, {"C3", "шт."},
      {"F3", "мм"},           {"G3", "Одной"},   {"H3", "Всех"}, {"I3", "Эле-"}, {"J3", "стали"}, {"A4", "мен-"},
      {"B4", "та-"},          {"C4", "т"},       {"D4", "н"},    {"G4", "детали"}, {"H4", "шт."}, {"I4", "мен-"},
      {"A5", "та"},           {"B5", "ли"},      {"I5", "та"}};
  for (const auto& [cell, text] : headings) SetExcelCell(sheet, QString::fromLatin1(cell), QString::fromUtf8(text));
  int firstRow = 6;
  for (qsizetype i = 0; i < lines.size() && !lines[i].startsWith(QLatin1Char('w')); ++i) {
    const int row = 6 + int(i);
    const qsizetype end = lines[i].indexOf(QString::fromLatin1(kMarkSummarySeparator));
    const QString part = end < 0 ? lines[i] : lines[i].left(end);
    MyAcadDraw::PutRecordRowToExcel(sheet, part, 0, 6, row, 1);
    MyAcadDraw::PutRecordRowToExcel(sheet, part, 7, 7, row, 9);
    // The note's line break as Excel keeps one.
    SetExcelCell(sheet, QStringLiteral("K%1").arg(row), part.section(kSep, 8, 8).replace(QLatin1Char('@'), QLatin1Char('\n')));
    if (end < 0) continue;
    const MarkSummary m = parseSummary(lines[i].mid(end + 7));
    SetExcelCell(sheet, QStringLiteral("A%1").arg(firstRow), m.name);
    SetExcelCell(sheet, QStringLiteral("I%1").arg(firstRow), m.massWithWelds);
    firstRow = row + 1;
  }
}

namespace {

[[noreturn]] void refuse(ReportFrame& frame, const QString& message) {
  frame.endWait();
  ShowInfo(message);
  throw platform::ui::SilentAbort();
}

ShippingSpecSettings specSettings(const ReportContext& context) {
  ShippingSpecSettings s;
  const SettingsValues v = context.settings ? readSettingValues(*context.settings).values : SettingsValues{};
  s.platePrefix = v.platePrefix.left(5);
  s.prec1 = v.prec1;
  s.prec9 = v.prec9;
  s.addWelds = v.addMWeld != 0;
  s.weldPercent = v.weldProc;
  s.sortByPosition = context.zs56 ? context.zs56->sortByNameFlag : v.sortByName;
  if (context.materialKeys) s.materialKeys = *context.materialKeys;
  if (context.materialNames) s.materialNames = *context.materialNames;
  return s;
}

std::optional<QStringList> showPicker(const QStringList& marks, const QString& workDrawing,
                                      std::function<QStringList()> drawingMarks) {
  TDualListDlg picker(marks, workDrawing, std::move(drawingMarks));
  if (picker.exec() != QDialog::Accepted) return std::nullopt;
  return picker.chosenMarks();
}

// The common part of both commands: the marks picked and the lines built; nothing when the
// command ends here (its message shown).
std::optional<ShippingSpecResult> pickAndBuild(ReportContext& context, ReportFrame& frame) {
  platform::db::Connection& own = frame.own();
  const std::vector<ShippingPartRow> rows = readShippingPartRows(own);
  const NamedMarks named = namedMarks(rows);
  if (!named.repeated.isEmpty()) {
    if (context.locateMark) context.locateMark(named.repeated);
    refuse(frame, QStringLiteral("Повтор названий марок (") + named.repeated + QLatin1Char(')'));
  }
  if (named.names.isEmpty()) refuse(frame, QStringLiteral("Не найдено ни одной именованной марки"));

  const auto drawingMarks = [&]() -> QStringList {
    QStringList marks;
    if (!context.acad) return marks;
    ActivateDrawing(*context.acad, context.workDrawingName, context.modelDrawingName, nullptr);
    for (const QString& label : drawingLabels(*context.acad, own, 2))
      if (const QString mark = markOfLabel(label); !mark.isEmpty() && !marks.contains(mark)) marks << mark;
    return marks;
  };
  frame.endWait();
  const std::optional<QStringList> chosen =
      context.pickMarks ? context.pickMarks(named.names, drawingMarks) : showPicker(named.names, context.workDrawingName, drawingMarks);
  if (!chosen) return std::nullopt;
  if (chosen->isEmpty()) refuse(frame, QStringLiteral("Не задано ни одной марки"));
  if (context.specMarkList) *context.specMarkList = *chosen;

  platform::ui::WaitCursor wait;
  const int weldType = context.zs56 ? context.zs56->weldObjectType() : 10015;
  ShippingSpecResult result = BuildShippingSpec(rows, readShippingWeldRows(own, weldType), *chosen, specSettings(context));
  if (result.code != kSoeOk) refuse(frame, result.message);
  return result;
}

FrameSteps specSteps(bool drawn) {
  FrameSteps steps;
  steps.workDrawing = drawn;
  steps.activateWorkDrawing = false;
  return steps;
}

}  // namespace

void runShippingSpecDrawing(ReportContext& context) {
  if (!context.own || !context.own() || (context.modelOpen && !context.modelOpen())) return;
  ReportFrame frame(context, specSteps(true));
  const std::optional<ShippingSpecResult> shippingSpec = pickAndBuild(context, frame);
  if (!shippingSpec) return;
  MyAcadDraw draw(frame.drawEnvironment());
  draw.AttachDocument(frame.acad(), context.workDrawingName);
  Tspecparams params = frame.startParameters();
  const QString soe = context.settings ? settingValue(*context.settings, QStringLiteral("soe")) : QString();
  if (draw.Start(QString::fromLatin1(kCodeSoe), shippingSpecWidths(soe), 10, params) == 1) return;
  drawShippingSpec(draw, shippingSpec->lines, specSettings(context).prec9);
  draw.Finish(2);
}

void runShippingSpecExcel(ReportContext& context) {
  if (!context.own || !context.own() || (context.modelOpen && !context.modelOpen())) return;
  ReportFrame frame(context, specSteps(false));
  const std::optional<ShippingSpecResult> shippingSpec = pickAndBuild(context, frame);
  if (!shippingSpec) return;
  const ExcelAttachment excel = AttachExcel(QString::fromLatin1(kExcelProgId));
  if (excel.code != 0 || !excel.worksheet) refuse(frame, QStringLiteral("Не удалось открыть Excel"));
  writeShippingSpecSheet(*excel.worksheet, shippingSpec->lines);
}

}  // namespace tarsel::reports

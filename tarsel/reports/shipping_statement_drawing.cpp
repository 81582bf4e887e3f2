// The statement of shipping elements drawn, the workbook of the model's statement, and the
// commands.
#include "tarsel/reports/shipping_statement.h"

#include "common/vb.h"
#include "platform/ui/guarded.h"
#include "tarsel/model/excel_link.h"
#include "tarsel/model/messages.h"
#include "tarsel/reports/mark_labels.h"
#include "tarsel/reports/tsm_report.h"

namespace tarsel::reports {
namespace {

// Puts the shipping statement into a drawing or an Excel sheet. The two drawing commands share
// drawStatement, which picks model counts or label counts, builds the statement, starts the
// drawing engine and draws heading, rows, rules and total in that order. The Excel command
// bypasses the built statement: it writes the element rows with their model counts and no total.
// Both outputs take unit masses from elementMass, so the weld addition is the same.
const std::vector<double> kWidths{20, 70, 15, 15, 20, 20, 25};

struct HeadingItem {
  int column, dx;
  const char* text;
};

void txt2(MyAcadDraw& d, int column, int dx, int dy, const QString& text) {
  d.DrawCellItem(QStringLiteral("txt2"), {column, dx, dy}, text);
}

void drawHeading(MyAcadDraw& d) {
  d.SetLineWidth(0.3);
  d.DrawCellItem(QStringLiteral("pline"), {0});
  d.SetLineWidth(0);
  d.SelectTextHeight(1);
  txt2(d, 0, 44, 6, QStringLiteral("ВЕДОМОСТЬ ОТПРАВОЧНЫХ ЭЛЕМЕНТОВ ПО СХЕМЕ"));
  d.NextRow(0, -10);
  d.DrawCellItem(QStringLiteral("pline"), {0});
  d.SelectTextHeight(2);
  const std::vector<std::vector<HeadingItem>> rows{
      {{0, 2, "Марка"}, {1, 3, "             Наименование"}, {2, 2, "Кол-во"}, {3, 3, " Вес, кгс"}, {5, 3, " №"}, {6, 3, "Приме-"}},
      {{0, 2, "элемен-"}, {1, 3, "                 элемента"}, {2, 2, "эле-"}, {5, 3, "листа"}, {6, 3, "чание"}},
      {{0, 2, "та"}, {2, 2, "мен-"}, {3, 3, "эле-"}, {4, 3, "всех"}},
      {{2, 2, "тов"}, {3, 3, "мента"}, {4, 3, "элемен-"}},
      {{4, 3, "тов"}},
  };
  // Five text rows follow the 10-high title: four steps of 5 and a last one of 10, so the heading
  // ends 40 below the frame top.
  for (size_t r = 0; r < rows.size(); ++r) {
    for (const HeadingItem& item : rows[r]) txt2(d, item.column, item.dx, 6, QString::fromUtf8(item.text));
    d.NextRow(0, r + 1 == rows.size() ? -10 : -5);
    // The rule between the mass caption and its two subcolumns is drawn after the step of the
    // second row, at 10 + 5 + 5 = 20 below the top. The rule of column 4 starts at that same
    // height.
    if (r == 1) d.DrawCellItem(QStringLiteral("pline"), {3, 5});
  }
  d.DrawCellItem(QStringLiteral("pline"), {0});
}

}  // namespace

void drawShippingStatement(MyAcadDraw& d, const ShippingStatement& statement, int prec9) {
  drawHeading(d);
  for (size_t i = 0; i < statement.rows.size(); ++i) {
    // The heading already ends with a heavy line, so the thin separator is drawn from the second
    // row on.
    if (i > 0) d.DrawCellItem(QStringLiteral("line"), {0});
    d.DrawTextColumn(statement.rows[i]);
    d.NextRow(1, 0);
  }
  // The bottom must be read after the last row and before the total is written, so that the
  // vertical rules stop above the total.
  const double top = d.frameTop(), bottom = d.currentY();
  d.WidePolyline(d.columnLeft(0), top, d.columnLeft(0), bottom, 0.3);
  d.WidePolyline(d.frameRight(), top, d.frameRight(), bottom, 0.3);
  // These columns run up to the title band, which is 10 high and has no inner rules.
  for (int c : {1, 2, 3, 5, 6}) d.WidePolyline(d.columnLeft(c), top - 10, d.columnLeft(c), bottom, 0);
  // Column 4 divides the shared mass caption, so its rule begins under the caption, 20 below the
  // top.
  d.WidePolyline(d.columnLeft(4), top - 20, d.columnLeft(4), bottom, 0);
  d.SetLineWidth(0.3);
  d.DrawCellItem(QStringLiteral("pline"), {0});
  // The total stands under the two mass columns and uses prec9, the precision of the mass of all
  // pieces.
  txt2(d, 3, 2, 5, QStringLiteral("Итого:"));
  txt2(d, 4, 2, 5, common::vb::formatFixed(statement.total, prec9));
}

void writeShippingStatementSheet(platform::excel::Worksheet& sheet, const std::vector<ShippingElementRow>& elements,
                                 const ShippingStatementSettings& s) {
  static const std::pair<const char*, const char*> headings[] = {
      {"B1", "ВЕДОМОСТЬ ОТПРАВОЧНЫХ ЭЛЕМЕНТОВ ПО СХЕМЕ"},
      {"A2", "Марка"}, {"A3", "элемен-"}, {"A4", "та"}, {"B2", "Наименование"}, {"B3", "элемента"},
      {"C2", "Кол-во"}, {"C3", "эле-"}, {"C4", "мен-"}, {"C5", "тов"}, {"D2", "Вес, кгс"}, {"D4", "эле-"},
      {"D5", "мента"}, {"E4", "всех"}, {"E5", "элемен-"}, {"E6", "тов"}, {"F2", "№"}, {"F3", "листа"},
      {"G2", "Приме-"}, {"G3", "чание"}};
  for (const auto& [cell, text] : headings) SetExcelCell(sheet, QString::fromLatin1(cell), QString::fromUtf8(text));
  using common::vb::Format;
  // The heading fills sheet rows 1 to 6, so the elements start at row 7.
  int row = 7;
  for (const ShippingElementRow& e : elements) {
    const double unit = elementMass(e, s);
    // The order of this array is the order of columns A to G. The note goes in whole here, while
    // the drawn statement passes it through cutNote.
    const QString cells[] = {e.mark,
                             e.role,
                             e.qty,
                             common::vb::floatToStrF(unit, Format::Fixed, 6, s.prec1),
                             common::vb::floatToStrF(common::vb::val(e.qty) * unit, Format::Fixed, 6, s.prec9),
                             e.sheet,
                             e.note};
    // The cell address is built from letter and row: c = 2 in the first element row gives C7.
    for (int c = 0; c < 7; ++c) SetExcelCell(sheet, QChar(u'A' + c) + QString::number(row), cells[c]);
    ++row;
  }
}

namespace {

ShippingStatementSettings statementSettings(const ReportContext& context) {
  // Without a settings source the default SettingsValues apply.
  const SettingsValues v = context.settings ? readSettingValues(*context.settings).values : SettingsValues{};
  return {v.prec1, v.prec9, v.addMWeld, v.weldProc};
}

void drawStatement(ReportContext& context, bool ofDrawing) {
  // A missing modelOpen callback does not block the command, but a missing own connection does.
  if (!context.own || !context.own() || (context.modelOpen && !context.modelOpen())) return;
  ReportFrame frame(context, FrameSteps{});
  platform::db::Connection& own = frame.own();
  // Left unset, this tells buildShippingStatement to use the model's qty. An empty list would mean
  // something else: labels are wanted and there are none.
  std::optional<QStringList> labels;
  if (ofDrawing) {
    labels = drawingLabels(frame.acad(), own, 2);
    if (labels->isEmpty()) {
      // The wait state ends before the message is shown, and the command leaves before a table is
      // started.
      frame.endWait();
      ShowInfo(QString::fromUtf8(kNoLabelsMessage));
      return;
    }
  }
  const ShippingStatementSettings s = statementSettings(context);
  const ShippingStatement statement = buildShippingStatement(readShippingElements(own, readCategoryTable(own)), labels, s);
  MyAcadDraw draw(frame.drawEnvironment());
  draw.AttachDocument(frame.acad(), QString());
  Tspecparams params = frame.startParameters();
  // The 6 is the index of the last of the seven columns. A result of 1 ends the command without
  // drawing or calling Finish.
  if (draw.Start(QString::fromLatin1(kCodeVoe), kWidths, 6, params) == 1) return;
  drawShippingStatement(draw, statement, s.prec9);
  draw.Finish(2);
}

}  // namespace

void runShippingStatementOfModel(ReportContext& context) { drawStatement(context, false); }
void runShippingStatementOfDrawing(ReportContext& context) { drawStatement(context, true); }

void runShippingStatementExcel(ReportContext& context) {
  platform::db::Connection* own = context.own ? context.own() : nullptr;
  if (!own || (context.modelOpen && !context.modelOpen())) return;
  const ExcelAttachment excel = AttachExcel(QString::fromLatin1(kExcelProgId));
  if (excel.code != 0 || !excel.worksheet) {
    ShowInfo(QStringLiteral("Не удалось открыть Excel"));
    return;
  }
  // The grid is disabled after Excel is attached, so the failure exit above has nothing to
  // restore.
  if (context.setGridControlsEnabled) context.setGridControlsEnabled(false);
  platform::ui::guarded([&] {
    writeShippingStatementSheet(*excel.worksheet, readShippingElements(*own, readCategoryTable(*own)), statementSettings(context));
  });
  if (context.setGridControlsEnabled) {
    // The grid moves to its first row while its controls are still disabled. This happens only
    // when the enabling callback exists.
    if (context.moveGridToFirstRow) context.moveGridToFirstRow();
    context.setGridControlsEnabled(true);
  }
}

}  // namespace tarsel::reports

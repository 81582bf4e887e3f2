// The form-7 specifications: the drawn table and the command.
#include "tarsel/reports/form7.h"

#include "common/vb.h"
#include "platform/db/db.h"
#include "platform/ui/guarded.h"
#include "platform/ui/vorek2_progress.h"
#include "tarsel/model/zs56.h"
#include "tarsel/reports/model_roles.h"

#include <algorithm>

namespace tarsel::reports {

namespace {

// The vertical offset given to ordinary row text. The fraction's two halves use 3 and 7 instead,
// so they lie on either side of it.
constexpr double kDy = 5.5;
// Left inset of the text in each column, indexed by column number, so it needs one entry for each
// width in kForm7Widths.
const double kCellDx[] = {3, 3, 3, 3, 2, 3};

// The two-line headings ("Масса" over "ед.,кг", "Приме-" over "чание") straddle the one-line ones,
// so the heading is drawn in three passes with a NextRow step between them. Their order sets the
// height at which each text lands.
void form7Heading(MyAcadDraw& d) {
  const QString txt = QStringLiteral("txt2");
  d.DrawCellItem(QStringLiteral("pline"), {0});
  d.SelectTextHeight(1);
  d.DrawCellItem(txt, {4, 2, 6}, QStringLiteral("Масса"));
  d.DrawCellItem(txt, {5, 4, 6}, QStringLiteral("Приме-"));
  d.NextRow(0, -3);
  d.DrawCellItem(txt, {0, 3, 6}, QStringLiteral(" Поз."));
  d.DrawCellItem(txt, {1, 3, 6}, QStringLiteral("        Обозначение"));
  d.DrawCellItem(txt, {2, 3, 6}, QStringLiteral("        Наименование"));
  d.DrawCellItem(txt, {3, 2, 6}, QStringLiteral("Кол."));
  d.NextRow(0, -2);
  d.DrawCellItem(txt, {4, 2, 6}, QStringLiteral("ед.,кг"));
  d.DrawCellItem(txt, {5, 4, 6}, QStringLiteral("чание"));
  d.NextRow(1, 0);
  d.DrawCellItem(QStringLiteral("pline"), {0});
  // The rows rely on text height 2, so the heading's smaller setting must not stay in force.
  d.SelectTextHeight(2);
}

// The rows of the table, each separated from the one before by a thin line.
class Form7Table {
 public:
  explicit Form7Table(MyAcadDraw& d) : d_(d) {}

  void startRow() {
    // The post-increment lets the first row through without a line, because the heading has just
    // closed with its own "pline".
    if (rows_++ > 0) d_.DrawCellItem(QStringLiteral("line"), {0});
  }
  void cell(int column, const QString& text) {
    // An empty text leaves the cell blank and does not touch the drawing position. Callers can
    // therefore pass optional texts unchecked.
    if (text.isEmpty()) return;
    d_.ColumnX(column, kCellDx[column]);
    d_.DrawCodedText(text, kDy);
  }
  void endRow() { d_.NextRow(1, 0); }

  // Type 3 profiles: the name, then the fraction designation over grade, then the length.
  void fractionCell(const SpecTexts& t) {
    // Each piece is placed by the measured width of the one before. With a name 20 wide, a
    // designation 12 wide and a grade 9 wide, the fraction starts at x + 21, its bar runs to x +
    // 33, and the length follows from there.
    const double x = d_.ColumnX(2, 3);
    const double nameWidth = d_.TextAt(t.name, kDy);
    const double left = x + nameWidth + 1;
    d_.ColumnX(-1, left);
    const double top = d_.TextAt(t.designation, 3);
    // The x position is set again so that the grade starts under the designation and not after it.
    d_.ColumnX(-1, left);
    const double bottom = d_.TextAt(t.grade, 7);
    // The wider half decides the bar's length, so neither half sticks out beyond it.
    const double right = left + std::max(top, bottom);
    d_.Line(left, d_.currentY() - 4, right, d_.currentY() - 4);
    d_.ColumnX(-1, right);
    d_.TextAt(QStringLiteral(" L=") + t.length, kDy);
  }

  // "м" and a raised "2".
  void squareMetres() {
    d_.ColumnX(5, 2.5);
    d_.TextAt(QStringLiteral("м"), kDy);
    // The raised digit is drawn smaller. Height 2 has to be restored afterwards, because the
    // following cells do not set a height of their own.
    d_.SelectTextHeight(0, 1.3);
    d_.TextInColumn(5, QStringLiteral("2"), 4.5, 4);
    d_.SelectTextHeight(2);
  }

 private:
  MyAcadDraw& d_;
  int rows_ = 0;
};

QString twoDecimals(double v) { return common::vb::formatFixed(v, 2); }

void fastenerRow(Form7Table& table, int position, const FastenerLine& line, const QString& fallbackDesignation,
                 double mass) {
  QString name = line.name.trimmed();
  // Done before the split, so the standard is closed up as well: "Болт М20 ГОСТ 7798 - 70" yields
  // the name "Болт М20" and the designation "ГОСТ 7798-70".
  name.replace(QStringLiteral(" - "), QStringLiteral("-"));
  QString designation;
  SplitStandardText(name, designation);
  // A name without a standard in it falls back to the one the caller passes, here the fastener
  // line's own standard field.
  if (designation.isEmpty()) designation = fallbackDesignation;
  table.startRow();
  table.cell(0, QString::number(position));
  table.cell(1, designation);
  table.cell(2, name.trimmed());
  table.cell(3, QString::number(line.count));
  table.cell(4, twoDecimals(mass));
  table.endRow();
}

}  // namespace

// Draws top to bottom: heading, assemblies, parts, then bolts, nuts and washers, with the vertical
// lines last. Assemblies show their mark in the first column and take no number, while parts and
// fasteners share one running count.
void drawForm7(MyAcadDraw& d, int type, const Form7Data& data, const std::function<QString(const QString&)>& roleName,
               const std::function<QString(const QString&)>& profileKind) {
  form7Heading(d);
  Form7Table table(d);
  for (const Form7Entry& e : data.assemblies) {
    table.startRow();
    // The value holds the mark and the role key joined by "==": "К1==3" prints К1 here and looks
    // up role 3 for the name column.
    table.cell(0, e.value.section(QStringLiteral("=="), 0, 0));
    table.cell(2, roleName ? roleName(e.value.section(QStringLiteral("=="), 1)) : QString());
    table.cell(3, QString::number(e.quantity));
    table.cell(4, twoDecimals(e.amount));
    table.endRow();
  }
  int position = 0;
  for (const Form7Entry& e : data.parts) {
    // Parts pass the count before it is raised and fasteners raise it first. After four parts (0
    // to 3 passed) the counter is 4, and the first fastener prints 5.
    const SpecTexts t = SpecNameAndStandard(type, position++, e, profileKind);
    table.startRow();
    table.cell(0, t.position);
    // For type 3 profiles the fraction carries designation, grade and length inside the name
    // column, so the designation column stays empty.
    if (type == 3 && e.kind == kForm7Profile) {
      table.fractionCell(t);
      table.cell(3, t.amount);
      table.cell(4, t.mass);
    } else {
      table.cell(1, t.designation);
      table.cell(2, t.name);
      table.cell(3, t.amount);
      table.cell(4, t.mass);
      if (type == 1 && e.kind == kForm7Profile) table.cell(5, QStringLiteral("м"));
      if (type == 1 && e.kind == kForm7Plate) table.squareMetres();
    }
    table.endRow();
  }
  for (const FastenerLine& l : data.fasteners.bolts) fastenerRow(table, ++position, l, l.standard, l.setWeight);
  for (const FastenerLine& l : data.fasteners.nuts) fastenerRow(table, ++position, l, l.standard, l.unitWeight);
  for (const FastenerLine& l : data.fasteners.washers) fastenerRow(table, ++position, l, l.standard, l.unitWeight);
  // The bottom is known only once the last row is drawn, so the column lines come after all rows.
  const double top = d.frameTop(), bottom = d.currentY();
  for (int c = 0; c <= 5; ++c) d.WidePolyline(d.columnLeft(c), top, d.columnLeft(c), bottom, 0.3);
  d.WidePolyline(d.frameRight(), top, d.frameRight(), bottom, 0.3);
  d.DrawCellItem(QStringLiteral("pline"), {0});
}

namespace {

// SubTypeName of the profile classes of the host catalogue, by TypeNameText.
QHash<QString, QString> profileSubtypes(const Tzs56* zs56) {
  QHash<QString, QString> kinds;
  // Without a catalogue the map stays empty, and a later lookup gives an empty subtype instead of
  // stopping the report.
  platform::db::Connection* prof = zs56 ? zs56->sharedConnection(QString::fromLatin1(kSharedProf)) : nullptr;
  if (!prof) return kinds;
  try {
    platform::db::Recordset rs(*prof, QStringLiteral("SELECT TypeNameText, SubTypeName FROM ProfileMasterTable"));
    for (; !rs.eof(); rs.moveNext())
      kinds.insert(platform::db::foldCase(rs.text(QStringLiteral("TypeNameText"))),
                   rs.text(QStringLiteral("SubTypeName")).trimmed().toUpper());
  } catch (const platform::db::DbError&) {
  }
  return kinds;
}

}  // namespace

void DrawMarkSpecification(ReportContext& context, int type) {
  // Leaves without a message when there is no model connection. A modelOpen callback that is not
  // set counts as an open model.
  if (!context.own || !context.own() || (context.modelOpen && !context.modelOpen())) return;
  FrameSteps steps;
  steps.progressWindow = true;
  ReportFrame frame(context, steps);
  const SettingsValues settings = context.settings ? readSettingValues(*context.settings).values : SettingsValues{};
  Form7Collector collector(type, settings.addMWeld == 1 ? 1 + settings.weldProc / 100 : 1);
  for (const Form7Row& row : readForm7Rows(frame.own())) collector.CollectSpecRow(row);
  BoltSetLookup lookup(context.zs56 ? context.zs56->sharedConnection(QString::fromLatin1(kSharedBase)) : nullptr);
  const Form7Data data = collector.finish(CollectFasteners(readBoltRows(frame.own()), lookup));
  // The progress window and the wait state end here, before the drawing engine starts.
  platform::ui::ShowForm1(platform::ui::kProgressFull, 0);
  platform::ui::ShowForm1(platform::ui::kProgressClose, 0);
  frame.endWait();

  const QHash<QString, QString> roles = roleRunNames(context.zs56);
  const QHash<QString, QString> subtypes = profileSubtypes(context.zs56);
  MyAcadDraw draw(frame.drawEnvironment());
  draw.AttachDocument(frame.acad(), QString());
  Tspecparams params = frame.startParameters();
  params.thickLineWidth = 0;
  // A result of 1 from Start ends the command through SilentAbort before anything of the table is
  // drawn.
  if (draw.Start(QStringLiteral("AC7_%1").arg(type), kForm7Widths, 5, params) == 1) throw platform::ui::SilentAbort();
  drawForm7(
      draw, type, data, [&](const QString& key) { return roles.value(key); },
      [&](const QString& kind) { return subtypes.value(platform::db::foldCase(kind)); });
  draw.Finish(2);
}

}  // namespace tarsel::reports

// The sample of metal: the sums over allm, the table and the command.
#include "tarsel/reports/metal_sample.h"

#include "common/vb.h"
#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "platform/ui/guarded.h"
#include "platform/ui/vorek2_progress.h"

#include <cmath>

namespace tarsel::reports {

void MetalSampleCollector::add(const MetalSampleRow& row, bool plate) {
  const double weight = row.weight * row.qty2;
  sample_.total += weight;
  if (!sample_.lines.empty() && lastWasPlate_ == plate) {
    MetalSampleLine& current = sample_.lines.back();
    const QString& currentKey = plate ? current.thickness : current.profile;
    if (current.profclass == row.profclass && currentKey == row.profileOrThickness && current.grade == row.grade &&
        current.note == row.note) {
      current.weight += weight;
      return;
    }
  }
  MetalSampleLine line;
  line.profclass = row.profclass;
  if (plate) {
    line.thickness = row.profileOrThickness;
    line.profile = QStringLiteral("@_ ") + row.profileOrThickness;
  } else {
    line.profile = row.profileOrThickness;
  }
  line.grade = row.grade;
  line.note = row.note;
  line.weight = weight;
  sample_.lines.push_back(std::move(line));
  lastWasPlate_ = plate;
}

MetalSample collectMetalSample(platform::db::Connection& own) {
  MetalSampleCollector collector;
  // Profiles sort by their names, plates by their thickness as a number (2 before 10).
  const auto read = [&](const char* kind, const char* second, const char* secondOrder, bool plate) {
    const QString sql = QStringLiteral(
                            "SELECT PROFCLASS, %1, MATER, NOTE, WEIGHT, qty2 FROM allm WHERE BE_PL = ? ORDER BY "
                            "ulower(PROFCLASS), PROFCLASS, %2, ulower(MATER), MATER, ulower(NOTE), NOTE")
                            .arg(QString::fromLatin1(second), QString::fromLatin1(secondOrder));
    platform::db::Reader r(own, sql, {QString::fromLatin1(kind)});
    MetalSampleRow row;
    while (r.next()) {
      row.profclass = r.text(0);
      row.profileOrThickness = r.text(1);
      if (row.profileOrThickness.isNull()) row.profileOrThickness = QString();
      row.grade = r.text(2);
      row.note = r.text(3);
      row.weight = r.real(4);
      row.qty2 = r.real(5);
      plate ? collector.addPlate(row) : collector.addBeam(row);
      platform::ui::ShowForm1(platform::ui::kProgressStep, 0);
    }
  };
  read("beam", "PROFILE", "ulower(PROFILE), PROFILE", false);
  read("plate", "THICK", "CAST(THICK AS REAL)", true);
  return collector.finish();
}

namespace {

QString wholeKg(double kg) { return QString::number(qint64(common::vb::vbRound(kg))); }

void codedCell(MyAcadDraw& d, int column, double dx, const QString& text, double dy) {
  if (text.isEmpty()) return;
  d.ColumnX(column, dx);
  d.DrawCodedText(text, dy);
}

}  // namespace

void drawMetalSample(MyAcadDraw& d, const MetalSample& sample) {
  const QString pline = QStringLiteral("pline"), txt = QStringLiteral("txt2");
  d.DrawCellItem(pline, {0});
  d.SelectTextHeight(1);
  // Centred over the table (a fixed width of 205 would put it beside a table 120 wide).
  const int tableWidth = int(std::lround(d.frameRight() - d.columnLeft(0)));
  d.DrawCellItem(txt, {0, -tableWidth, 5}, QString::fromUtf8(kVybmTitle));
  d.NextRow(1, 0);
  d.DrawCellItem(pline, {0});
  d.DrawCellItem(txt, {0, 5, 9}, QStringLiteral("Профиль"));
  d.DrawCellItem(txt, {1, 5, 9}, QStringLiteral("Вес (кг)"));
  d.DrawCellItem(txt, {2, 5, 6}, QStringLiteral("Марка"));
  d.DrawCellItem(txt, {2, 5, 13}, QStringLiteral("стали"));
  d.DrawCellItem(txt, {3, 5, 9}, QStringLiteral("Примеч."));
  d.NextRow(1, 0);
  d.NextRow(1, 0);
  d.DrawCellItem(pline, {0});
  d.SelectTextHeight(2);
  constexpr double kDy = 5.5;
  for (const MetalSampleLine& line : sample.lines) {
    codedCell(d, 0, 5, line.profile, kDy);
    codedCell(d, 1, 5, wholeKg(line.weight), kDy);
    codedCell(d, 2, 5, line.grade, kDy);
    codedCell(d, 3, 3, line.note, kDy);
    d.NextRow(1, 0);
    d.DrawCellItem(pline, {0});
  }
  codedCell(d, 0, 5, QStringLiteral("На сварные швы:"), kDy);
  codedCell(d, 1, 5, wholeKg(sample.total * 0.01), kDy);
  d.NextRow(1, 0);
  const double lastRowTop = d.currentY();
  d.DrawCellItem(pline, {0});
  codedCell(d, 0, 5, QStringLiteral("Итого:"), 7);
  codedCell(d, 1, 5, wholeKg(sample.total * 1.01), 7);
  d.NextRow(0, -12);
  const double top = d.frameTop(), bottom = d.currentY();
  d.WidePolyline(d.columnLeft(0), top, d.columnLeft(0), bottom, 0);
  d.WidePolyline(d.frameRight(), top, d.frameRight(), bottom, 0);
  for (int c = 1; c <= 3; ++c) d.WidePolyline(d.columnLeft(c), top - 8, d.columnLeft(c), lastRowTop, 0);
  d.DrawCellItem(pline, {0});
}

void runMetalSample(ReportContext& context) {
  if (!context.own || !context.own() || (context.modelOpen && !context.modelOpen())) return;
  FrameSteps steps;
  steps.progressWindow = true;
  ReportFrame frame(context, steps);
  const MetalSample sample = collectMetalSample(frame.own());
  platform::ui::ShowForm1(platform::ui::kProgressFull, 0);
  platform::ui::ShowForm1(platform::ui::kProgressClose, 0);
  frame.endWait();

  MyAcadDraw draw(frame.drawEnvironment());
  draw.AttachDocument(frame.acad(), QString());
  Tspecparams params = frame.startParameters();
  if (draw.Start(QString::fromLatin1(kCodeVybm), {30, 30, 30, 30}, 3, params) == 1) throw platform::ui::SilentAbort();
  drawMetalSample(draw, sample);
  draw.Finish(2);
}

}  // namespace tarsel::reports

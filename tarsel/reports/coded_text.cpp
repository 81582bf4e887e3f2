// MyAcadDraw: coded texts ("@" codes drawn as symbols) and rows given as one record text.
#include "tarsel/reports/acad_draw.h"

#include "common/hostpath.h"
#include "platform/automation/automation.h"
#include "tarsel/model/excel_link.h"

namespace tarsel::reports {

using platform::cad::Point;

namespace {

constexpr const char* kGreekStyle = "VOREKTS_greeks_shx";
constexpr double kOutlineWidth = 0.3;

// Splitting keeps empty pieces, so two separators in a row leave an empty field and the fields
// behind it keep their columns.
const QString kFieldSeparator = QStringLiteral("==");

// The first column of a record row: characters 8 and 9 (a leading blank allowed).
int recordColumn(const QString& row) { return row.mid(7, 2).trimmed().toInt(); }
// Starts right after the two characters recordColumn reads: "ABCDEFG 3x==y" gives column 3 and the
// cells "x" and "y".
QString recordCells(const QString& row) { return row.mid(9); }

// The thickness after the "@_" code without its padding zeros ("012" → "12", "0.8" stays).
QString withoutPaddingZeros(QString text) {
  while (text.size() > 1 && text[0] == QLatin1Char('0') && text[1].isDigit()) text.remove(0, 1);
  return text;
}

bool isCyrillicCode(QChar c) { return c == QChar(0x0420) || c == QChar(0x0427) || c == QChar(0x041F); }  // Р Ч П

}  // namespace

// A plain run of a coded text at the current x; returns its width.
double MyAcadDraw::plainRunAt(const QString& text, double dy) { return text.isEmpty() ? 0 : TextAt(text, dy); }

// The last run of a coded text: nothing follows it, so its width is not asked for (through
// AutoCAD every question is a round trip).
void MyAcadDraw::lastRunAt(const QString& text, double dy) {
  if (!text.isEmpty()) addText(text, x_, y_ - dy);
}

// Goes from "@" to "@": the plain run before a code is drawn, then its symbol, and x_ grows by
// each width. "aa@Lbb" draws "aa", the symbol L and, with pos at 4, "bb" as the last run. x_ is
// put back at the end, so the caller finds its place unchanged.
void MyAcadDraw::DrawCodedText(const QString& text, double dy) {
  if (text.isEmpty()) return;
  const double startX = x_;
  qsizetype pos = 0;
  while (true) {
    const qsizetype at = text.indexOf(QLatin1Char('@'), pos);
    // An "@" that ends the text has no code letter, so it is drawn as it stands with the rest.
    if (at < 0 || at == text.size() - 1) {
      lastRunAt(text.mid(pos), dy);
      break;
    }
    const QChar c = text[at + 1];
    if (c == QLatin1Char('_')) {
      // "A@_x012" becomes "A-", the symbol "d" and "12": at + 3 steps over the "@", the "_" and
      // one more character, which is not looked at.
      x_ += plainRunAt(text.mid(pos, at - pos) + QLatin1Char('-'), dy);
      x_ += DrawSymbol(QStringLiteral("d"), dy);
      lastRunAt(withoutPaddingZeros(text.mid(at + 3)), dy);
      break;
    }
    if (isCyrillicCode(c)) {
      // The letter belongs to the text and is drawn too. The rest is not searched for codes any
      // more.
      lastRunAt(text.mid(at + 1), dy);
      break;
    }
    // Must be tested before the general case below, which would draw the S or P and leave the "G"
    // standing as plain text.
    if ((c == QLatin1Char('S') || c == QLatin1Char('P')) && at + 2 < text.size() && text[at + 2] == QLatin1Char('G')) {
      x_ += plainRunAt(QStringLiteral("Гн"), dy);
      x_ += DrawSymbol(QString(c), dy);
      lastRunAt(text.mid(at + 3), dy);
      break;
    }
    x_ += plainRunAt(text.mid(pos, at - pos), dy);
    // An unknown code letter draws nothing and has width 0, so it vanishes and the text closes up.
    x_ += DrawSymbol(QString(c), dy);
    pos = at + 2;
  }
  x_ = startX;
}

// Returns how far the caller must move x_, gaps included; x_ itself is not changed here.
double MyAcadDraw::DrawSymbol(const QString& code, double dy) {
  requireStarted();
  const double h = height_, x = x_, y = y_ - dy;
  if (code == QLatin1String("d")) {
    // Declared outside the try so that the handler can put the user's style back. It is still null
    // when the failure came before the active style was read, and then there is nothing to
    // restore.
    cadapi::TextStyle previous;
    try {
      cadapi::TextStyle greek = doc_.textStyles().find(kGreekStyle);
      if (greek.isNull()) greek = doc_.textStyles().add(kGreekStyle);
      greek.setFontFile(common::hostpath::resolveCaseInsensitive(
          common::hostpath::join(app_->path(), QStringLiteral("fonts\\greeks.shx"))));
      previous = doc_.activeTextStyle();
      doc_.setActiveTextStyle(greek);
      // The letter stands 0.5 to the right of x and 1.0 is kept free behind it: a box 3 wide
      // returns 4.5.
      const double width = addText(QStringLiteral("d"), x + 0.5, y).boundingBox().width();
      doc_.setActiveTextStyle(previous);
      return width + 0.5 + 1.0;
    } catch (const platform::automation::Error&) {
      if (!previous.isNull()) {
        try {
          doc_.setActiveTextStyle(previous);
        } catch (const platform::automation::Error&) {
        }
      }
      // Once per table: a table of plates would otherwise raise the box for every thickness.
      if (!greekFailureShown_) env_.showText(QStringLiteral("Не удалось использовать греческий шрифт"));
      greekFailureShown_ = true;
      return 0;
    }
  }
  if (code == QLatin1String("P") || code == QLatin1String("S")) {
    // "P" is as high as the text, "S" is a square. With a height of 5 the width is 3, so P is 3 by
    // 5, S is 3 by 3, and both return 4.9.
    const double x0 = x + 1.0, w = 0.6 * h, hh = code == QLatin1String("P") ? h : w;
    // The last point lies 0.15, half the line width, beyond the starting corner, so that the wide
    // line fills this corner.
    addPolyline({{x0, y, 0}, {x0, y + hh, 0}, {x0 + w, y + hh, 0}, {x0 + w, y, 0}, {x0 - 0.15, y, 0}}, kOutlineWidth);
    return w + 1.0 + 0.9;
  }
  if (code == QLatin1String("I") || code == QLatin1String("L")) return addText(code, x, y).boundingBox().width() + 0.8;
  if (code == QLatin1String("R")) {
    const double r = h / 2;
    requireStarted();
    // The centre is one radius above the text's y, so the circle rests on it and is exactly as
    // high as the text.
    keep(container_.addCircle(Point{x + r, y + r, 0}, r));
    return 2 * r + 0.8;
  }
  return 0;
}

// Cell i goes to column first + i; an empty cell is passed over but still uses up its column. With
// a mode other than 1 the row stays current, so more can be drawn into it.
void MyAcadDraw::DrawRecordRow(const QString& row, int mode, double dy, double dx) {
  const int first = recordColumn(row);
  const QStringList cells = recordCells(row).split(kFieldSeparator);
  for (int i = 0; i < cells.size(); ++i) {
    if (cells[i].isEmpty()) continue;
    x_ = columnLeft(first + i) + dx;
    DrawCodedText(cells[i], dy);
  }
  if (mode == 1) NextRow(1, 0);
}

void MyAcadDraw::DrawRowFields(const QString& text, int firstColumn, int mode, double dy, double dx, int lastField,
                               int firstField) {
  const QStringList cells = text.split(kFieldSeparator);
  for (int f = firstField; f <= lastField && f < cells.size(); ++f) {
    if (f < 0 || cells[f].isEmpty()) continue;
    // Fields fill neighbouring columns counted from firstField: with firstColumn 2 and firstField
    // 3, field 5 lands in column 4.
    x_ = columnLeft(firstColumn + f - firstField) + dx;
    DrawCodedText(cells[f], dy);
  }
  if (mode == 1) NextRow(1, 0);
}

// Here "@" parts the lines of one cell and is not a symbol code. An empty line still moves down
// one row step, and y_ is restored so that the other cells of the row start level.
void MyAcadDraw::DrawMultiLineCell(const QString& row, double dy, double dx) {
  x_ = columnLeft(recordColumn(row)) + dx;
  const double startY = y_;
  for (const QString& line : recordCells(row).split(QLatin1Char('@'))) {
    if (!line.isEmpty()) TextAt(line, dy);
    y_ -= rowStep_;
  }
  y_ = startY;
}

// columns and dx need at least count entries, since at() throws beyond the end; a missing text
// counts as empty and draws nothing.
void MyAcadDraw::DrawRowCodedTexts(int count, const QStringList& texts, const std::vector<int>& columns,
                                   const std::vector<double>& dx, double dy) {
  for (int i = 0; i < count; ++i) {
    x_ = columnLeft(columns.at(i)) + dx.at(i);
    DrawCodedText(texts.value(i), dy);
  }
}

void MyAcadDraw::PutRecordRowToExcel(platform::excel::Worksheet& worksheet, const QString& text, int firstField,
                                     int lastField, int row, int columnOffset) {
  const QStringList fields = text.split(kFieldSeparator);
  for (int f = std::max(firstField, 0); f <= lastField && f < fields.size(); ++f) {
    // Makes a single column letter: with columnOffset 2 the field firstField goes to C and the
    // next to D. The sum must stay below 26, as there is no step from Z to AA.
    const QChar column(QLatin1Char('A').unicode() + columnOffset + (f - firstField));
    SetExcelCell(worksheet, column + QString::number(row), fields[f]);
  }
}

}  // namespace tarsel::reports

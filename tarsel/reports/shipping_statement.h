// The statement of shipping elements by scheme ("VOE"): every shipping element (assembly mark)
// with its name, count, unit and total mass, sheet number and note, and the total mass; for
// the model, or for the marks labelled on the working drawing. Drawn into the working drawing,
// or written for the model to a workbook.
#pragma once

#include "tarsel/reports/report_frame.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform::db {
class Connection;
}
namespace platform::excel {
class Worksheet;
}

namespace tarsel::reports {

class CategoryTable;

inline constexpr const char* kCodeVoe = "VOE";
inline constexpr const char* kNoLabelsMessage = "Метки не найдены";

// One shipping element: the main-part row of a mark in allm.
struct ShippingElementRow {
  QString mark, role, qty, sheet, note;
  double mass = 0;  // mweight, one element, kg
  int parts = 0;    // qtyparts
};

struct ShippingStatementSettings {
  int prec1 = 2;
  int prec9 = 1;
  int addMWeld = 1;
  double weldPercent = 1.0;
};

// The mass of one element: with the weld addition when it has several parts and AddMWeld is 1.
double elementMass(const ShippingElementRow& row, const ShippingStatementSettings& s);

struct ShippingStatement {
  // Per element: mark, role, count, unit mass, mass of all, sheet, note (cut in two lines by
  // "@" after 11 characters).
  std::vector<QStringList> rows;
  double total = 0;
};

// The statement over the elements in mark order. With labels (the drawing's), each element
// counts its labels and elements without one are left out; else the model's quantity.
ShippingStatement buildShippingStatement(const std::vector<ShippingElementRow>& elements,
                                         const std::optional<QStringList>& labels, const ShippingStatementSettings& s);

// The main-part rows of allm in mark order (the user's collation, ignoring case).
std::vector<ShippingElementRow> readShippingElements(platform::db::Connection& own, const CategoryTable& categories);

// Draws the statement with a started engine.
void drawShippingStatement(MyAcadDraw& draw, const ShippingStatement& statement, int prec9);

// The model's statement into a worksheet: headings in rows 1-6, one row per element from row 7.
void writeShippingStatementSheet(platform::excel::Worksheet& sheet, const std::vector<ShippingElementRow>& elements,
                                 const ShippingStatementSettings& s);

// The commands: the model (TBvedotprel, MIvoemod), the working drawing's labels (TBvedotpreldwg,
// MIvoedraw), the workbook (MIvemodexcel).
void runShippingStatementOfModel(ReportContext& context);
void runShippingStatementOfDrawing(ReportContext& context);
void runShippingStatementExcel(ReportContext& context);

}  // namespace tarsel::reports

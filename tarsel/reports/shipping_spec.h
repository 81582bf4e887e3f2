// The specification of shipping elements ("SOE"): for the marks the user picks, every part of
// each mark with its count, section, length and masses, the mark's mass with the weld
// addition, and the factory welds per mark by weld leg; drawn into the working drawing with the
// joined statement of shipping elements and factory welds below it, or written to a workbook.
#pragma once

#include "tarsel/reports/report_frame.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform::db {
class Connection;
}
namespace platform::excel {
class Worksheet;
}

namespace tarsel::reports {

inline constexpr const char* kCodeSoe = "SOE";
// A mark's summary follows its last part line after this separator.
inline constexpr const char* kMarkSummarySeparator = "==end==";
// Mark name and quantity in a summary.
inline constexpr const char* kMarkQuantitySeparator = "&^&";
inline constexpr int kMaxWeldLegs = 5;

// One row of allm as the builder reads it, in grid order (sortt).
struct ShippingPartRow {
  QString mname, mprefixMpn, qty, handler;
  bool mainPart = false;  // ismp is not "0"
  QString bePl;           // "plate", "beam", "spec", "grat", ...
  double length = 0, width = 0;
  QString lengthText, thickText;  // as stored
  QString mprefixSpn, note, mater, profile, profclass;
  double weight = 0;  // one piece, kg
};

// One weld of all_1: the main part of its assembly, its leg and its length.
struct ShippingWeldRow {
  QString mph;
  QString leg;  // wkat
  int length = 0;  // wlen, mm
  bool doubled = false;  // weldtypelow is not 0
};

struct ShippingSpecSettings {
  QString platePrefix = QStringLiteral("-");  // flat, at most 5 characters
  int prec1 = 2;
  int prec9 = 1;
  bool addWelds = true;  // AddMWeld non-zero
  double weldPercent = 1.0;
  bool sortByPosition = false;  // sortname
  // The grid's material column: names shown for the material keys, in the same order.
  QStringList materialKeys, materialNames;
};

// The builder's failures: code and message (shown as an information box by the command).
enum ShippingSpecCode { kSoeOk = 0, kSoeRenumber = 5, kSoeMarkNotFound = 8, kSoePositionTooLong = 10, kSoeTooManyLegs = 11 };

struct ShippingSpecResult {
  int code = kSoeOk;
  QString message;
  // ShippingSpecLine texts: part lines (the last of each mark with its summary), the leg line
  // "weld==...", one weld line per mark, the total line "totweld==...".
  QStringList lines;
};

QString shippingSpecMessage(int code, const QString& mark = {});

// A note longer than `limit` characters cut once after the last "-", ".", "," or blank among
// its first `limit` (after character `limit` when there is none); the trimmed parts are
// joined by "@".
QString cutNote(const QString& note, int limit);

// The lines for the marks, in the order given. Rows in grid order; welds in all_1 key order.
ShippingSpecResult BuildShippingSpec(const std::vector<ShippingPartRow>& rows, const std::vector<ShippingWeldRow>& welds,
                                     const QStringList& marks, const ShippingSpecSettings& settings);

// The rows and welds from the own database.
std::vector<ShippingPartRow> readShippingPartRows(platform::db::Connection& own);
std::vector<ShippingWeldRow> readShippingWeldRows(platform::db::Connection& own, int weldObjectType);

// The column widths of setting "soe": eleven numbers separated by ";"; the defaults when the
// setting is empty or does not read.
std::vector<double> shippingSpecWidths(const QString& soeSetting);

// Draws the specification and the joined statement with a started engine, from its frame top.
void drawShippingSpec(MyAcadDraw& draw, const QStringList& lines, int prec9);

// The specification (without the statements) into a worksheet, headings in rows 1-5.
void writeShippingSpecSheet(platform::excel::Worksheet& sheet, const QStringList& lines);

// The marks with a name in the model (on their main-part rows), in grid order; the first name
// met again (ignoring case) is a repeat: the picker must not open.
struct NamedMarks {
  QStringList names;
  QString repeated;  // the second spelling met; empty when none
};
NamedMarks namedMarks(const std::vector<ShippingPartRow>& rows);

// The commands: the picker, the builder, then the drawing (TBspecLast, MIsoe) or the workbook
// (MIspoeexcel).
void runShippingSpecDrawing(ReportContext& context);
void runShippingSpecExcel(ReportContext& context);

}  // namespace tarsel::reports

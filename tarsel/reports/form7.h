// The form-7 specifications ("AC7_1".."AC7_3"): for the whole read model, the welded shipping
// elements, the single-part elements grouped by profile, and the erection fasteners, in the six
// columns of the drawing-set form. Type 1 groups single parts by profile with running or square
// metres, type 2 by profile and length with piece counts, type 3 by profile, length and grade
// with the rolled-product fraction.
#pragma once

#include "tarsel/reports/fasteners.h"
#include "tarsel/reports/report_frame.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

namespace platform::db {
class Connection;
}

namespace tarsel::reports {

inline constexpr int kForm7Assembly = 10;
inline constexpr int kForm7Profile = 1;
inline constexpr int kForm7Plate = 2;

// One allm row as the specification reads it.
struct Form7Row {
  QString profclass, bePl, profile, zsprofclass, mater, handler, mhandle, mname, typ, qty;
  int qtyparts = 0;
  double length = 0, width = 0, thick = 0, weight = 0, massa1m = 0, mweight = 0;
};

struct Form7Entry {
  QString key;
  QString unit;  // "м", "м2", empty for assemblies
  int kind = 0;  // kForm7Profile, kForm7Plate, kForm7Assembly
  double amount = 0;
  double massPerMetre = 0;
  double thickness = 0;
  double unitWeight = 0;
  qint64 quantity = 0;
  QString value;  // assemblies: mark "==" role key
};

struct Form7Data {
  std::vector<Form7Entry> assemblies;  // sorted by value text
  std::vector<Form7Entry> parts;       // in order of first appearance
  FastenerLists fasteners;
};

// Collects the rows of one type (1, 2 or 3). Lists grow as needed.
class Form7Collector {
 public:
  // weldFactor: the assemblies' mass factor (1 + WeldProc / 100 when AddMWeld = 1, else 1).
  Form7Collector(int type, double weldFactor) : type_(type), weldFactor_(weldFactor) {}
  void CollectSpecRow(const Form7Row& row);
  Form7Data finish(FastenerLists fasteners);

 private:
  int type_;
  double weldFactor_;
  std::vector<Form7Entry> assemblies_, parts_;
  QHash<QString, size_t> assemblyIndex_, partIndex_;
};

// The part-group key of a single-part row for a type; empty for rows that make no group.
QString form7PartKey(int type, const Form7Row& row);

std::vector<Form7Row> readForm7Rows(platform::db::Connection& own);

// The texts of one part group (mode 20 + type).
struct SpecTexts {
  QString position, designation, name, amount, mass, unit, grade, length;
};
// profileKind: SubTypeName of a profile class in the host catalogue ("I", "O", ...), empty when
// it is not there.
SpecTexts SpecNameAndStandard(int type, int position, const Form7Entry& entry,
                              const std::function<QString(const QString&)>& profileKind);

// Splits a fastener name: the standard is the name from its first "ГОСТ" on (at most 100
// characters) and the name keeps the part before, cut before its first blank at position 20
// or later when it is longer than 20 characters.
void SplitStandardText(QString& name, QString& standard);

// Draws the table with an engine started as "AC7_" + type.
void drawForm7(MyAcadDraw& draw, int type, const Form7Data& data,
               const std::function<QString(const QString&)>& roleName,
               const std::function<QString(const QString&)>& profileKind);
inline const std::vector<double> kForm7Widths{15, 60, 65, 10, 15, 20};

// The command DrawMarkSpecification(type) (TBac71..TBac73, MIac71..MIac73).
void DrawMarkSpecification(ReportContext& context, int type);

}  // namespace tarsel::reports

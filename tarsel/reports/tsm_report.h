// The technical specification of metal ("TSM"): the model's mass by profile kind, steel grade
// and designation, one mass column per construction category, with subtotals per grade, per
// kind and for the whole object, drawn as a table into the working drawing.
#pragma once

#include "tarsel/reports/report_frame.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::db {
class Connection;
}

namespace tarsel::reports {

inline constexpr const char* kOtherCategory = "Прочее";
inline constexpr const char* kZeroMassMessage = "Нулевая масса элемента (возможно не задан материал)";
inline constexpr const char* kTooManyGradesMessage = "Ошибка: minv>20";
inline constexpr int kMaxGradesPerKind = 20;
// Mass columns of tsm_work (M1..M20).
inline constexpr int kMaxCategories = 20;

// One row of allm as the specification reads it; role is the grid's role (categs.ROLE by typ).
struct TsmSourceRow {
  int sortt = 0;
  bool mainPart = false;  // ismp "1"
  QString role;
  QString qty;
  QString profclass, bePl, profile, mater;
  double weight = 0;
};

// The construction categories of the roles (own table categs).
class CategoryTable {
 public:
  void add(const QString& key, const QString& category, const QString& role);
  // The grid's role of a role key (typ); empty when the key has none.
  QString roleOfKey(const QString& key) const;
  // The category of a role name (ignoring case); empty when the role is not in the table.
  QString categoryOfRole(const QString& role) const;

 private:
  QHash<QString, QString> roleByKey_;
  QHash<QString, QString> categoryByRole_;
};

CategoryTable readCategoryTable(platform::db::Connection& own);
// allm in grid order (sortt), with the role looked up.
std::vector<TsmSourceRow> readTsmSource(platform::db::Connection& own, const CategoryTable& categories);
// The same rows one at a time, without keeping them.
void forEachTsmSourceRow(platform::db::Connection& own, const CategoryTable& categories,
                         const std::function<void(const TsmSourceRow&)>& visit);

// The sortt of the first row (in grid order) lighter than 0.001 kg: the specification must not be
// drawn while any row is that light.
std::optional<int> zeroMassRow(const std::vector<TsmSourceRow>& rows);

// The categories in order of first appearance, "Прочее" last when a part has none.
QStringList tsmCategories(const std::vector<TsmSourceRow>& rows, const CategoryTable& categories, bool useMainPartRole);

// A category title as the lines of its rotated heading.
QStringList splitCategoryTitle(const QString& title);

// One line of the specification: kind, grade, designation and the mass per category (kg).
struct TsmLine {
  QString kind, grade, designation;
  std::vector<double> masses;
  double total() const;
};

struct TsmData {
  QStringList categories;
  std::vector<TsmLine> lines;  // in kind, grade, designation order
};

// Gathers the categories, the sums and the mass check over the rows given in grid order.
class TsmCollector {
 public:
  TsmCollector(const CategoryTable& categories, bool useMainPartRole);
  ~TsmCollector();
  void add(const TsmSourceRow& row);
  // The mass check (see zeroMassRow) over the rows added.
  std::optional<int> zeroMassRow() const;
  // The sums; lines come out in kind, grade, designation order.
  TsmData finish();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// The sums of the specification over rows in grid order.
TsmData collectTsm(const std::vector<TsmSourceRow>& rows, const CategoryTable& categories, bool useMainPartRole);

// Empties tsm_work, writes the lines and reads them back in "VID;MARKA;OBOZN" order.
void storeTsmWork(platform::db::Connection& own, TsmData& data);

// The first profile kind with more than 20 grades; empty when there is none.
QString kindWithTooManyGrades(const TsmData& data);

// Draws the table (heading, rows, subtotals, object summary, vertical rules) with a started
// engine; kindTitle gives the title lines of a profile kind ("@"-separated).
void drawTsm(MyAcadDraw& draw, const TsmData& data, double headerHeight,
             const std::function<QString(const QString&)>& kindTitle);

// The column widths of a table with n categories.
std::vector<double> tsmColumnWidths(int categoryCount);

// The command: mass check, categories, sums, drawing and placement, inside the report frame.
void runTechnicalSpecification(ReportContext& context);

}  // namespace tarsel::reports

// The model table to Excel: the grid as the user sees it (visible columns in display order,
// rows in the current order and filter) into a new workbook.
#pragma once

#include <QString>

#include <vector>

class QAbstractItemModel;

namespace platform::excel {
class Worksheet;
}

namespace tarsel::reports {

inline constexpr const char* kExcelClassId = "{00024500-0000-0000-C000-000000000046}";
inline constexpr const char* kSketchCaption = "Эскиз";

// The columns to export: the shown ones (in display order) except the sketch column.
std::vector<int> exportedColumns(const QAbstractItemModel& model, const std::vector<int>& shownColumns);

// Captions into row 1, then every row's display texts from row 2, in as many columns as there
// are (past "Z" too); cells Excel refuses are skipped. Returns the number of rows written below
// the captions.
int writeModelTable(const QAbstractItemModel& model, const std::vector<int>& columns, platform::excel::Worksheet& sheet);

// The command (TBexcel): a new workbook in Excel with the table; "Не удалось открыть Excel"
// when Excel cannot be reached.
void exportModelTableToExcel(const QAbstractItemModel& model, const std::vector<int>& shownColumns);

}  // namespace tarsel::reports

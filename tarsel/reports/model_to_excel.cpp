// The model table to Excel.
#include "tarsel/reports/model_to_excel.h"

#include "platform/excel/excel.h"
#include "tarsel/model/excel_link.h"
#include "tarsel/model/messages.h"

#include <QAbstractItemModel>

namespace tarsel::reports {

std::vector<int> exportedColumns(const QAbstractItemModel& model, const std::vector<int>& shownColumns) {
  std::vector<int> columns;
  for (int column : shownColumns)
    if (model.headerData(column, Qt::Horizontal).toString() != QString::fromUtf8(kSketchCaption)) columns.push_back(column);
  return columns;
}

int writeModelTable(const QAbstractItemModel& model, const std::vector<int>& columns, platform::excel::Worksheet& sheet) {
  // Cells Excel refuses are skipped, as a refused assignment is.
  const auto put = [&](int row, size_t column, const QString& text) {
    try {
      sheet.setCell({row, int(column)}, text);
    } catch (const platform::excel::ExcelError&) {
    }
  };
  for (size_t i = 0; i < columns.size(); ++i) put(0, i, model.headerData(columns[i], Qt::Horizontal).toString());
  const int rows = model.rowCount();
  for (int r = 0; r < rows; ++r)
    for (size_t i = 0; i < columns.size(); ++i) {
      const QString text = model.data(model.index(r, columns[i])).toString();
      if (!text.isEmpty()) put(r + 1, i, text);
    }
  return rows;
}

void exportModelTableToExcel(const QAbstractItemModel& model, const std::vector<int>& shownColumns) {
  const ExcelAttachment excel = AttachExcel(QString::fromLatin1(kExcelClassId));
  if (excel.code != 0 || !excel.worksheet) {
    ShowInfo(QStringLiteral("Не удалось открыть Excel"));
    return;
  }
  writeModelTable(model, exportedColumns(model, shownColumns), *excel.worksheet);
}

}  // namespace tarsel::reports

// The model table to Excel.
#include "tarsel/reports/model_to_excel.h"

#include "platform/excel/excel.h"
#include "tarsel/model/excel_link.h"
#include "tarsel/model/messages.h"

#include <QAbstractItemModel>
#include <QHeaderView>

namespace tarsel::reports {

QString columnLetters(int column) {
  QString letters;
  for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
  return letters;
}

std::vector<int> exportedColumns(const QAbstractItemModel& model, const QHeaderView& header) {
  std::vector<int> columns;
  for (int visual = 0; visual < header.count(); ++visual) {
    const int logical = header.logicalIndex(visual);
    if (logical < 0 || header.isSectionHidden(logical)) continue;
    if (model.headerData(logical, Qt::Horizontal).toString() == QString::fromUtf8(kSketchCaption)) continue;
    columns.push_back(logical);
  }
  return columns;
}

int writeModelTable(const QAbstractItemModel& model, const std::vector<int>& columns, platform::excel::Worksheet& sheet) {
  std::vector<QString> letters;
  letters.reserve(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) letters.push_back(columnLetters(int(i)));
  for (size_t i = 0; i < columns.size(); ++i)
    SetExcelCell(sheet, letters[i] + QLatin1Char('1'), model.headerData(columns[i], Qt::Horizontal).toString());
  const int rows = model.rowCount();
  for (int r = 0; r < rows; ++r) {
    const QString row = QString::number(r + 2);
    for (size_t i = 0; i < columns.size(); ++i) {
      const QString text = model.data(model.index(r, columns[i])).toString();
      if (!text.isEmpty()) SetExcelCell(sheet, letters[i] + row, text);
    }
  }
  return rows;
}

void exportModelTableToExcel(const QAbstractItemModel& model, const QHeaderView& header) {
  const ExcelAttachment excel = AttachExcel(QString::fromLatin1(kExcelClassId));
  if (excel.code != 0 || !excel.worksheet) {
    ShowInfo(QStringLiteral("Не удалось открыть Excel"));
    return;
  }
  writeModelTable(model, exportedColumns(model, header), *excel.worksheet);
}

}  // namespace tarsel::reports

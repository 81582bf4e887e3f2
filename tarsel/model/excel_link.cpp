// Excel attachment and cell writes over the Excel stand-in.
#include "tarsel/model/excel_link.h"

#include <QFileInfo>

#include "platform/excel/excel.h"

namespace tarsel {

namespace excel = platform::excel;

ExcelAttachment AttachExcel(const QString& progId, const QString& workbookFile, const QString& sheetName) {
  ExcelAttachment a;
  excel::Application* running = excel::Application::getActiveObject(progId);
  a.application = running ? running : excel::Application::createObject(progId);
  if (!a.application) {
    a.code = 1;
    return a;
  }
  a.application->setVisible(true);
  a.application->setWindowState(excel::Application::WindowState::Minimized);
  a.application->setWindowState(excel::Application::WindowState::Normal);
  try {
    if (workbookFile.isEmpty()) {
      a.workbook = &a.application->addWorkbook();
      a.worksheet = &a.workbook->worksheet(1);
      a.code = 0;
      return a;
    }
    const QString name = QFileInfo(workbookFile).fileName();
    if (running)
      for (int i = 1; i <= a.application->workbookCount(); ++i)
        if (a.application->workbook(i).name().compare(name, Qt::CaseInsensitive) == 0) a.workbook = &a.application->workbook(i);
    if (!a.workbook) {
      try {
        a.workbook = &a.application->openWorkbook(workbookFile);
      } catch (const excel::ExcelError&) {
        a.code = 3;
        return a;
      }
    }
  } catch (const excel::ExcelError&) {
    a.code = workbookFile.isEmpty() ? 6 : 4;
    return a;
  }
  const int index = FindWorksheet(*a.workbook, sheetName);
  if (index == 0) {
    a.code = 5;
    return a;
  }
  a.worksheet = &a.workbook->worksheet(index);
  a.worksheet->activate();
  a.code = 0;
  return a;
}

int FindWorksheet(excel::Workbook& workbook, const QString& name) {
  for (int i = 1; i <= workbook.worksheetCount(); ++i)
    if (workbook.worksheet(i).name() == name) return i;
  return 0;
}

int SetExcelCell(excel::Worksheet& worksheet, const QString& a1Range, const QVariant& value) {
  try {
    worksheet.setValue(a1Range, value);
    return 0;
  } catch (const excel::ExcelError&) {
    return 1;
  }
}

}  // namespace tarsel

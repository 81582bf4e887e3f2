// Attaching to Excel and writing cells, with the result codes the report commands check.
#pragma once

#include <QString>
#include <QVariant>

namespace platform::excel {
class Application;
class Workbook;
class Worksheet;
}  // namespace platform::excel

namespace tarsel {

inline constexpr const char* kExcelProgId = "Excel.Application";

struct ExcelAttachment {
  platform::excel::Application* application = nullptr;
  platform::excel::Workbook* workbook = nullptr;
  platform::excel::Worksheet* worksheet = nullptr;
  // 0 attached; 1 Excel neither running nor startable; 3 the file does not open; 4 no
  // workbook; 5 no such worksheet; 6 a new workbook could not be added.
  int code = 1;
};

// Attaches to the running Excel of progId, else starts one, and brings it to the front. With
// no workbook file: a new workbook and its first worksheet. With one: the open workbook of
// that name (ignoring case) or the file opened, and the named worksheet activated.
ExcelAttachment AttachExcel(const QString& progId, const QString& workbookFile = {}, const QString& sheetName = {});

// The 1-based index of the worksheet of that name in the workbook; 0 when absent.
int FindWorksheet(platform::excel::Workbook& workbook, const QString& name);

// Range(a1Range).Value := value ("B7" or "A1:B2"); 0 done, 1 when Excel refused it.
int SetExcelCell(platform::excel::Worksheet& worksheet, const QString& a1Range, const QVariant& value);

}  // namespace tarsel

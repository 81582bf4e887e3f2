// The Excel stand-in: an in-process Excel.Application whose workbooks collect cells and are
// written as .xlsx files into an output folder.
#pragma once

#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace platform::excel {

// What Excel would raise through automation: a bad range, a workbook that cannot be written.
class ExcelError : public std::runtime_error {
 public:
  explicit ExcelError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

// A cell address, 0-based.
struct CellRef {
  int row = 0;
  int column = 0;
  auto operator<=>(const CellRef&) const = default;
};

// "B7" or "$B$7" → {6, 1}; "A1:C2" gives both corners. Throws ExcelError for anything else.
std::pair<CellRef, CellRef> parseRange(const QString& a1Range);
// The value Excel keeps when a text is assigned: a number when the text reads as one
// ("." decimals), the text without its marker when it starts with "'", else the text.
QVariant storedValue(const QVariant& assigned);

class Worksheet {
 public:
  explicit Worksheet(QString name) : name_(std::move(name)) {}
  const QString& name() const { return name_; }
  void setName(const QString& name) { name_ = name; }

  // Range(a1Range).Value := value; every cell of a two-corner range gets the value.
  void setValue(const QString& a1Range, const QVariant& value);
  // Cells(row + 1, column + 1).Value := value, for callers that write many cells by number.
  void setCell(CellRef at, const QVariant& value);
  // The stored value of a cell; invalid when the cell is empty.
  QVariant value(const QString& a1Cell) const;
  const std::map<CellRef, QVariant>& cells() const { return cells_; }
  void activate();
  bool modified() const { return modified_; }
  void markSaved() { modified_ = false; }

 private:
  void store(CellRef at, const QVariant& stored);
  QString name_;
  std::map<CellRef, QVariant> cells_;
  bool modified_ = false;
};

class Workbook {
 public:
  explicit Workbook(QString name);
  // "Книга1" until saved, then the file name.
  const QString& name() const { return name_; }
  const QString& fullName() const { return fullName_; }
  int worksheetCount() const { return static_cast<int>(sheets_.size()); }
  // 1-based, as Worksheets(i); throws ExcelError outside the range.
  Worksheet& worksheet(int index);
  Worksheet* worksheet(const QString& name);
  Worksheet& addWorksheet(const QString& name = {});
  bool saved() const;

  // Writes the workbook as .xlsx (a temporary file renamed into place). Throws ExcelError.
  void saveAs(const QString& file);

  // A workbook whose write failed and was told: the application never writes it again, as a
  // failed save in Excel is over once its box is closed.
  void dropPendingWrite() { writeDropped_ = true; }
  bool writeDropped() const { return writeDropped_; }

 private:
  QString name_, fullName_;
  bool writeDropped_ = false;
  std::vector<std::unique_ptr<Worksheet>> sheets_;
};

class Application {
 public:
  // The running Excel of this process for a programmatic id ("Excel.Application", or the
  // class id {00024500-0000-0000-C000-000000000046}); nullptr when none runs or the id is
  // not Excel's.
  static Application* getActiveObject(const QString& progId);
  // Starts one (the same process-wide instance); nullptr for an id that is not Excel's.
  static Application* createObject(const QString& progId);
  static bool isExcelProgId(const QString& progId);

  bool visible() const { return visible_; }
  void setVisible(bool visible);
  enum class WindowState { Normal, Minimized, Maximized };
  WindowState windowState() const { return windowState_; }
  void setWindowState(WindowState state) { windowState_ = state; }

  int workbookCount() const { return static_cast<int>(books_.size()); }
  Workbook& workbook(int index);  // 1-based
  Workbook& addWorkbook();
  // Workbooks.Open: this stand-in only writes files, so opening one is refused (ExcelError).
  Workbook& openWorkbook(const QString& file);

  // Where workbooks are written: $STEELSUITE_OUTPUT/Excel, else the user's documents folder
  // + "/Excel". Created on demand.
  static QString outputFolder();
  static constexpr const char* kOutputVariable = "STEELSUITE_OUTPUT";

  // Writes every changed workbook into the output folder (unused names "Книга1.xlsx", ...)
  // and, when visible, opens new files with the desktop's program, or says where they lie
  // when no program of a desktop takes them. Runs by itself when control returns to the event
  // loop after a change, there telling a workbook that cannot be written in a message box, and
  // as the program quits, then writing without opening. Returns the files written; throws
  // ExcelError when a workbook cannot be written, after trying the others: that workbook's
  // write is dropped (it is not tried again).
  QStringList flush();

  // For tests: forget every workbook and the visible state.
  static void resetForTesting();

  void scheduleFlush();

 private:
  Application() = default;
  static Application*& instance();

  bool visible_ = false;
  WindowState windowState_ = WindowState::Normal;
  std::vector<std::unique_ptr<Workbook>> books_;
  int nextBookNumber_ = 1;
  bool flushScheduled_ = false;
  bool quitting_ = false;  // the program is ending: nothing is opened any more
};

}  // namespace platform::excel

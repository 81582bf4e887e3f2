// MyAcadDraw, the table-drawing engine: one statement or specification drawn as a table of
// entities into the paper space of an open drawing, on the layer of its document code, in a
// group the user drags into place at the end.
#pragma once

#include "tarsel/link/autocad_link.h"

#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace platform::excel {
class Worksheet;
}

namespace tarsel::reports {

namespace cadapi = platform::cad::api;

// Document codes of the drawn reports.
inline constexpr const char* kCodeTsm = "TSM";

// The start parameters of a table.
struct Tspecparams {
  int rowStep = 8;
  QString fontFile;  // setting Font1: a file name with or without folder
  double headerHeight = 2.8;
  double contentHeight = 2.0;
  double thickLineWidth = 0.3;
};

// What the engine needs of the program around it.
struct DrawEnvironment {
  QString hostBinRoot;    // the host bin root (any trailing separator is dropped)
  QString windowsFolder;  // holds "fonts\Arial.ttf"
  QString binSubFolder = QStringLiteral("Tavrina\\Bin\\");
  // Runs the general settings dialog and returns setting Font1 afterwards; empty: no dialog.
  std::function<QString()> runSettingsDialog;
  std::function<void()> minimizeProgram;
  std::function<void(const QString&)> showInfo;  // Tarsel's information box by default
  std::function<void(const QString&)> showText;  // a plain message box by default
  // Pause between two looks at AutoCAD while the user places the table.
  std::chrono::milliseconds placementPoll{20};
  // Asked on every look while waiting for AutoCAD: true ends the wait (the user cancelled).
  // Without one, a window with a cancel button appears when the wait lasts.
  std::function<bool()> waitCancelled;
};

// Frame top and right of the sheet for a layout's canonical media name.
struct SheetFrame {
  int top = 300;
  int right = 600;
};
SheetFrame sheetFrameOfMedia(const QString& mediaName);

// The text style name for a font file: "VOREKTS_" + the file name with "." replaced by "_".
QString textStyleNameOfFont(const QString& fontFile);

class MyAcadDraw {
 public:
  static constexpr int kMaxColumns = 30;

  explicit MyAcadDraw(DrawEnvironment environment = {});
  // A table that was started but neither finished nor closed (an error or abort left the
  // report) is erased, and the group, the temporary selection set, the user's layer and text
  // style are put back. Never throws.
  ~MyAcadDraw();
  MyAcadDraw(const MyAcadDraw&) = delete;
  MyAcadDraw& operator=(const MyAcadDraw&) = delete;

  // Binding and start.
  void AttachDocument(const AcadApplication& application, const QString& drawingName);
  // 0 ready, 1 no usable font (the report must stop; nothing in the drawing was touched).
  // Started again (a paged table's first page), the layer is emptied once more and the
  // user's layer and style remembered by the first start are kept.
  int Start(const QString& documentCode, const std::vector<double>& widths, int lastColumn, Tspecparams& params);

  // Geometry.
  int SetColumns(const std::vector<int>& widths, int lastColumn, double top, double right);
  int SetColumnsReal(const std::vector<double>& widths, int lastColumn, double top, double right);
  double GoColumn(int column);
  // 0..30: column x + dx; -1: current x := dx; -2: current x; -3: frame right; -4: table left.
  double ColumnX(int columnOrCode, double dx);
  double MoveX(double dx);
  // -4: frame top; -2: current y; any other code: current y := y.
  double RowY(int code, double y);
  // flag non-zero: one row step down; 0: current y + dy.
  double NextRow(int flag, double dy);
  double SetLineWidth(double width);
  // Moves the frame (a table placed by the user): its top and right edge.
  void SetFrame(double top, double right);
  // 0: the given height; 1: header height; 2: content height.
  void SelectTextHeight(int mode, double height = 0);

  // Texts; widths are the x extent of the text's box.
  double TextAt(const QString& text, double dy);
  double RotatedTextAt(const QString& text, double dy, double angleDegrees);
  void TextInColumn(int column, const QString& text, double dx, double dy);
  void TextInCell(const QString& text, double left, double top, double right, double bottom);
  void RotatedTextInCell(const QString& text, double x1, double y1, double x2, double y2, double angleDegrees);

  // Table items: "pline" [from] / [from, to], "line" likewise, "txt2" [column, dx, dy].
  void DrawCellItem(const QString& kind, const std::vector<int>& item, const QString& text = {});
  void DrawTextColumn(const QStringList& texts);
  void DrawRowTexts(int count, const QStringList& texts, const std::vector<int>& columns,
                    const std::vector<double>& dx, double dy);

  // Lines; in the "FromCurrent" forms a negative coordinate means the current position.
  void Line(double x1, double y1, double x2, double y2);
  void LineFromCurrent(double x1, double y1, double x2, double y2);
  void PolylineFromCurrent(double x1, double y1, double x2, double y2, double width);
  // A negative width means the thick-line width.
  void WidePolyline(double x1, double y1, double x2, double y2, double width);
  void InsertBlockFile(const QString& blockName, double x, double y);

  // Coded texts and record rows.
  void DrawCodedText(const QString& text, double dy);
  double DrawSymbol(const QString& code, double dy);
  void DrawRecordRow(const QString& row, int mode, double dy, double dx);
  void DrawRowFields(const QString& text, int firstColumn, int mode, double dy, double dx, int lastField,
                     int firstField);
  void DrawMultiLineCell(const QString& row, double dy, double dx);
  void DrawRowCodedTexts(int count, const QStringList& texts, const std::vector<int>& columns,
                         const std::vector<double>& dx, double dy);
  // The Excel twin of a record row: fields first..last of a "=="-separated text into the cells
  // of one row, from column "A" + columnOffset on. Cells Excel refuses are skipped.
  static void PutRecordRowToExcel(platform::excel::Worksheet& worksheet, const QString& text, int firstField,
                                  int lastField, int row, int columnOffset);

  // Ending. Finish: the user drags the table by a corner (1 top left, 2 top right, 3 bottom
  // right, 4 bottom left); returns when AutoCAD is idle again. Close: ends without moving.
  void Finish(int corner);
  void Close();
  // Mode 1: an outline of the table's size at its top-left corner, then the add-on's
  // "_SpecPlace" lets the user place it (the point goes to table rect); the move group goes.
  // False when the user cancelled the wait.
  bool PlaceWithSpecPlace(int mode, int width, int height);
  void UpdateActiveViewport();

  // State, for reports and tests.
  int tableLeft() const { return tableLeft_; }
  int frameTop() const { return frameTop_; }
  int frameRight() const { return frameRight_; }
  int tableBottom() const { return tableBottom_; }
  double currentX() const { return x_; }
  double currentY() const { return y_; }
  double currentHeight() const { return height_; }
  int rowStep() const { return rowStep_; }
  double columnLeft(int column) const;
  const QString& documentCode() const { return code_; }
  const QString& fontFile() const { return styleFont_; }
  const QString& textStyleName() const { return styleName_; }
  const QString& blocksFolder() const { return blocksFolder_; }
  int entityCount() const { return int(drawn_.size()); }

 private:
  enum class Phase { Idle, Attached, Started, Placing, Ended };

  void requireStarted() const;
  int buildColumns(const std::vector<double>& widths, int lastColumn, double top, double right);
  std::optional<QString> findFont(Tspecparams& params);
  void prepareTextStyle();
  void prepareLayer(const QString& name);
  cadapi::Entity keep(const cadapi::Entity& entity);
  cadapi::Entity addText(const QString& text, double x, double y);
  cadapi::Entity addPolyline(const std::vector<platform::cad::Point>& points, double width);
  double plainRunAt(const QString& text, double dy);
  void lastRunAt(const QString& text, double dy);
  void flushGroup();
  void restoreDocument() noexcept;
  void eraseDrawn() noexcept;
  bool waitUntilQuiescent() const;

  DrawEnvironment env_;
  Phase phase_ = Phase::Idle;
  std::optional<AcadApplication> app_;
  cadapi::Document doc_;
  cadapi::Space container_;
  int lastColumn_ = 0;
  QString code_;
  cadapi::Named layer_, layerToRestore_, userLayer_;
  cadapi::TextStyle userStyle_;
  cadapi::Group moveGroup_;
  QString mediaName_, binRoot_, blocksFolder_, styleName_, styleFont_;
  double headerHeight_ = 2.8, contentHeight_ = 2.0, height_ = 2.0, thickWidth_ = 0.3;
  std::array<double, kMaxColumns + 2> widths_{};
  std::array<double, kMaxColumns + 2> columnX_{};
  int tableLeft_ = 0, frameTop_ = 300, frameRight_ = 600, tableBottom_ = 0;
  double x_ = 0, y_ = 0;
  int rowStep_ = 8;
  bool greekFailureShown_ = false;
  std::vector<cadapi::Entity> drawn_;
  std::vector<cadapi::Entity> ungrouped_;  // drawn, not yet appended to the move group
};

}  // namespace tarsel::reports

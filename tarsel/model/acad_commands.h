// The main window's AutoCAD commands: attaching and the drawing choosers ("..." and the two
// combo boxes), the model read (TBreadmdb/MIreadm), Model->List (TBpart2rec/C1) and the
// write-back of grid edits.
#pragma once

#include <QObject>
#include <QString>

#include <utility>

#include "tarsel/link/autocad_link.h"

namespace tarsel {

class GridModel;
class GridView;
class TFall;
struct PostedEdit;

class AcadCommands : public QObject {
  Q_OBJECT
 public:
  // Installs the handlers and connects the drawing choosers; owned by the window.
  explicit AcadCommands(TFall& window);

  // ConnectAutoCad of the window: both lists refilled, the active drawing as the model, the
  // first drawing as the working drawing; what went wrong is shown.
  void ConnectAutoCad();
  void Button2Click();
  void CBmodelsChange();
  void CBwdrawChange();
  // The read command; true when allm holds a complete read.
  bool TBreadmdbClick();
  void TBpart2recClick();
  // Writes every row the grid posts back into the model with "setprop" (the window's own grid
  // is connected when it is a GridView).
  void connectWriteBack(GridModel& model, GridView& view);

  const QString& modelDrawingName() const { return lists_.modelDrawingName; }
  const QString& workDrawingName() const { return lists_.workDrawingName; }
  qint64 workDrawingHandle() const { return lists_.workHandle; }
  // The working drawing open under a new name (AutoCAD's Save As) or window handle: both lists
  // and the chosen names follow.
  void followWorkDrawing(const QString& from, const QString& to, qint64 handle);
  // Every listed drawing AutoCAD renamed since (as Save As does): both lists and the chosen
  // names follow. Runs when a list opens and when Tarsel's window comes to the front.
  void followRenamedDrawings();
  const QString& loadedModelName() const { return loadedModelName_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A listed drawing open under a new name: lists and chosen names follow.
  void renameDrawing(const QString& from, const QString& to);
  GridView* gridView() const;
  GridModel* gridModel() const;
  void setReadEnabled(bool on);
  // Opens allm in the grid (when there is one) and enables the model commands.
  void showModel();
  void closeModel();
  // The edit guard: the model property of an edit, empty (after saying why, when AutoCAD is
  // busy) when it is refused.
  QString TmdbBeforeEdit(GridModel& model, int row, const QString& field);
  // Writes a posted row into the model; a failed write is told and undone in the grid, or,
  // when part of it reached the model, the model commands wait for the next read.
  void TmdbAfterPost(GridModel& model, int row, const PostedEdit& edit);
  // Waits up to 10 s for AutoCAD to be idle: empty when it is, else why not (autoCadIdleRefusal).
  QString waitUntilIdle() const;

  TFall& window_;
  DrawingLists lists_;
  QString loadedModelName_;
  std::pair<int, int> loadedCounts_;  // mark types and marks of the loaded model
};

// The window's AutoCAD commands, nullptr before installAcadCommands.
AcadCommands* acadCommandsOf(TFall& window);
// Installs the commands on the window (once) and attaches to the running AutoCAD.
void installAcadCommands(TFall& window);
// Registers installAcadCommands as a main-window extension; call once before the window exists.
void registerAcadCommands();

}  // namespace tarsel

// What a command of the main window may reach: the program's state, the grid's rows and cursor,
// the drawing choosers' names and the other commands' toggles. Report libraries work through
// it and never see the window's widgets.
#pragma once

#include <QObject>
#include <QString>

#include <vector>

class QWidget;

namespace tarsel {

class GridModel;
class ProgramState;

class CommandContext : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // The program's state: the services object (Zs56), settings, the open databases.
  virtual ProgramState& state() = 0;

  // The grid: its rows (allm as shown), the current row (-1 when none) and focused field.
  virtual GridModel& grid() = 0;
  virtual int currentRow() const = 0;
  virtual QString focusedField() const = 0;
  virtual void selectRow(int row) = 0;
  virtual void finishGridEdit() = 0;
  // Repainting of the grid off while a report moves through its rows, and on again.
  virtual void setGridUpdatesEnabled(bool on) = 0;
  // The grid's columns as the user sees them: the shown ones, in display order.
  virtual std::vector<int> shownColumns() const = 0;

  // The drawings chosen in the window: the model drawing and the working drawing.
  virtual QString modelDrawingName() const = 0;
  virtual QString workDrawingName() const = 0;
  // The working drawing's window handle (0 when unknown), by which a renamed drawing is found.
  virtual qint64 workDrawingHandle() const = 0;
  // The working drawing is open under a new name (AutoCAD's Save As) or a new window handle:
  // both lists show the new name, the chosen drawings stay chosen.
  virtual void followWorkDrawing(const QString& from, const QString& to, qint64 handle) = 0;

  // Other commands by id ("TBmark", "TBconfig", ...): a toggle's state, and running them.
  virtual bool isChecked(const QString& command) const = 0;
  virtual void setChecked(const QString& command, bool on) = 0;
  virtual void setHint(const QString& command, const QString& hint) = 0;
  virtual void setEnabled(const QString& command, bool on) = 0;
  virtual void trigger(const QString& command) = 0;

  virtual void minimizeProgram() = 0;
  virtual void bringProgramToFront() = 0;
  // The window a command's own dialogs belong to.
  virtual QWidget* dialogParent() = 0;

 signals:
  // The grid's cursor moved to another row, or the focused column changed.
  void currentRowChanged();
  void focusedColumnChanged();
};

}  // namespace tarsel

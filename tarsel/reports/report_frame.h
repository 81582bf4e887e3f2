// The frame every report command runs in: refuse while AutoCAD is busy, work only on a read
// model, save the grid's pending edit, switch the highlighting off, make the working drawing
// active, hourglass and progress window; and, on every way out, the grid live again and the
// hourglass and progress window gone.
#pragma once

#include "platform/ui/vorek2_progress.h"
#include "tarsel/model/settings_file.h"
#include "tarsel/reports/acad_draw.h"

#include <QString>

#include <functional>
#include <optional>

namespace platform::db {
class Connection;
}
namespace platform::ui {
class WaitCursor;
}

namespace tarsel {
class Tzs56;
}

namespace tarsel::reports {

// What a report needs of the main window and the program state. The hooks are optional: a
// missing one is a step the caller has nothing for.
struct ReportContext {
  Tzs56* zs56 = nullptr;
  const SettingsList* settings = nullptr;
  std::optional<AcadApplication> acad;
  QString workDrawingName;
  qint64 workDrawingHandle = 0;  // its window handle: a drawing AutoCAD renamed is found by it
  QString modelDrawingName;
  // The working drawing is open under another name now (Save As in AutoCAD), or with another
  // window handle (closed and opened again): the window's drawing lists take them.
  std::function<void(const QString& from, const QString& to, qint64 handle)> workDrawingMoved;
  // The own database as it is now (a read in between may open it anew); nullptr when closed.
  std::function<platform::db::Connection*()> own;

  std::function<bool()> modelOpen;               // allm is open (a model was read)
  std::function<void()> postPendingEdit;         // the grid leaves edit mode
  std::function<bool()> highlightOn;             // TBmark is down
  std::function<void()> unhighlightAll;          // UnhighlightAll(0)
  std::function<void()> releaseGroupingAndFilter;  // raise TBmhide2 / TBmhide and run their clicks
  std::function<void(bool)> setGridControlsEnabled;
  std::function<void(int)> selectRowBySortt;     // the grid moves to the row of that sortt
  std::function<void()> moveGridToFirstRow;
  std::function<QString()> runSettingsDialog;    // TBconfigClick; returns Font1 afterwards
  std::function<void()> minimizeProgram;
  std::function<void()> bringProgramToFront;

  // The shipping documents.
  const QStringList* materialKeys = nullptr;   // MaterialKeys
  const QStringList* materialNames = nullptr;  // the names the grid's material column shows
  QStringList* specMarkList = nullptr;         // SpecMarkList: the marks last specified
  std::function<void(const QString&)> locateMark;  // the grid goes to the first row of the mark
  // The marks picker: the marks chosen, or nothing when the user cancelled. Without one the
  // command shows TDualListDlg.
  std::function<std::optional<QStringList>(const QStringList& modelMarks, std::function<QStringList()> drawingMarks)>
      pickMarks;
};

// The frame's steps a report takes.
struct FrameSteps {
  bool idleCheck = true;
  bool unhighlight = true;
  // The report draws into the working drawing (or has the add-on draw there): it stops with a
  // message when that drawing is not open, and nothing is drawn anywhere else.
  bool workDrawing = true;
  bool activateWorkDrawing = true;
  bool disableGrid = true;
  bool progressWindow = false;
};

inline constexpr const char* kAutoCadBusy = "AutoCAD занят";

// Finds the working drawing among AutoCAD's open drawings (following a rename); when it is not
// open, or cannot be made active (activate), says so and throws SilentAbort.
void requireWorkDrawing(ReportContext& context, bool activate);

class ReportFrame {
 public:
  // Runs the opening steps; a refusal shows its message (if any) and throws SilentAbort.
  ReportFrame(ReportContext& context, FrameSteps steps);
  // The way back, whatever way the report leaves: progress window closed, grid controls on,
  // hourglass off. Never throws.
  ~ReportFrame();
  ReportFrame(const ReportFrame&) = delete;
  ReportFrame& operator=(const ReportFrame&) = delete;

  // The engine's environment and start parameters from the program's settings.
  DrawEnvironment drawEnvironment() const;
  Tspecparams startParameters() const;
  // The working drawing's application; throws when none is attached.
  const AcadApplication& acad() const;
  // The own database; a silent abort when it is closed.
  platform::db::Connection& own() const;

  // Ends the hourglass early (before a message box, or before the placement).
  void endWait();

 private:
  ReportContext& context_;
  FrameSteps steps_;
  std::unique_ptr<platform::ui::WaitCursor> wait_;
  platform::ui::ProgressWindowGuard progress_;
  bool gridDisabled_ = false;
};

}  // namespace tarsel::reports

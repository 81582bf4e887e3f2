// Tarsel's link to the running AutoCAD: attaching by programmatic id, the open drawings, the
// active drawing, and the sends of command text to a drawing. Every add-on command goes through
// the sends here; callers check that AutoCAD is idle first and rely on the command having
// finished when the send returns.
#pragma once

#include "platform/cad/facades.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace tarsel {

using AcadApplication = platform::cad::api::Application;

// The command-text rule of every send: a text that begins with neither "_" nor "(" gets "_" in
// front, and every text gets a carriage return.
QString commandText(const QString& command);

// A setprop value (or any command input) in the quoting the add-on reads back as one input.
QString quotedValue(const QString& value);

// True for a drawing name AutoCAD gave a ":N" suffix (a second drawing of the same file name),
// whatever its extension: such a drawing cannot be addressed by name.
bool isDuplicateDrawingName(const QString& name);
// The name up to the ":N" suffix ("plan.dwg:2" → "plan.dwg").
QString nameBeforeSuffix(const QString& name);

struct RunningAutoCad {
  std::optional<AcadApplication> application;
  int versionCode = -1;      // 16, 161 (for .16.1 and .16.2), negative when none
  QStringList names;         // open drawings, in AutoCAD's order
  std::vector<qint64> handles;
  int modelIndex = -1;       // the active drawing
  int workIndex = -1;        // always the first drawing
  qint64 modelHandle = 0, workHandle = 0;
};

// Attaches to "AutoCAD.Application.16", else ".16.1", else ".16.2". Result: the number of open
// drawings; -1 when no AutoCAD runs (or it does not answer); 0 when the active drawing cannot be
// read (none open). Any number of drawings.
int FindRunningAutoCAD(RunningAutoCad& out);

// The outcome of connecting, as the main window shows it: the drawings for both lists, the
// chosen model and working drawing, and the information to show (empty when all is well).
struct DrawingLists {
  int versionCode = -1;
  std::optional<AcadApplication> application;
  QStringList names;
  std::vector<qint64> handles;  // the window handle of each listed drawing
  QString modelDrawingName, workDrawingName;
  qint64 modelHandle = 0, workHandle = 0;
  QString message;  // autoCadNotRunningText() / "Не открыт файл модели или AutoCAD занят"
  bool canRead() const { return !names.isEmpty(); }
};
DrawingLists ConnectAutoCad();

// Makes the named drawing active (empty name: the model drawing). 0 it was active already,
// 1 made active, 254 a ":N" name (*message set), 255 AutoCAD refused.
int ActivateDrawing(const AcadApplication& app, const QString& name, const QString& modelDrawingName, QString* message);

// The name under which a chosen drawing is open now: its own name; when no open drawing has it,
// the name of the drawing whose window handle it had (AutoCAD renamed it, as Save As does); empty
// when it is not open any more. handle becomes the handle of the drawing found (a drawing closed
// and opened again has a new one). A lost AutoCAD passes to the caller (automation::Error).
QString openDrawingName(const AcadApplication& app, const QString& name, qint64& handle);
// The listed drawings that are open under another name now (AutoCAD's Save As), found by their
// window handles: each as its listed name and its name now. A lost AutoCAD passes to the caller
// (automation::Error).
std::vector<std::pair<QString, QString>> renamedDrawings(const AcadApplication& app, const QStringList& names,
                                                         const std::vector<qint64>& handles);
// What the user reads when the working drawing is not open in AutoCAD.
QString workDrawingNotOpenText(const QString& name);

enum SendResult { kSent = 0, kBusy = 1, kNoSuchDrawing = 2, kSendFailed = 3 };
// Sends to the open drawing of that exact name, active or not.
int SendCommandToDrawing(const AcadApplication& app, const QString& command, const QString& drawingName);
// Sends to the active drawing; a failure passes to the caller (automation::Error). The command
// must not be empty.
bool SendCommandToActiveDrawing(const AcadApplication& app, const QString& command);
// The same, false when the send failed.
bool TrySendCommandToActiveDrawing(const AcadApplication& app, const QString& command);
void SendCommandTo(const AcadApplication& app, const QString& command);
// Ends the command the active drawing runs (a move waiting for its point), as the Escape key
// does: what the command did so far stays. Best effort; a failure is swallowed.
void CancelActiveCommand(const AcadApplication& app) noexcept;

// The host product's marking in the active drawing: removes every marking, consumes a pick-first
// selection, and marks the objects of the handles through the selection set "IVLK_MARK", which
// is made for the marking and deleted right after it. Unknown handles are skipped. A failing
// call passes to the caller (automation::Error).
void MarkObjects(const AcadApplication& app, const QStringList& handles);
void UnmarkObjects(const AcadApplication& app);

// What the user reads when a call to AutoCAD failed: what happened and what to do, in Russian
// (the technical text goes to the log).
QString autoCadErrorText(const platform::automation::Error& error);

// The message a failed send shows the user.
QString sendFailureMessage(int result, const QString& drawingName);

// What a command that checks whether AutoCAD is idle says when no AutoCAD runs (or the one it
// knew went away): not "AutoCAD занят", but that it is not running, and that the drawing lists
// can be refreshed once it runs.
QString autoCadNotRunningText();

// The idle check of a command: empty when AutoCAD is idle; "AutoCAD занят" while it runs a
// command; autoCadNotRunningText() when there is none or it does not answer.
QString autoCadIdleRefusal(const std::optional<AcadApplication>& app);

}  // namespace tarsel

// The report command frame. The progress window closes with the frame's ProgressWindowGuard.
#include "tarsel/reports/report_frame.h"

#include "platform/db/db.h"
#include "platform/ui/events.h"
#include "platform/ui/guarded.h"
#include "platform/ui/vorek2_progress.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/zs56.h"

#include <stdexcept>

namespace tarsel::reports {

using platform::ui::SilentAbort;

void requireWorkDrawing(ReportContext& context, bool activate) {
  const AcadApplication& acad = *context.acad;
  qint64 handle = context.workDrawingHandle;
  const QString open = openDrawingName(acad, context.workDrawingName, handle);
  if (open.isEmpty() || context.workDrawingName.isEmpty()) {
    ShowInfo(workDrawingNotOpenText(context.workDrawingName));
    throw SilentAbort();
  }
  if (open != context.workDrawingName || handle != context.workDrawingHandle) {
    if (context.workDrawingMoved) context.workDrawingMoved(context.workDrawingName, open, handle);
    context.workDrawingName = open;
    context.workDrawingHandle = handle;
  }
  if (!activate) return;
  QString message;
  switch (ActivateDrawing(acad, context.workDrawingName, context.modelDrawingName, &message)) {
    case 254:
      ShowInfo(message);
      throw SilentAbort();
    case 255:
      ShowInfo(workDrawingNotOpenText(context.workDrawingName));
      throw SilentAbort();
    default:
      break;
  }
}

ReportFrame::ReportFrame(ReportContext& context, FrameSteps steps) : context_(context), steps_(steps) {
  if (steps.idleCheck) {
    // No AutoCAD is told as such, not as a busy one: waiting would not help, starting it would.
    if (const QString refusal = autoCadIdleRefusal(context.acad); !refusal.isEmpty()) {
      ShowInfo(refusal);
      throw SilentAbort();
    }
  }
  if (context.modelOpen && !context.modelOpen()) throw SilentAbort();
  if (!context.own || !context.own()) throw SilentAbort();
  if (context.postPendingEdit) context.postPendingEdit();
  if (steps.unhighlight && context.highlightOn && context.highlightOn() && context.unhighlightAll)
    context.unhighlightAll();
  if (steps.workDrawing && context.acad) requireWorkDrawing(context, steps.activateWorkDrawing);
  // From here on everything is undone by the destructor.
  wait_ = std::make_unique<platform::ui::WaitCursor>();
  if (steps.disableGrid && context.setGridControlsEnabled) {
    context.setGridControlsEnabled(false);
    gridDisabled_ = true;
  }
  if (steps.progressWindow) platform::ui::ShowForm1(platform::ui::kProgressOpen, 100);
}

ReportFrame::~ReportFrame() {
  platform::ui::guarded([&] {
    if (gridDisabled_) {
      if (context_.moveGridToFirstRow) context_.moveGridToFirstRow();
      context_.setGridControlsEnabled(true);
    }
  });
  wait_.reset();
}

void ReportFrame::endWait() { wait_.reset(); }

DrawEnvironment ReportFrame::drawEnvironment() const {
  DrawEnvironment env;
  if (context_.zs56) {
    env.hostBinRoot = context_.zs56->hostBinRoot();
    env.windowsFolder = context_.zs56->windowsFolder();
  }
  env.runSettingsDialog = context_.runSettingsDialog;
  env.minimizeProgram = context_.minimizeProgram;
  return env;
}

Tspecparams ReportFrame::startParameters() const {
  Tspecparams p;
  p.rowStep = 8;
  if (context_.settings) p.fontFile = settingValue(*context_.settings, QStringLiteral("Font1"));
  if (context_.zs56) {
    p.headerHeight = context_.zs56->headerTextHeight;
    p.contentHeight = context_.zs56->contentTextHeight;
  }
  p.thickLineWidth = 0.3;
  return p;
}

const AcadApplication& ReportFrame::acad() const {
  if (!context_.acad) throw std::runtime_error(autoCadNotRunningText().toStdString());
  return *context_.acad;
}

platform::db::Connection& ReportFrame::own() const {
  platform::db::Connection* own = context_.own ? context_.own() : nullptr;
  if (!own) throw SilentAbort();
  return *own;
}

}  // namespace tarsel::reports

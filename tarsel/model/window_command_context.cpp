// The main window's command context over its grid view, drawing choosers and actions.
#include "tarsel/model/window_command_context.h"

#include "tarsel/model/acad_commands.h"
#include "tarsel/model/grid_view.h"
#include "tarsel/model/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>

namespace tarsel {
namespace {

class WindowCommandContext final : public CommandContext {
 public:
  explicit WindowCommandContext(TFall& window) : CommandContext(&window), window_(window) {
    if (GridView* view = this->view()) {
      connect(view, &GridView::currentHandleChanged, this, &CommandContext::currentRowChanged);
      connect(view, &GridView::focusedColumnChanged, this, &CommandContext::focusedColumnChanged);
    }
  }

  ProgramState& state() override { return window_.state(); }
  GridModel& grid() override { return *window_.gridModel(); }
  int currentRow() const override { return view() ? view()->currentRow() : -1; }
  QString focusedField() const override { return view() ? view()->focusedField() : QString(); }
  void selectRow(int row) override {
    if (GridView* v = view()) v->selectRow(row);
  }
  void finishGridEdit() override {
    if (GridView* v = view()) v->finishEdit();
  }
  void setGridUpdatesEnabled(bool on) override {
    if (GridView* v = view()) v->setUpdatesEnabled(on);
  }

  std::vector<int> shownColumns() const override {
    std::vector<int> columns;
    const GridView* v = view();
    if (!v) return columns;
    const QHeaderView* header = v->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
      const int logical = header->logicalIndex(visual);
      if (logical >= 0 && !header->isSectionHidden(logical)) columns.push_back(logical);
    }
    return columns;
  }

  QString modelDrawingName() const override { return window_.CBmodels ? window_.CBmodels->currentText() : QString(); }
  QString workDrawingName() const override { return window_.CBwdraw ? window_.CBwdraw->currentText() : QString(); }
  qint64 workDrawingHandle() const override {
    const AcadCommands* acad = acadCommandsOf(window_);
    return acad ? acad->workDrawingHandle() : 0;
  }
  void followWorkDrawing(const QString& from, const QString& to, qint64 handle) override {
    if (AcadCommands* acad = acadCommandsOf(window_)) acad->followWorkDrawing(from, to, handle);
  }

  bool isChecked(const QString& command) const override {
    QAction* a = window_.command(command);
    return a && a->isChecked();
  }
  void setChecked(const QString& command, bool on) override {
    if (QAction* a = window_.command(command)) a->setChecked(on);
  }
  void setHint(const QString& command, const QString& hint) override {
    if (QAction* a = window_.command(command)) a->setToolTip(hint);
  }
  void setEnabled(const QString& command, bool on) override {
    if (QAction* a = window_.command(command)) a->setEnabled(on);
  }
  void trigger(const QString& command) override {
    if (QAction* a = window_.command(command)) a->trigger();
  }

  void minimizeProgram() override { window_.showMinimized(); }
  void bringProgramToFront() override {
    if (window_.isMinimized() || !window_.isVisible()) window_.showNormal();
    window_.raise();
    window_.activateWindow();
  }
  QWidget* dialogParent() override { return &window_; }

 private:
  GridView* view() const { return qobject_cast<GridView*>(window_.dxDBGrid1); }

  TFall& window_;
};

}  // namespace

CommandContext* makeWindowCommandContext(TFall& window) { return new WindowCommandContext(window); }

}  // namespace tarsel

// Installing the report and highlighting commands on the main window.
#include "tarsel/reports/main_window_commands.h"

#include "platform/ui/guarded.h"
#include "tarsel/model/grid_commands.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/grid_view.h"
#include "tarsel/model/main_window.h"
#include "tarsel/model/main_window_extensions.h"
#include "tarsel/reports/assembly_highlight.h"
#include "tarsel/reports/elements_list.h"
#include "tarsel/reports/shipping_spec.h"
#include "tarsel/reports/shipping_statement.h"
#include "tarsel/reports/tsm_report.h"

#include <QAction>
#include <QComboBox>

namespace tarsel::reports {
namespace {

// The commands' state, owned by the window.
class ReportCommands : public QObject {
 public:
  ReportCommands(TFall& window, GridModel& model, GridView& view)
      : QObject(&window),
        window_(window),
        model_(model),
        view_(view),
        highlighter_([] { return runningAutoCad(); }, [this] { return window_.state().assemblies(); }) {
    highlighter_.groupingOn = [this] { return checked("TBmhide2"); };
    highlighter_.modelReady = [this] { return model_.ModelReady; };
    highlighter_.toggleChanged = [this](bool on) {
      if (QAction* mark = window_.command(QStringLiteral("TBmark"))) mark->setChecked(on);
    };
    window.setCommandHandler(QStringLiteral("TBmake_tsm"), [this] {
      ReportContext c = context();
      runTechnicalSpecification(c);
    });
    report("TBspecLast", runShippingSpecDrawing);
    report("MIspoeexcel", runShippingSpecExcel);
    report("TBvedotprel", runShippingStatementOfModel);
    report("TBvedotpreldwg", runShippingStatementOfDrawing);
    report("MIvemodexcel", runShippingStatementExcel);
    report("TBvedel_new", runElementsListPaged);
    report("TBvedeldwg", runElementsListOfDrawing);
    report("MIvemod", runElementsListTable);
    window.setCommandHandler(QStringLiteral("TBmark"), [this] {
      if (!model_.isOpen()) return;
      view_.finishEdit();
      highlighter_.TBmarkClick(checked("TBmark"), currentRow(), modelDrawingName());
    });
    setUnhighlightAllHandler([this](int keep) { highlighter_.UnhighlightAll(keep); });
    connect(&view, &GridView::currentHandleChanged, this, [this] { follow([&] { highlighter_.DataSourceDataChange(currentRow()); }); });
    connect(&view, &GridView::focusedColumnChanged, this, [this] { follow([&] { highlighter_.ChangeColumn(currentRow()); }); });
  }

  ~ReportCommands() override { setUnhighlightAllHandler({}); }

 private:
  void report(const char* command, void (*run)(ReportContext&)) {
    window_.setCommandHandler(QString::fromLatin1(command), [this, run] {
      ReportContext c = context();
      run(c);
    });
  }

  bool checked(const char* name) const {
    QAction* a = window_.command(QString::fromLatin1(name));
    return a && a->isChecked();
  }
  QString modelDrawingName() const { return window_.CBmodels ? window_.CBmodels->currentText() : QString(); }
  QString workDrawingName() const { return window_.CBwdraw ? window_.CBwdraw->currentText() : QString(); }

  HighlightRow currentRow() const {
    const int row = view_.currentRow();
    if (row < 0) return {};
    return {model_.text(row, QStringLiteral("HANDLER")), model_.text(row, QStringLiteral("ismp")).trimmed() == QLatin1String("1"),
            model_.text(row, QStringLiteral("mprefix_mpn")), view_.focusedField()};
  }

  // The marking follows the grid; its errors are shown, the toggle stays as it is.
  template <class F>
  void follow(F&& step) {
    platform::ui::guarded(std::forward<F>(step));
  }

  ReportContext context() {
    ProgramState& state = window_.state();
    ReportContext c;
    c.zs56 = state.Zs56.get();
    c.settings = &state.settingsList;
    c.acad = runningAutoCad();
    c.workDrawingName = workDrawingName();
    c.modelDrawingName = modelDrawingName();
    c.own = [this] { return model_.isOpen() ? window_.state().ADOCmdb.get() : nullptr; };
    c.modelOpen = [this] { return model_.isOpen(); };
    c.postPendingEdit = [this] { view_.finishEdit(); };
    c.highlightOn = [this] { return highlighter_.HighlightOn; };
    c.unhighlightAll = [this] { highlighter_.UnhighlightAll(0); };
    c.releaseGroupingAndFilter = [this] { releaseStructureAndGrouping(window_); };
    c.setGridControlsEnabled = [this](bool on) { view_.setUpdatesEnabled(on); };
    c.selectRowBySortt = [this](int sortt) { view_.selectRow(model_.rowOfSortt(sortt)); };
    c.runSettingsDialog = [this] {
      if (QAction* settings = window_.command(QStringLiteral("TBconfig"))) settings->trigger();
      return settingValue(window_.state().settingsList, QStringLiteral("Font1"));
    };
    c.minimizeProgram = [this] { window_.showMinimized(); };
    c.materialKeys = &state.MaterialKeys;
    c.materialNames = &state.MaterialRunNames;
    c.specMarkList = &state.SpecMarkList;
    c.locateMark = [this](const QString& mark) {
      for (int row = 0; row < model_.rowCount(); ++row)
        if (model_.text(row, QStringLiteral("mname")).trimmed().compare(mark, Qt::CaseInsensitive) == 0) {
          view_.selectRow(row);
          return;
        }
    };
    return c;
  }

  TFall& window_;
  GridModel& model_;
  GridView& view_;
  AssemblyHighlighter highlighter_;
};

}  // namespace

std::optional<AcadApplication> runningAutoCad() {
  RunningAutoCad running;
  if (FindRunningAutoCAD(running) < 0 || !running.application) return std::nullopt;
  return running.application;
}

void installReportCommands(TFall& window) {
  auto* view = qobject_cast<GridView*>(window.dxDBGrid1);
  if (!view || !view->gridModel()) return;
  new ReportCommands(window, *view->gridModel(), *view);
}

void registerReportCommands() { addMainWindowExtension(installReportCommands); }

}  // namespace tarsel::reports

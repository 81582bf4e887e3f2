// The report and highlighting commands as rows of the main window's command table.
#include "tarsel/reports/main_window_commands.h"

#include "platform/ui/guarded.h"
#include "tarsel/model/command_context.h"
#include "tarsel/model/grid_commands.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/main_window_extensions.h"  // UnhighlightAll
#include "tarsel/model/program_state.h"
#include "tarsel/reports/assembly_highlight.h"
#include "tarsel/reports/elements_list.h"
#include "tarsel/reports/shipping_spec.h"
#include "tarsel/reports/shipping_statement.h"
#include "tarsel/reports/tsm_report.h"

namespace tarsel::reports {
namespace {

constexpr const char* kHighlightingName = "ReportHighlighting";

// The marking in AutoCAD, one per window: made when the window is built, it follows the grid.
class Highlighting : public QObject {
 public:
  explicit Highlighting(CommandContext& context)
      : QObject(&context),
        context_(context),
        highlighter_([] { return runningAutoCad(); }, [&context] { return context.state().assemblies(); }) {
    setObjectName(QString::fromLatin1(kHighlightingName));
    highlighter_.groupingOn = [&context] { return context.isChecked(QStringLiteral("TBmhide2")); };
    highlighter_.modelReady = [&context] { return context.grid().ModelReady; };
    highlighter_.toggleChanged = [&context](bool on) { context.setChecked(QStringLiteral("TBmark"), on); };
    setUnhighlightAllHandler([this](int keep) { highlighter_.UnhighlightAll(keep); });
    // The marking follows the grid; its errors are shown, the toggle stays as it is.
    connect(&context, &CommandContext::currentRowChanged, this,
            [this] { platform::ui::guarded([&] { highlighter_.DataSourceDataChange(currentRow()); }); });
    connect(&context, &CommandContext::focusedColumnChanged, this,
            [this] { platform::ui::guarded([&] { highlighter_.ChangeColumn(currentRow()); }); });
  }
  ~Highlighting() override { setUnhighlightAllHandler({}); }

  static Highlighting& of(CommandContext& context) {
    return *static_cast<Highlighting*>(context.findChild<QObject*>(QString::fromLatin1(kHighlightingName)));
  }

  void TBmarkClick() {
    if (!context_.grid().isOpen()) return;
    context_.finishGridEdit();
    highlighter_.TBmarkClick(context_.isChecked(QStringLiteral("TBmark")), currentRow(), context_.modelDrawingName());
  }

  bool on() const { return highlighter_.HighlightOn; }
  void unhighlightAll() { highlighter_.UnhighlightAll(0); }

 private:
  HighlightRow currentRow() const {
    const int row = context_.currentRow();
    if (row < 0) return {};
    const GridModel& grid = context_.grid();
    return {grid.text(row, QStringLiteral("HANDLER")), grid.text(row, QStringLiteral("ismp")).trimmed() == QLatin1String("1"),
            grid.text(row, QStringLiteral("mprefix_mpn")), context_.focusedField()};
  }

  CommandContext& context_;
  AssemblyHighlighter highlighter_;
};

// What the report frame needs, from the command context.
ReportContext reportContext(CommandContext& context) {
  ProgramState& state = context.state();
  Highlighting& highlighting = Highlighting::of(context);
  ReportContext c;
  c.zs56 = state.Zs56.get();
  c.settings = &state.settingsList;
  c.acad = runningAutoCad();
  c.workDrawingName = context.workDrawingName();
  c.modelDrawingName = context.modelDrawingName();
  c.own = [&context] { return context.grid().isOpen() ? context.state().ADOCmdb.get() : nullptr; };
  c.modelOpen = [&context] { return context.grid().isOpen(); };
  c.postPendingEdit = [&context] { context.finishGridEdit(); };
  c.highlightOn = [&highlighting] { return highlighting.on(); };
  c.unhighlightAll = [&highlighting] { highlighting.unhighlightAll(); };
  c.releaseGroupingAndFilter = [&context] { releaseStructureAndGrouping(context); };
  c.setGridControlsEnabled = [&context](bool on) { context.setGridUpdatesEnabled(on); };
  c.selectRowBySortt = [&context](int sortt) { context.selectRow(context.grid().rowOfSortt(sortt)); };
  c.runSettingsDialog = [&context] {
    context.trigger(QStringLiteral("TBconfig"));
    return settingValue(context.state().settingsList, QStringLiteral("Font1"));
  };
  c.minimizeProgram = [&context] { context.minimizeProgram(); };
  c.materialKeys = &state.MaterialKeys;
  c.materialNames = &state.MaterialRunNames;
  c.specMarkList = &state.SpecMarkList;
  c.locateMark = [&context](const QString& mark) {
    const GridModel& grid = context.grid();
    for (int row = 0; row < grid.rowCount(); ++row)
      if (grid.text(row, QStringLiteral("mname")).trimmed().compare(mark, Qt::CaseInsensitive) == 0) {
        context.selectRow(row);
        return;
      }
  };
  return c;
}

// The table's own row of a report command, with its handler.
CommandSpec reportRow(const char* id, void (*run)(ReportContext&)) {
  CommandSpec row = *findCommand(QString::fromLatin1(id));
  row.handler = [run](CommandContext& context) {
    ReportContext c = reportContext(context);
    run(c);
  };
  return row;
}

}  // namespace

std::optional<AcadApplication> runningAutoCad() {
  RunningAutoCad running;
  if (FindRunningAutoCAD(running) < 0 || !running.application) return std::nullopt;
  return running.application;
}

std::vector<CommandSpec> reportCommandRows() {
  using M = CommandMenu;
  CommandSpec mark = commandRow("TBmark", "MImark", QStringLiteral("Подсветка в AutoCAD"),
                                QStringLiteral("Подсветить сборку в AutoCAD"), M::Model, true, true);
  mark.handler = [](CommandContext& context) { Highlighting::of(context).TBmarkClick(); };
  CommandSpec tsm = commandRow("TBmake_tsm", "MItsm", QStringLiteral("Техническая спецификация металла"),
                               QStringLiteral("Техническая спецификация металла на объект"), M::Table, true);
  tsm.handler = [](CommandContext& context) {
    ReportContext c = reportContext(context);
    runTechnicalSpecification(c);
  };
  return {mark,
          tsm,
          reportRow("TBspecLast", runShippingSpecDrawing),
          reportRow("MIspoeexcel", runShippingSpecExcel),
          reportRow("TBvedotprel", runShippingStatementOfModel),
          reportRow("TBvedotpreldwg", runShippingStatementOfDrawing),
          reportRow("MIvemodexcel", runShippingStatementExcel),
          reportRow("TBvedel_new", runElementsListPaged),
          reportRow("TBvedeldwg", runElementsListOfDrawing),
          reportRow("MIvemod", runElementsListTable)};
}

void registerReportCommands() {
  static const bool registered = [] {
    addCommandRows(reportCommandRows());
    addCommandSetup([](CommandContext& context) { new Highlighting(context); });
    return true;
  }();
  (void)registered;
}

}  // namespace tarsel::reports

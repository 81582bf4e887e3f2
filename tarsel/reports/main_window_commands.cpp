// The report and highlighting commands as rows of the main window's command table: every
// statement, specification and export of the table menu, and the highlighting.
#include "tarsel/reports/main_window_commands.h"

#include "platform/ui/guarded.h"
#include "tarsel/model/command_context.h"
#include "tarsel/model/grid_commands.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/main_window_extensions.h"  // UnhighlightAll
#include "tarsel/model/program_state.h"
#include "platform/folders/folders.h"
#include "platform/ui/events.h"
#include "tarsel/reports/assembly_highlight.h"
#include "tarsel/reports/coating_dialogs.h"
#include "tarsel/reports/elements_list.h"
#include "tarsel/reports/fasteners.h"
#include "tarsel/reports/form7.h"
#include "tarsel/reports/metal_sample.h"
#include "tarsel/reports/model_to_excel.h"
#include "tarsel/reports/shipping_spec.h"
#include "tarsel/reports/shipping_statement.h"
#include "tarsel/reports/tsm_report.h"
#include "tarsel/reports/weld_statement.h"

namespace tarsel::reports {
namespace {

// Object names under which the per-window setup hangs its two helpers on the command context. The
// lookups cast whatever they find by name, so no other child of the context may carry either name.
constexpr const char* kHighlightingName = "ReportHighlighting";
constexpr const char* kFileRoadName = "FastenersFileRoad";

// The marking in AutoCAD, one per window: made when the window is built, it follows the grid.
class Highlighting : public QObject {
 public:
  // Being a child of the context, the object lives as long as its window. The highlighter receives
  // functions instead of values, so each use asks for the AutoCAD running at that moment and for
  // the current assemblies.
  explicit Highlighting(CommandContext& context)
      : QObject(&context),
        context_(context),
        highlighter_([] { return runningAutoCad(); }, [&context] { return context.state().assemblies(); }) {
    setObjectName(QString::fromLatin1(kHighlightingName));
    highlighter_.groupingOn = [&context] { return context.isChecked(QStringLiteral("TBmhide2")); };
    highlighter_.modelReady = [&context] { return context.grid().ModelReady; };
    // The way back from the highlighter to the button: it can change the TBmark toggle itself when
    // the marking goes on or off.
    highlighter_.toggleChanged = [&context](bool on) { context.setChecked(QStringLiteral("TBmark"), on); };
    // The handler captures this object, so the destructor has to take it out again.
    setUnhighlightAllHandler([this](int keep) { highlighter_.UnhighlightAll(keep); });
    // The marking follows the grid; its errors are shown, the toggle stays as it is.
    connect(&context, &CommandContext::currentRowChanged, this,
            [this] { platform::ui::guarded([&] { highlighter_.DataSourceDataChange(currentRow()); }); });
    // A change of column matters as well as a change of row, since currentRow() also passes on the
    // focused field.
    connect(&context, &CommandContext::focusedColumnChanged, this,
            [this] { platform::ui::guarded([&] { highlighter_.ChangeColumn(currentRow()); }); });
  }
  // Clears the handler set in the constructor. Otherwise a later call would run a lambda holding a
  // dead object.
  ~Highlighting() override { setUnhighlightAllHandler({}); }

  // Works only after the setup added by registerReportCommands has run for this window, because
  // the result of the lookup is dereferenced at once.
  static Highlighting& of(CommandContext& context) {
    return *static_cast<Highlighting*>(context.findChild<QObject*>(QString::fromLatin1(kHighlightingName)));
  }

  void TBmarkClick() {
    if (!context_.grid().isOpen()) return;
    // The pending grid edit is finished first, so that the row read below already contains it.
    context_.finishGridEdit();
    highlighter_.TBmarkClick(context_.isChecked(QStringLiteral("TBmark")), currentRow(), context_.modelDrawingName());
  }

  bool on() const { return highlighter_.HighlightOn; }
  void unhighlightAll() { highlighter_.UnhighlightAll(0); }

 private:
  HighlightRow currentRow() const {
    const int row = context_.currentRow();
    // No current row gives a default HighlightRow, which keeps a negative index away from the
    // grid.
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
  // Builds a new context for each call. AutoCAD and the drawing names are taken as they are now,
  // while the callbacks ask the window each time they run. They hold the command context by
  // reference, so the result must not outlive the window.
  ProgramState& state = context.state();
  Highlighting& highlighting = Highlighting::of(context);
  ReportContext c;
  c.zs56 = state.Zs56.get();
  c.settings = &state.settingsList;
  c.acad = runningAutoCad();
  c.workDrawingName = context.workDrawingName();
  c.workDrawingHandle = context.workDrawingHandle();
  // The drawing name above is a copy, so a report that moves the work drawing has to tell the
  // window through this callback.
  c.workDrawingMoved = [&context](const QString& from, const QString& to, qint64 handle) {
    context.followWorkDrawing(from, to, handle);
  };
  c.modelDrawingName = context.modelDrawingName();
  // Gives null while no model is open, even if the connection object exists. Commands such as
  // DrawMarkSpecification test this before they start.
  c.own = [&context] { return context.grid().isOpen() ? context.state().ADOCmdb.get() : nullptr; };
  c.modelOpen = [&context] { return context.grid().isOpen(); };
  c.postPendingEdit = [&context] { context.finishGridEdit(); };
  c.highlightOn = [&highlighting] { return highlighting.on(); };
  c.unhighlightAll = [&highlighting] { highlighting.unhighlightAll(); };
  c.releaseGroupingAndFilter = [&context] { releaseStructureAndGrouping(context); };
  c.setGridControlsEnabled = [&context](bool on) { context.setGridUpdatesEnabled(on); };
  c.selectRowBySortt = [&context](int sortt) { context.selectRow(context.grid().rowOfSortt(sortt)); };
  c.runSettingsDialog = [&context] {
    // The settings command is triggered first and the font read after it, so the caller gets the
    // value held once trigger returns.
    context.trigger(QStringLiteral("TBconfig"));
    return settingValue(context.state().settingsList, QStringLiteral("Font1"));
  };
  c.minimizeProgram = [&context] { context.minimizeProgram(); };
  c.bringProgramToFront = [&context] { context.bringProgramToFront(); };
  c.materialKeys = &state.MaterialKeys;
  c.materialNames = &state.MaterialRunNames;
  c.specMarkList = &state.SpecMarkList;
  // Selects the first row whose mname equals the mark, ignoring case and the blanks around the
  // cell text. Without a match the selection stays where it was.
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

// A report command: its handler gets the report context.
CommandSpec reportRow(CommandSpec row, std::function<void(ReportContext&)> run) {
  // The context is a local of the handler and is gone when run returns. A report that goes on
  // working after the click cannot use this wrapper, which is why the file road builds its
  // contexts through a function of its own.
  row.handler = [run = std::move(run)](CommandContext& context) {
    ReportContext c = reportContext(context);
    run(c);
  };
  return row;
}

// The file road of the fasteners statement, one per window: its timer steps outlive the click.
FastenersFileRoad& fileRoadOf(CommandContext& context) {
  return *static_cast<FastenersFileRoad*>(context.findChild<QObject*>(QString::fromLatin1(kFileRoadName)));
}

void coatingAreas(CommandContext& context) {
  platform::db::Connection* own = context.state().ADOCmdb.get();
  if (!context.grid().isOpen() || !own) return;
  context.finishGridEdit();
  // Held in an optional so that either callback can end the wait cursor before its dialog opens.
  // Resetting it a second time does nothing, so the error question may be followed by the result
  // form.
  std::optional<platform::ui::WaitCursor> wait(std::in_place);
  ProgramState& state = context.state();
  const QString work = coatingSaveFolder(
      state.Zs56 ? state.Zs56->hostSteelFolder() : QString(),
      platform::folders::specialFolder(platform::folders::SpecialFolder::Documents, platform::registry::Registry::fromEnvironment()));
  // The first callback shows the errors and returns the user's answer on whether to go on. The
  // second shows the finished areas and blocks until the form is closed.
  runCoatingAreas(
      *own, state.Zs56.get(),
      [&](const QStringList& errors) {
        wait.reset();
        return TFmes::askToContinue(context.dialogParent(), QString::fromUtf8(kCoatingErrorsCaption), errors);
      },
      [&](const CoatingGrid& grid) {
        wait.reset();
        TFcovres form(context.dialogParent(), work);
        form.ShowAreas(grid);
        form.exec();
      });
}

void modelTableToExcel(CommandContext& context) {
  if (!context.grid().isOpen()) return;
  context.finishGridEdit();
  context.setGridUpdatesEnabled(false);
  // Switches grid updates back on when the function is left, also when the export throws. Without
  // it a failed export would leave the grid frozen.
  const struct Resume {
    CommandContext& context;
    ~Resume() { context.setGridUpdatesEnabled(true); }
  } resume{context};
  exportModelTableToExcel(context.grid(), context.shownColumns());
}

}  // namespace

std::optional<AcadApplication> runningAutoCad() {
  RunningAutoCad running;
  // Both a negative result and an empty application object count as AutoCAD not running, so
  // callers have a single case to test.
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
  // Shortens the rows of the table menu, converting the UTF-8 literals to QString. Only the hidden
  // flag varies beyond the names and texts.
  const auto row = [&](const char* tb, const char* mi, const char* caption, const char* hint, bool hidden = false) {
    return commandRow(tb, mi, QString::fromUtf8(caption), QString::fromUtf8(hint), M::Table, true, false, hidden);
  };
  std::vector<CommandSpec> rows{mark, tsm};
  // Yields three rows that differ only in the digit: type 2 becomes TBac72 and MIac72. The "&"
  // before the digit makes it the menu's access key. The lambda copies type, because the loop
  // variable is gone by the time the command runs.
  for (int type = 1; type <= 3; ++type) {
    const QByteArray tb = "TBac7" + QByteArray::number(type), mi = "MIac7" + QByteArray::number(type);
    const QByteArray caption = "АС7 &" + QByteArray::number(type), hint = "Спецификация марки АС, тип " + QByteArray::number(type);
    rows.push_back(reportRow(row(tb.constData(), mi.constData(), caption.constData(), hint.constData()),
                             [type](ReportContext& c) { DrawMarkSpecification(c, type); }));
  }
  rows.push_back(reportRow(row("TBvmm_new", "MIvmm", "Ведомость монтажных метизов", ""), runFastenersStatement));
  CommandSpec fileRoad = row("TBvmm", "", "Ведомость монтажных метизов (AutoCAD)", "", true);
  // Only starts the road and returns; the remaining steps are run by its timer.
  fileRoad.handler = [](CommandContext& context) { fileRoadOf(context).start(); };
  rows.push_back(fileRoad);
  CommandSpec welds = row("TBvms", "MIvmsh", "Ведомость сварных швов", "");
  // Has a handler of its own because the returned font is needed after the run, and reportRow
  // would drop a result.
  welds.handler = [](CommandContext& context) {
    ReportContext c = reportContext(context);
    // A font AutoCAD refused is replaced for this session only; spec.ini keeps what the user wrote.
    if (const std::optional<QString> font = runWeldStatement(c))
      setSettingValue(context.state().settingsList, QStringLiteral("Font1"), *font);
  };
  rows.push_back(welds);
  CommandSpec cover = row("TBcover", "MIpokr", "Площади покрытий", "");
  cover.handler = coatingAreas;
  rows.push_back(cover);
  rows.push_back(reportRow(row("TBvybmet", "", "Выборка металла", ""), runMetalSample));
  CommandSpec excel = row("TBexcel", "", "Экспорт в Excel", "");
  excel.handler = modelTableToExcel;
  rows.push_back(excel);
  // The shipping documents keep the table's own rows.
  const std::pair<const char*, void (*)(ReportContext&)> shipping[] = {
      {"TBspecLast", runShippingSpecDrawing},           {"MIspoeexcel", runShippingSpecExcel},
      {"TBvedotprel", runShippingStatementOfModel},     {"TBvedotpreldwg", runShippingStatementOfDrawing},
      {"MIvemodexcel", runShippingStatementExcel},      {"TBvedel_new", runElementsListPaged},
      {"TBvedeldwg", runElementsListOfDrawing},         {"MIvemod", runElementsListTable}};
  // Copies a row that already stands in the command table and replaces just its handler, so
  // identifiers, captions and hints stay as they were. Each id must already be in the table, since
  // the lookup result is dereferenced directly.
  for (const auto& [id, run] : shipping) rows.push_back(reportRow(*findCommand(QString::fromLatin1(id)), run));
  return rows;
}

void registerReportCommands() {
  // A local static is initialised once, so the rows and the setup are added on the first call and
  // later calls pass straight through.
  static const bool registered = [] {
    addCommandRows(reportCommandRows());
    addCommandSetup([](CommandContext& context) {
      // Owned by the context as its parent, so nothing deletes it by hand. It has to exist before
      // any report context is built, because reportContext looks it up.
      new Highlighting(context);
      // Receives a function instead of a finished context, so it can build a current one whenever
      // a step needs it.
      auto* road = new FastenersFileRoad(&context, [&context] { return reportContext(context); },
                                         context.state().host.exeFolder);
      road->setObjectName(QString::fromLatin1(kFileRoadName));
    });
    return true;
  }();
  (void)registered;
}

}  // namespace tarsel::reports

// The edit commands of the main window.
#include "tarsel/edit/edit_commands.h"

#include "platform/ui/guarded.h"
#include "platform/automation/automation.h"
#include "tarsel/edit/auto_marking_command.h"
#include "tarsel/edit/catalogue_window.h"
#include "tarsel/edit/categories_dialog.h"
#include "common/hostpath.h"
#include "tarsel/model/acad_commands.h"
#include "tarsel/model/command_context.h"
#include "tarsel/model/command_table.h"
#include "tarsel/model/messages.h"
#include "tarsel/edit/settings_dialogs.h"
#include "tarsel/link/autocad_link.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/grid_view.h"
#include "tarsel/model/main_window.h"
#include "tarsel/model/main_window_extensions.h"
#include "tarsel/model/program_state.h"
#include "tarsel/model/zs56.h"

namespace tarsel {

namespace {

// Ties the main window's commands for the profile catalogue, the settings and the categories to
// their dialogs. registerEditCommands() adds the command rows, a setup step for a window and a
// maker for the catalogue on its own; a handler then takes the window from its command context.
// The longest path is that of the categories: ShowCategClick runs TFcateg, whose save callback is
// saveCategories, and this closes the grid, rebuilds categs, reopens the grid and sends AutoCAD a
// command.
void TBbconfigClick(TFall& window) {
  // The catalogue lives in the program's own database: without it there is nothing to show.
  if (!window.state().ownDatabaseOpen()) {
    ShowInfo(window.state().ownDatabaseFailure.isEmpty() ? QStringLiteral("База данных программы не открыта.")
                                                         : window.state().ownDatabaseFailure);
    return;
  }
  TFprofmat catalogue(window.state(), &window);
  catalogue.LocateProfile(QString(), QString(), 1);
  catalogue.exec();
}

// Double click in the profile column of a beam or plate row: the catalogue on the row's profile.
void openCatalogueOnRow(TFall& window, GridModel& model, int row) {
  TFprofmat catalogue(window.state(), &window);
  catalogue.setApplyTarget(&model, row);
  // A quantity that is empty or not a number turns into 0 in toInt(), and the maximum makes it 1,
  // so the catalogue gets a count of at least one.
  catalogue.LocateProfile(model.text(row, QStringLiteral("PROFCLASS")), model.text(row, QStringLiteral("PROFILE")),
                          std::max(1, model.value(row, QStringLiteral("compprofqty")).toInt()));
  catalogue.exec();
}

// The program folder of the running AutoCAD, for its fonts.
std::optional<QString> runningAcadFolder() {
  // An automation error ends the same way as no AutoCAD running: the caller gets no folder and no
  // exception.
  try {
    RunningAutoCad running;
    if (FindRunningAutoCAD(running) >= 0 && running.application) return running.application->path();
  } catch (const platform::automation::Error&) {
  }
  return std::nullopt;
}

void TBconfigClick(TFall& window) {
  TFconfig dialog(window.state(), runningAcadFolder, &window);
  // A cancelled dialog leaves the grid's look as it is.
  if (dialog.exec() != QDialog::Accepted) return;
  const SettingsValues& applied = window.state().settings;
  if (GridModel* grid = window.gridModel()) grid->setLook({applied.highlightMarks, applied.highlightColour});
}

// The host's role keys and run names, in table order.
void roleLists(const ProgramState& state, QStringList& keys, QStringList& names) {
  for (const QString& line : state.RoleNames) {
    // "@8=Name" gives the key "@8" and the name "Name". The name is everything after the first
    // "=", so "K1=A=B" gives "A=B". Both lists grow together, and rebuildCategs relies on equal
    // positions.
    keys << line.section(QLatin1Char('='), 0, 0);
    names << line.section(QLatin1Char('='), 1);
  }
}

void ShowCategClick(TFall& window) {
  ProgramState& state = window.state();
  GridModel* grid = window.gridModel();
  if (!grid || !grid->isOpen() || !state.ADOCmdb) return;
  // Ends an edit still open in a cell before the dialog starts, because saving the categories
  // closes and reopens the grid beneath it.
  if (auto* view = qobject_cast<GridView*>(window.dxDBGrid1)) view->finishEdit();
  QStringList keys, names;
  roleLists(state, keys, names);
  // May be null; the dialog then keeps renamed roles to its own tree and adds none to ModelRole.
  platform::db::Connection* hostBase = state.Zs56 ? state.Zs56->sharedConnection(QString::fromLatin1(kSharedBase)) : nullptr;
  TFcateg dialog(*state.ADOCmdb, names, common::hostpath::join(state.host.supportFolder, QString::fromUtf8(kCategoryTemplateFile)),
                 hostBase, &window);
  // Called from accept() while exec() is still running. An exception thrown by saveCategories is
  // caught there and keeps the dialog open.
  dialog.save = [&window](const CategoryTree& tree) { saveCategories(window, tree); };
  dialog.exec();
  state.RoleNames << dialog.addedRoles();  // the host holds them whatever the dialog's end
}

}  // namespace

void saveCategories(TFall& window, const CategoryTree& tree) {
  ProgramState& state = window.state();
  GridModel* grid = window.gridModel();
  if (!grid || !state.ADOCmdb) return;
  QStringList keys, names;
  roleLists(state, keys, names);
  // The grid stays closed while categs is rewritten and is opened again on both ways out, after
  // success and after failure.
  grid->close();
  QStringList skipped;
  try {
    skipped = rebuildCategs(*state.ADOCmdb, tree, keys, names);
  } catch (...) {
    grid->open(*state.ADOCmdb);
    // Passed on so that TFcateg::accept() can show the reason and keep the user's tree for another
    // try.
    throw;
  }
  grid->open(*state.ADOCmdb);
  if (!skipped.isEmpty())
    ShowInfo(QStringLiteral("Роли без записи в базе KelvianSteel не сохранены в категориях: %1").arg(skipped.join(QStringLiteral(", "))));
  // The add-on reads the categories again.
  AcadCommands* acad = acadCommandsOf(window);
  RunningAutoCad running;
  bool sent = false;
  // The categories are already stored at this point. An automation error therefore must not reach
  // accept(), which would report them as not saved; it only leaves sent false and leads to the
  // message below.
  try {
    if (FindRunningAutoCAD(running) >= 0 && running.application) {
      QString message;
      ActivateDrawing(*running.application, QString(), acad ? acad->modelDrawingName() : QString(), &message);
      sent = TrySendCommandToActiveDrawing(*running.application, QStringLiteral("_SaveCategs"));
    }
  } catch (const platform::automation::Error&) {
  }
  if (!sent)
    ShowInfo(QStringLiteral("Категории сохранены, но AutoCAD не получил команду _SaveCategs. Считайте модель заново после запуска AutoCAD."));
}

std::vector<CommandSpec> editCommandRows() {
  using M = CommandMenu;
  const QString none;
  const auto row = [](CommandSpec command, void (*click)(TFall&)) {
    // Only the plain function pointer is captured. The window is looked up at each call, so one
    // table of rows can serve whichever window the context belongs to.
    command.handler = [click](CommandContext& context) { click(windowOf(context)); };
    return command;
  };
  return {
      row(commandRow("TBautomark", "MIamark", QStringLiteral("Автомаркировка..."), none, M::Model, true), MIamarkClick),
      row(commandRow("TBcateg", "MIcateg", QStringLiteral("Категории конструкций"), none, M::Model, true), ShowCategClick),
      row(commandRow("TBconfig", "N5", QStringLiteral("Общие настройки"), none, M::Settings, false), TBconfigClick),
      row(commandRow("TBbconfig", "N4", QStringLiteral("Настойки базы профилей"), none, M::Settings, false), TBbconfigClick),
  };
}

void installEditCommands(TFall& window) {
  // Without a GridView or a model in it there is nothing to connect, and the double click opens no
  // catalogue.
  if (auto* view = qobject_cast<GridView*>(window.dxDBGrid1); view && view->gridModel()) {
    GridModel& model = *view->gridModel();
    // The window is the context object, so the connection ends with it. The model is held by
    // reference and must live as long as the connection does.
    QObject::connect(view, &GridView::catalogueRequested, &window,
                     [&window, &model](int row) { platform::ui::guarded([&] { openCatalogueOnRow(window, model, row); }); });
  }
}

void registerEditCommands() {
  // The static is initialised once per process, so calling this again adds no second set of rows
  // or setup steps.
  static const bool registered = [] {
    addCommandRows(editCommandRows());
    addCommandSetup([](CommandContext& context) { installEditCommands(windowOf(context)); });
    setCatalogueWindowMaker([](ProgramState& state) -> std::unique_ptr<QWidget> {
      auto catalogue = std::make_unique<TFprofmat>(state);
      // With an empty class and profile the catalogue opens for browsing. No grid row is set as a
      // target here, unlike in openCatalogueOnRow.
      catalogue->LocateProfile(QString(), QString(), 1);
      return catalogue;
    });
    return true;
  }();
  (void)registered;
}

}  // namespace tarsel

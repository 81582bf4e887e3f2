// The main window's AutoCAD commands: attaching, drawing choosers, model read and Model->List.
#include "tarsel/model/acad_commands.h"

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QEvent>
#include <QLabel>
#include <QThread>
#include <QToolButton>

#include "platform/automation/automation.h"
#include "platform/db/db.h"
#include "platform/ui/guarded.h"
#include "tarsel/link/model_read.h"
#include "tarsel/link/model_to_list.h"
#include "tarsel/model/assembly_handles.h"
#include "tarsel/model/grid_commands.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/grid_view.h"
#include "tarsel/model/main_window.h"
#include "tarsel/model/main_window_extensions.h"
#include "tarsel/model/messages.h"
#include "tarsel/model/write_back.h"

namespace tarsel {
namespace {

constexpr int kModelCommandsOn = 10;
constexpr const char* kObjectName = "AcadCommands";
constexpr int kHandleChunkSize = 99;  // a chunk stays shorter than 100 characters
constexpr int kIdleWaitMs = 10000;     // how long a write-back waits for AutoCAD between sends

// The hourglass for the length of a scope.
struct Hourglass {
  Hourglass() { BeginWait(); }
  ~Hourglass() { EndWait(); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;
};

void setMarkCounts(TFall& window, int markTypes, int marks) {
  window.statusPanels[0]->setText(QStringLiteral(" Типов отпр. марок: %1").arg(markTypes));
  window.statusPanels[1]->setText(QStringLiteral(" Всего отпр. марок: %1").arg(marks));
}

// The counts go with the grid they describe.
void clearMarkCounts(TFall& window) {
  window.statusPanels[0]->setText(QStringLiteral(" Типов отпр. марок:"));
  window.statusPanels[1]->setText(QStringLiteral(" Всего отпр. марок:"));
}

// Fills a chooser without running its change handler.
void fillChooser(QComboBox* box, const QStringList& names, int current) {
  const QSignalBlocker block(box);
  box->clear();
  box->addItems(names);
  box->setCurrentIndex(current);
}

}  // namespace

AcadCommands::AcadCommands(TFall& window) : QObject(&window), window_(window) {
  setObjectName(QString::fromLatin1(kObjectName));
  const auto guardedSlot = [](auto step) { return [step] { platform::ui::guarded(step); }; };
  connect(window.Button2, &QToolButton::clicked, this, guardedSlot([this] { Button2Click(); }));
  connect(window.CBmodels, &QComboBox::currentIndexChanged, this, guardedSlot([this] { CBmodelsChange(); }));
  connect(window.CBwdraw, &QComboBox::currentIndexChanged, this, guardedSlot([this] { CBwdrawChange(); }));
  if (GridView* view = gridView(); view && view->gridModel()) connectWriteBack(*view->gridModel(), *view);
  // What the choosers show is what the next command uses, though AutoCAD renamed a drawing since.
  for (DrawingChooser* chooser : {window.CBmodels, window.CBwdraw})
    chooser->beforePopup = [this] { platform::ui::guarded([this] { followRenamedDrawings(); }); };
  window.installEventFilter(this);
}

bool AcadCommands::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::WindowActivate)
    platform::ui::guarded([this] { followRenamedDrawings(); });
  return QObject::eventFilter(watched, event);
}

void AcadCommands::connectWriteBack(GridModel& model, GridView& view) {
  Q_UNUSED(view);
  model.editGuard = [this, &model](int row, const QString& field) { return TmdbBeforeEdit(model, row, field); };
  connect(&model, &GridModel::rowPosted, this, [this, &model](int row, const PostedEdit& edit) {
    platform::ui::guarded([&] { TmdbAfterPost(model, row, edit); });
  });
}

QString AcadCommands::waitUntilIdle() const {
  QDeadlineTimer deadline(kIdleWaitMs);
  while (true) {
    const QString refusal = autoCadIdleRefusal(lists_.application);
    if (refusal.isEmpty() || refusal == autoCadNotRunningText() || deadline.hasExpired()) return refusal;
    QThread::msleep(20);
  }
}

QString AcadCommands::TmdbBeforeEdit(GridModel& model, int row, const QString& field) {
  if (!lists_.application) {
    ShowInfo(autoCadNotRunningText());
    return {};
  }
  bool idle = false;
  try {
    idle = lists_.application->isQuiescent();
  } catch (const platform::automation::Error&) {
    ShowInfo(autoCadNotRunningText());
    return {};
  }
  if (!idle) {
    ShowInfo(QStringLiteral("AutoCAD занят"));
    return {};
  }
  QString message;
  ActivateDrawing(*lists_.application, QString(), lists_.modelDrawingName, &message);
  return editedProperty(field, [&](const QString& f) { return model.text(row, f); });
}

void AcadCommands::TmdbAfterPost(GridModel& model, int row, const PostedEdit& edit) {
  ProgramState& state = window_.state();
  const AssemblyIndex* assemblies = state.assemblies();
  if (!model.ModelReady || !lists_.application || !assemblies) return;
  const RowText text = [&](const QString& field) { return model.text(row, field); };
  const QString& property = edit.property;
  if (property == QLatin1String("PROFMAT") && text(QStringLiteral("BE_PL")) == QLatin1String("spec"))
    model.setProfileEditorRow(-1);
  const QString handle = text(QStringLiteral("HANDLER"));
  CollectedHandles collected;
  if (property == QLatin1String("MNAME")) {
    collected = assemblies->collect(handle, text(QStringLiteral("mprefix_mpn")), AssemblyScope::MarkMains);
  } else {
    QAction* grouping = window_.command(QStringLiteral("TBmhide2"));
    collected = assemblies->collect(handle, text(QStringLiteral("mprefix_mpn")),
                                    grouping && grouping->isChecked() ? AssemblyScope::PartType : AssemblyScope::Assembly);
  }
  const QStringList chunks = chunkHandles(collected.handles, kHandleChunkSize);
  const SetPropCommands sends = setPropCommands(property, text, chunks, {edit.chosenClass, edit.chosenProfile},
                                                {state.MaterialKeys, state.MaterialRunNames});
  // Nothing reached the model: the row goes back to what the model still holds.
  const auto undo = [&](const QString& why) {
    ++model.writeBackFailures;
    model.restoreRow(row, edit.oldValues);
    ShowInfo(why + QStringLiteral("\nИзменение не записано в модель."));
  };
  if (!sends.refusal.isEmpty()) return undo(sends.refusal);
  if (sends.commands.isEmpty()) {
    if (chunks.isEmpty() && !setPropCommands(property, text, {QStringLiteral("0")}).commands.isEmpty())
      undo(QStringLiteral("Объекты строки не найдены в модели \"%1\"").arg(lists_.modelDrawingName));
    return;
  }
  QString message;
  // Sent to another drawing, the handles would name nothing or the wrong objects.
  if (const int activated = ActivateDrawing(*lists_.application, QString(), lists_.modelDrawingName, &message);
      activated > 1)
    return undo(activated == 254 ? message : sendFailureMessage(kSendFailed, lists_.modelDrawingName));
  int sent = 0;
  QString failure;
  {
    Hourglass hourglass;
    for (const QString& command : sends.commands) {
      if (const QString refusal = waitUntilIdle(); !refusal.isEmpty()) {
        failure = refusal;
        break;
      }
      if (!TrySendCommandToActiveDrawing(*lists_.application, command)) {
        failure = sendFailureMessage(kSendFailed, lists_.modelDrawingName);
        break;
      }
      ++sent;
    }
  }
  window_.raise();
  window_.activateWindow();
  if (failure.isEmpty()) {
    if (sends.modelStale) window_.EnableCommands(0);
    return;
  }
  if (sent == 0) return undo(failure);
  // Part of the objects changed: only a new read brings grid and model together again.
  ++model.writeBackFailures;
  window_.EnableCommands(0);
  ShowInfo(failure + QStringLiteral("\nВ модель записано %1 из %2 частей изменения. Считайте модель заново.")
                         .arg(sent)
                         .arg(sends.commands.size()));
}

GridView* AcadCommands::gridView() const { return qobject_cast<GridView*>(window_.dxDBGrid1); }

GridModel* AcadCommands::gridModel() const {
  GridView* view = gridView();
  return view ? view->gridModel() : nullptr;
}

void AcadCommands::setReadEnabled(bool on) {
  for (const char* name : {"TBreadmdb", "MIreadm"})
    if (QAction* read = window_.command(QString::fromLatin1(name))) read->setEnabled(on);
}

void AcadCommands::showModel() {
  ProgramState& state = window_.state();
  if (GridModel* model = gridModel(); model && state.ADOCmdb) model->open(*state.ADOCmdb);
  setMarkCounts(window_, loadedCounts_.first, loadedCounts_.second);
  window_.EnableCommands(kModelCommandsOn);
}

void AcadCommands::closeModel() {
  if (GridModel* model = gridModel()) model->close();
  clearMarkCounts(window_);
  window_.EnableCommands(0);
}

void AcadCommands::ConnectAutoCad() {
  lists_ = tarsel::ConnectAutoCad();
  fillChooser(window_.CBmodels, lists_.names, lists_.names.indexOf(lists_.modelDrawingName));
  fillChooser(window_.CBwdraw, lists_.names, lists_.names.isEmpty() ? -1 : 0);
  if (lists_.versionCode > 0 && !lists_.canRead()) setReadEnabled(false);
  if (!lists_.message.isEmpty()) ShowInfo(lists_.message);
}

void AcadCommands::Button2Click() {
  ConnectAutoCad();
  if (QAction* mark = window_.command(QStringLiteral("TBmark"))) mark->setChecked(false);
  // The grid and its counts wait for the next read.
  closeModel();
  if (lists_.canRead()) setReadEnabled(true);
}

void AcadCommands::CBmodelsChange() {
  const QString chosen = window_.CBmodels->currentText();
  if (chosen == lists_.modelDrawingName) return;
  lists_.modelDrawingName = chosen;
  if (chosen != loadedModelName_)
    closeModel();
  else
    showModel();
  if (!lists_.application) return;
  QString message;
  if (ActivateDrawing(*lists_.application, QString(), chosen, &message) == 254) ShowInfo(message);
}

void AcadCommands::followWorkDrawing(const QString& from, const QString& to, qint64 handle) {
  lists_.workHandle = handle;
  renameDrawing(from, to);
  if (const qsizetype i = lists_.names.indexOf(to); i >= 0 && size_t(i) < lists_.handles.size()) lists_.handles[size_t(i)] = handle;
}

void AcadCommands::followRenamedDrawings() {
  if (!lists_.application) return;
  std::vector<std::pair<QString, QString>> renamed;
  try {
    renamed = renamedDrawings(*lists_.application, lists_.names, lists_.handles);
  } catch (const platform::automation::Error&) {
    return;  // AutoCAD went away: the next command says so
  }
  for (const auto& [from, to] : renamed) renameDrawing(from, to);
}

void AcadCommands::renameDrawing(const QString& from, const QString& to) {
  for (QString* name : {&lists_.modelDrawingName, &lists_.workDrawingName, &loadedModelName_})
    if (*name == from) *name = to;
  for (QString& name : lists_.names)
    if (name == from) name = to;
  for (QComboBox* box : {static_cast<QComboBox*>(window_.CBmodels), static_cast<QComboBox*>(window_.CBwdraw)}) {
    const QSignalBlocker block(box);
    for (int i = 0; i < box->count(); ++i)
      if (box->itemText(i) == from) box->setItemText(i, to);
  }
}

void AcadCommands::CBwdrawChange() {
  const int index = window_.CBwdraw->currentIndex();
  lists_.workDrawingName = window_.CBwdraw->currentText();
  lists_.workHandle = 0;
  if (!lists_.application || index < 0) return;
  try {
    lists_.workHandle = lists_.application->documents().item(index).hwnd();
  } catch (const platform::automation::Error&) {
    // A drawing closed since the last refresh: its use fails with the caller's message.
  }
}

bool AcadCommands::TBreadmdbClick() {
  if (lists_.modelDrawingName.isEmpty()) return false;
  ProgramState& state = window_.state();
  if (!lists_.application) {
    ShowInfo(autoCadNotRunningText());
    return false;
  }
  try {
    if (!lists_.application->isQuiescent()) {
      ShowInfo(QStringLiteral("AutoCAD занят"));
      return false;
    }
  } catch (const platform::automation::Error&) {
    ShowInfo(autoCadNotRunningText());
    return false;
  }
  if (!state.ADOCmdb && !state.openOwnDatabase()) {
    ShowInfo(state.ownDatabaseFailure);
    return false;
  }

  // The last read, the grid and its commands stay until the add-on's new read is in the file:
  // a read refused before (AutoCAD or the drawing gone, the file held by another program) leaves
  // them as they are.
  if (GridView* view = gridView()) view->finishEdit();
  setReadEnabled(false);
  bool replaced = false;
  const auto letGoOfLastRead = [&] {
    replaced = true;
    UnhighlightAll(0);
    releaseStructureAndGrouping(window_.commandContext());
    closeModel();
    loadedModelName_ = lists_.modelDrawingName;
    setMarkCounts(window_, 0, 0);
  };
  // The tables of the new read are opened anew: categs and all_1 with the connection.
  const auto reopen = [&] {
    if (replaced) {
      closeModel();
      state.openOwnDatabase();
    }
    setReadEnabled(true);
  };
  ModelReadOutcome outcome;
  {
    Hourglass hourglass;
    try {
      outcome = ReadModel(*lists_.application, lists_.modelDrawingName, *state.ADOCmdb, letGoOfLastRead);
    } catch (...) {
      reopen();
      throw;
    }
    window_.raise();
    window_.activateWindow();
    reopen();
  }

  using Status = ModelReadOutcome::Status;
  switch (outcome.status) {
    case Status::Read:
      loadedCounts_ = {outcome.markTypes, outcome.marks};
      showModel();
      return true;
    case Status::Empty:
      setMarkCounts(window_, outcome.markTypes, outcome.marks);
      return false;
    case Status::DrawingNotFound:
    case Status::RenumberingNeeded:
      ShowText(outcome.message);
      return false;
    case Status::Busy:
    case Status::SendFailed:
    case Status::NotWritten: ShowInfo(outcome.message); return false;
  }
  return false;
}

void AcadCommands::TBpart2recClick() {
  GridModel* model = gridModel();
  ProgramState& state = window_.state();
  if (!model || !model->isOpen() || !state.ADOCmdb) return;
  if (!lists_.application) {
    ShowInfo(autoCadNotRunningText());
    return;
  }
  GridView& view = *gridView();
  view.finishEdit();
  SelectedRow row;
  try {
    row = LocateSelectedObject(*lists_.application, *state.ADOCmdb);
  } catch (const platform::automation::Error& e) {
    // AutoCAD ended since: told as every command tells it.
    if (e.code() != platform::automation::kNotRunning && e.code() != platform::automation::kDisconnected) throw;
    ShowInfo(autoCadNotRunningText());
    return;
  }
  if (row.found()) {
    UnhighlightAll(0);
    view.selectRow(model->rowOfSortt(row.sortt));
    return;
  }
  ShowInfo(row.message);
  if (row.message == QStringLiteral("Нет выделенных объектов Kelvian Steel")) view.selectRow(0);
}

AcadCommands* acadCommandsOf(TFall& window) {
  return window.findChild<AcadCommands*>(QString::fromLatin1(kObjectName), Qt::FindDirectChildrenOnly);
}

void installAcadCommands(TFall& window) {
  if (acadCommandsOf(window)) return;
  (new AcadCommands(window))->ConnectAutoCad();
}

void registerAcadCommands() { addMainWindowExtension(installAcadCommands); }

}  // namespace tarsel

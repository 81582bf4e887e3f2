// Tarsel's main window beside a running cadhost on the sample model: the drawing choosers fill
// at attach, the read command fills allm and the status bar, a note edited in the grid reaches
// the model and comes back with the next read, the refresh keeps the choosers right and clears
// the counts with the grid, and a cadhost that went away makes the read say so instead of
// counting as a read. Beside an AutoCAD served from this process, the choosers follow a drawing
// renamed by Save As when a list opens and when the window comes to the front.
#include "tarsel/model/acad_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QProcess>
#include <QThread>
#include <QToolButton>

#include <functional>
#include <memory>

#include "platform/automation/server.h"
#include "platform/cad/session.h"
#include "platform/cad/session_dispatcher.h"
#include "platform/db/db.h"
#include "platform/registry/registry.h"
#include "platform/ui/scripted_ui.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/grid_view.h"
#include "tarsel/model/main_window.h"
#include "tests/support/database_states.h"
#include "tests/support/qt_printers.h"
#include "tests/support/sample_installation.h"

using namespace tarsel;
using platform::ui::ScriptedUi;

namespace {

// What every command says when no AutoCAD runs, with the way to find one started later.
const QString kNotRunning =
    QStringLiteral("AutoCAD не открыт или занят.\nКогда AutoCAD будет запущен, обновите список чертежей кнопкой \"...\".");

// cadhost showing the sample model until the end of the test.
class Cadhost {
 public:
  explicit Cadhost(const QString& drawing) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(CADHOST_PROGRAM), {drawing, QStringLiteral("--headless")});
    QElapsedTimer clock;
    clock.start();
    while (!ConnectAutoCad().canRead() && clock.elapsed() < 30000) QThread::msleep(100);
  }
  ~Cadhost() { stop(); }
  void stop() {
    process_.kill();
    process_.waitForFinished(5000);
  }

 private:
  QProcess process_;
};

struct Session {
  testing_support::SampleInstallation sample;
  QString hostFile(const char* rel) const { return QString::fromStdString((sample.hostRoot() / rel).string()); }
  ScriptedUi& ui = ScriptedUi::install();
  Cadhost cadhost{hostFile("Projects/frame.dxf")};
  TFall window{platform::registry::Registry::fromEnvironment(), hostFile("Tavrina/Bin") + QLatin1Char('/')};
  AcadCommands* commands = nullptr;

  Session() {
    installAcadCommands(window);
    installAcadCommands(window);  // once only, however often the extensions run
    commands = acadCommandsOf(window);
  }
  QStringList shownTexts() const {
    QStringList texts;
    for (const auto& box : ui.shown()) texts << box.text;
    return texts;
  }
  int allmRows() const {
    platform::db::Connection own(hostFile("Tavrina/Data/vorek.mdb"));
    return own.scalar(QStringLiteral("SELECT count(*) FROM allm")).toInt();
  }
};

QStringList items(const QComboBox* box) {
  QStringList names;
  for (int i = 0; i < box->count(); ++i) names << box->itemText(i);
  return names;
}

}  // namespace

TEST(TarselLinkWindow, AttachesReadsTheModelAndShowsTheCounts) {
  Session s;
  ASSERT_NE(s.commands, nullptr);
  EXPECT_EQ(items(s.window.CBmodels), QStringList{"frame.dxf"});
  EXPECT_EQ(s.window.CBmodels->currentText(), "frame.dxf");
  EXPECT_EQ(s.window.CBwdraw->currentText(), "frame.dxf");
  EXPECT_EQ(s.commands->modelDrawingName(), "frame.dxf");
  EXPECT_EQ(s.commands->workDrawingName(), "frame.dxf");
  EXPECT_TRUE(s.shownTexts().isEmpty()) << s.shownTexts().join('\n').toStdString();
  EXPECT_FALSE(s.window.command("TBmake_tsm")->isEnabled());

  s.window.command("TBreadmdb")->trigger();
  EXPECT_TRUE(s.shownTexts().isEmpty()) << s.shownTexts().join('\n').toStdString();
  EXPECT_EQ(s.allmRows(), 20);  // one row per part of one assembly of each of the 8 marks
  EXPECT_EQ(s.window.statusPanels[0]->text(), " Типов отпр. марок: 8");
  EXPECT_TRUE(s.window.statusPanels[1]->text().startsWith(" Всего отпр. марок: "));
  EXPECT_GT(s.window.statusPanels[1]->text().section(':', 1).trimmed().toInt(), 8);
  EXPECT_EQ(s.commands->loadedModelName(), "frame.dxf");
  EXPECT_TRUE(s.window.command("TBreadmdb")->isEnabled());
  EXPECT_TRUE(s.window.command("TBmake_tsm")->isEnabled());
  ASSERT_TRUE(s.window.state().ownDatabaseOpen());
  EXPECT_TRUE(s.window.state().ADOtsp);  // all_1 open again for the reports and Model->List

  // A note edited on an assembly's main part goes to the model with setprop and is in allm again
  // after the next read; quotes and parentheses stay inside the value.
  const QString note = "узел (2) \"А\"";
  QString handle;
  {
    GridModel model;
    GridView view;
    view.setGridModel(&model);
    model.open(*s.window.state().ADOCmdb);
    s.commands->connectWriteBack(model, view);
    int row = 0;
    while (row < model.rowCount() && !(model.text(row, "mprefix_mpn") == "Б1" && model.text(row, "ismp") == "1")) ++row;
    ASSERT_LT(row, model.rowCount());
    handle = model.text(row, "HANDLER");
    const QModelIndex cell = model.index(row, model.columnOfField("NOTE"));
    view.setCurrentIndex(cell);
    ASSERT_TRUE(model.setData(cell, note));
    model.close();  // before the read closes the own connection
  }
  s.window.command("TBreadmdb")->trigger();
  EXPECT_TRUE(s.shownTexts().isEmpty()) << s.shownTexts().join('\n').toStdString();
  {
    platform::db::Connection own(s.hostFile("Tavrina/Data/vorek.mdb"));
    EXPECT_EQ(own.scalar("SELECT NOTE FROM allm WHERE HANDLER = ?", {handle}).toString(), note);
  }

  // The refresh lists the drawing again and closes the model until the next read; the counts go
  // with the grid.
  s.window.Button2->click();
  EXPECT_EQ(items(s.window.CBwdraw), QStringList{"frame.dxf"});
  EXPECT_EQ(s.window.gridModel()->rowCount(), 0);
  EXPECT_EQ(s.window.statusPanels[0]->text(), " Типов отпр. марок:");
  EXPECT_EQ(s.window.statusPanels[1]->text(), " Всего отпр. марок:");
  EXPECT_TRUE(s.shownTexts().isEmpty()) << s.shownTexts().join('\n').toStdString();
  EXPECT_TRUE(s.window.command("TBreadmdb")->isEnabled());
}

TEST(TarselLinkWindow, ReadAfterCadhostWentAwayIsReportedNotCounted) {
  Session s;
  s.cadhost.stop();
  s.window.command("MIreadm")->trigger();
  ASSERT_EQ(s.ui.shown().size(), 1u);
  EXPECT_EQ(s.ui.shown().front().text, kNotRunning);
  EXPECT_EQ(s.window.statusPanels[0]->text(), " Типов отпр. марок:");
  EXPECT_FALSE(s.window.command("TBmake_tsm")->isEnabled());
  EXPECT_TRUE(s.window.command("TBreadmdb")->isEnabled());
  EXPECT_TRUE(s.window.state().ownDatabaseOpen());

  // The refresh then says AutoCAD is gone and empties both choosers.
  s.ui.clear();
  s.window.Button2->click();
  ASSERT_EQ(s.ui.shown().size(), 1u);
  EXPECT_EQ(s.ui.shown().front().text, kNotRunning);
  EXPECT_EQ(s.window.CBmodels->count(), 0);
  EXPECT_EQ(s.window.CBwdraw->count(), 0);
}

// cadhost ended and started again (as Pelvar starts it): "..." finds the new one in the
// same Tarsel, and Считать then reads the model from it.
TEST(TarselLinkWindow, TheRefreshFindsACadhostStartedAgain) {
  Session s;
  s.window.command("TBreadmdb")->trigger();
  ASSERT_EQ(s.allmRows(), 20);
  s.cadhost.stop();
  s.ui.clear();
  s.window.Button2->click();
  EXPECT_EQ(s.shownTexts(), QStringList{kNotRunning});
  EXPECT_EQ(s.window.CBmodels->count(), 0);

  Cadhost again{s.hostFile("Projects/frame.dxf")};
  s.ui.clear();
  s.window.Button2->click();
  EXPECT_TRUE(s.shownTexts().isEmpty()) << s.shownTexts().join('\n').toStdString();
  EXPECT_EQ(items(s.window.CBmodels), QStringList{"frame.dxf"});
  EXPECT_EQ(s.window.CBwdraw->currentText(), "frame.dxf");
  EXPECT_TRUE(s.window.command("TBreadmdb")->isEnabled());
  s.window.command("TBreadmdb")->trigger();
  EXPECT_TRUE(s.shownTexts().isEmpty()) << s.shownTexts().join('\n').toStdString();
  EXPECT_EQ(s.allmRows(), 20);
  EXPECT_EQ(s.window.statusPanels[0]->text(), " Типов отпр. марок: 8");
}

// A read while another program holds vorek.mdb waits for it once, says once that the file is in
// use, and leaves the last read as it was: its rows, the grid, its counts and the commands on it.
// The other program may hold the file whole, or only read it: under the rollback journal a read
// lets the write begin and refuses it at its commit.
TEST(TarselLinkWindow, AReadWhileAnotherProgramHoldsTheDatabaseWaitsOnceAndKeepsTheLastRead) {
  using Hold = testing_support::HeldDatabase::Hold;
  Session s;
  s.window.command("TBreadmdb")->trigger();
  ASSERT_EQ(s.allmRows(), 20);
  const int shown = s.window.gridModel()->rowCount();
  ASSERT_GT(shown, 0);
  const QString counts = s.window.statusPanels[0]->text() + s.window.statusPanels[1]->text();
  for (const Hold hold : {Hold::Everything, Hold::Reading}) {
    SCOPED_TRACE(hold == Hold::Everything ? "held whole" : "read");
    s.ui.clear();
    int waits = 0;
    platform::db::setLockWaitHooks({[&waits] { ++waits; }, {}, {}});
    {
      testing_support::HeldDatabase held(s.sample.hostRoot() / "Tavrina/Data/vorek.mdb", hold);
      s.window.command("TBreadmdb")->trigger();
    }
    platform::db::setLockWaitHooks({});
    EXPECT_EQ(waits, 1);
    const QStringList texts = s.shownTexts();
    ASSERT_EQ(texts.size(), 1) << texts.join("\n--\n").toStdString();
    EXPECT_TRUE(texts[0].contains("vorek.mdb: файл занят другой программой")) << texts[0].toStdString();
    EXPECT_EQ(texts[0].count("vorek.mdb"), 1) << texts[0].toStdString();
    EXPECT_EQ(s.allmRows(), 20);
    EXPECT_TRUE(s.window.state().ownDatabaseOpen());
    EXPECT_EQ(s.window.gridModel()->rowCount(), shown);
    EXPECT_EQ(s.window.statusPanels[0]->text() + s.window.statusPanels[1]->text(), counts);
    EXPECT_TRUE(s.window.command("TBreadmdb")->isEnabled());
    EXPECT_TRUE(s.window.command("TBmake_tsm")->isEnabled());
  }
}

// The model drawing closed in AutoCAD (File › Close): the read says it is not found, and the last
// read stays in the file and on the screen, with its counts and the commands on it.
TEST(TarselLinkWindow, AReadOfAClosedDrawingKeepsTheLastRead) {
  Session s;
  s.window.command("TBreadmdb")->trigger();
  ASSERT_EQ(s.allmRows(), 20);
  const int shown = s.window.gridModel()->rowCount();
  const QString counts = s.window.statusPanels[0]->text() + s.window.statusPanels[1]->text();
  ConnectAutoCad().application->documents().item(QStringLiteral("frame.dxf")).object().call("Close");
  s.ui.clear();
  s.window.command("TBreadmdb")->trigger();
  EXPECT_EQ(s.shownTexts(), QStringList{"Чертеж frame.dxf не найден. Пожалуйста, обновите список чертежей"});
  EXPECT_EQ(s.allmRows(), 20);
  EXPECT_EQ(s.window.gridModel()->rowCount(), shown);
  EXPECT_EQ(s.window.statusPanels[0]->text() + s.window.statusPanels[1]->text(), counts);
  EXPECT_TRUE(s.window.command("TBreadmdb")->isEnabled());
  EXPECT_TRUE(s.window.command("TBmake_tsm")->isEnabled());
}

TEST(TarselLinkWindow, EditsWithoutAutoCadAreRefusedOrUndone) {
  Session s;
  s.window.command("TBreadmdb")->trigger();
  GridModel& model = *s.window.gridModel();
  auto& view = *qobject_cast<GridView*>(s.window.dxDBGrid1);
  ASSERT_GT(model.rowCount(), 0);
  const QString before = model.text(0, "NOTE");
  s.cadhost.stop();
  s.ui.clear();

  // A grid edit: the guard says AutoCAD is gone before the row changes.
  const QModelIndex cell = model.index(0, model.columnOfField("NOTE"));
  view.setCurrentIndex(cell);
  EXPECT_FALSE(model.setData(cell, "новое"));
  EXPECT_EQ(model.text(0, "NOTE"), before);
  ASSERT_EQ(s.ui.shown().size(), 1u);
  EXPECT_EQ(s.ui.shown()[0].text, kNotRunning);

  // A program's edit passes no guard; its failed write-back is told and the row goes back.
  s.ui.clear();
  PostedEdit edit;
  edit.property = "NOTE";
  ASSERT_TRUE(model.postEdit(0, {{"NOTE", "новое"}}, edit));
  EXPECT_EQ(model.text(0, "NOTE"), before);
  EXPECT_EQ(model.writeBackFailures, 1);
  ASSERT_EQ(s.ui.shown().size(), 1u);
  EXPECT_TRUE(s.ui.shown()[0].text.endsWith("Изменение не записано в модель.")) << s.ui.shown()[0].text.toStdString();

  // Model->List says what every other command says, in the same box.
  s.ui.clear();
  s.window.command("TBpart2rec")->trigger();
  EXPECT_EQ(s.shownTexts(), QStringList{kNotRunning});
  EXPECT_EQ(s.ui.shown()[0].icon, platform::ui::Icon::Information);
}

namespace {

// An AutoCAD served from a thread of this process, so that the test can rename its drawings as
// AutoCAD's Save As does; every touch of the session runs on that thread.
class ServedAutoCad {
 public:
  ServedAutoCad() {
    thread_.start();
    context_.moveToThread(&thread_);
    onServer([this] {
      for (const char* file : {"/projects/frame.dxf", "/projects/sheet.dxf"}) {
        auto drawing = std::make_unique<platform::cad::Drawing>();
        drawing->path = file;
        session_.open(std::move(drawing));
      }
      session_.activate(session_.documents().front()->id);  // the model
      session_.runCommand = [](platform::cad::OpenDocument&, const QString&) {};
      server_ = std::make_unique<platform::automation::Server>("AutoCAD.Application.16", dispatcher_);
      registered_ = server_->registerObject();
    });
  }
  ~ServedAutoCad() {
    onServer([this] { server_.reset(); });
    thread_.quit();
    thread_.wait();
  }
  bool registered() const { return registered_; }
  void rename(int index, const QString& name) {
    onServer([&] { session_.documents()[size_t(index)]->name = name; });
  }

 private:
  void onServer(const std::function<void()>& step) { QMetaObject::invokeMethod(&context_, step, Qt::BlockingQueuedConnection); }

  QThread thread_;
  QObject context_;
  platform::cad::Session session_;
  platform::cad::SessionDispatcher dispatcher_{session_};
  std::unique_ptr<platform::automation::Server> server_;
  bool registered_ = false;
};

}  // namespace

TEST(TarselLinkWindow, ChoosersFollowADrawingRenamedInAutoCad) {
  testing_support::SampleInstallation sample;
  ScriptedUi::install();
  ServedAutoCad acad;
  ASSERT_TRUE(acad.registered());
  TFall window(platform::registry::Registry::fromEnvironment(),
               QString::fromStdString((sample.hostRoot() / "Tavrina/Bin").string()) + QLatin1Char('/'));
  installAcadCommands(window);
  AcadCommands& commands = *acadCommandsOf(window);
  ASSERT_EQ(items(window.CBwdraw), (QStringList{"frame.dxf", "sheet.dxf"}));
  window.CBwdraw->setCurrentIndex(1);
  ASSERT_EQ(commands.workDrawingName(), "sheet.dxf");

  // Saved as another file in AutoCAD: Tarsel's window comes to the front and shows the new name,
  // the one the next statement draws into.
  acad.rename(1, "sheet-2.dxf");
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(&window, &activate);
  EXPECT_EQ(items(window.CBwdraw), (QStringList{"frame.dxf", "sheet-2.dxf"}));
  EXPECT_EQ(items(window.CBmodels), (QStringList{"frame.dxf", "sheet-2.dxf"}));
  EXPECT_EQ(window.CBwdraw->currentText(), "sheet-2.dxf");
  EXPECT_EQ(commands.workDrawingName(), "sheet-2.dxf");

  // The model drawing renamed while Tarsel stays in front: opening a list shows it.
  acad.rename(0, "frame-2.dxf");
  window.CBmodels->showPopup();
  window.CBmodels->hidePopup();
  EXPECT_EQ(items(window.CBmodels), (QStringList{"frame-2.dxf", "sheet-2.dxf"}));
  EXPECT_EQ(commands.modelDrawingName(), "frame-2.dxf");
  EXPECT_EQ(commands.workDrawingName(), "sheet-2.dxf");
}

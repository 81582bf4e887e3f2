// Tarsel's edits end to end on cadhost with the sample model: a mark renamed in the grid, a
// profile and grade chosen in the catalogue, auto-marking and a role moved to a category of its
// own. The model is read again and each change is in the grid, in the saved drawing (read with
// ezdxf) and in a new technical specification of metal.
#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "platform/db/db.h"
#include "platform/registry/registry.h"
#include "platform/ui/scripted_ui.h"
#include "tarsel/edit/auto_marking_command.h"
#include "tarsel/edit/catalogue_window.h"
#include "tarsel/edit/edit_commands.h"
#include "tarsel/edit/record_table_model.h"
#include "tarsel/model/acad_commands.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/grid_view.h"
#include "tarsel/model/main_window.h"
#include "tarsel/reports/tsm_report.h"
#include "tests/support/sample_installation.h"

using namespace tarsel;

namespace {

QString pathOf(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// The output lines of a check script run with python3 (ezdxf).
QStringList runScript(const char* script, const QStringList& arguments) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), QStringList{QString::fromUtf8(script)} + arguments);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

int findRow(const GridModel& grid, const std::function<bool(int)>& test) {
  for (int row = 0; row < grid.rowCount(); ++row)
    if (test(row)) return row;
  return -1;
}

}  // namespace

TEST(TarselEditsOnCadhost, EditsReachTheModelAndComeBack) {
  auto& ui = platform::ui::ScriptedUi::install();
  testing_support::SampleInstallation inst({.programs = true});
  const QString own = pathOf(inst.hostRoot() / "Tavrina/Data/vorek.mdb");
  std::filesystem::create_directories(inst.hostRoot() / "Shared/Support");
  QFile(pathOf(inst.hostRoot() / "Shared/Support/txt.shx")).open(QIODevice::WriteOnly);
  const auto acadFolder = inst.root() / "ProgramFiles/Autodesk/AutoCAD2010";
  QProcess cadhost;
  cadhost.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  cadhost.start(pathOf(acadFolder / "ACAD.exe"), {pathOf(inst.hostRoot() / "Projects/frame.dxf"), "--headless", "--pick", "400,280"});
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 30000 && !ConnectAutoCad().canRead()) QThread::msleep(100);

  TFall window(platform::registry::Registry::fromEnvironment(), pathOf(inst.hostRoot() / "Tavrina/Bin") + '/');
  installAcadCommands(window);
  installEditCommands(window);
  window.command("TBreadmdb")->trigger();
  GridModel& grid = *window.gridModel();
  auto& view = *qobject_cast<GridView*>(window.dxDBGrid1);
  ASSERT_TRUE(grid.isOpen());
  ASSERT_GT(grid.rowCount(), 0);
  for (const auto& box : ui.shown()) ADD_FAILURE() << "message: " << box.text.toStdString();
  ui.clear();
  const auto isMark = [&](int row) { return grid.text(row, "ismp").trimmed() == "1"; };

  // 1. A mark renamed in the grid; "Марка" on a part row is refused and the row stays.
  const int mark = findRow(grid, isMark);
  ASSERT_GE(mark, 0);
  const QString markHandle = grid.text(mark, "HANDLER"), markNumber = grid.text(mark, "mprefix_mpn");
  const int part = findRow(grid, [&](int row) { return !isMark(row); });
  ASSERT_GE(part, 0);
  const QModelIndex partName = grid.index(part, grid.columnOfField("mname"));
  const QString partNameBefore = grid.text(part, "mname");
  view.setCurrentIndex(partName);
  EXPECT_FALSE(grid.setData(partName, "X"));
  EXPECT_EQ(grid.text(part, "mname"), partNameBefore);
  const QModelIndex markName = grid.index(mark, grid.columnOfField("mname"));
  view.setCurrentIndex(markName);
  ASSERT_TRUE(grid.setData(markName, "БМ 1 \"А\""));

  // 2. The catalogue on a beam's profile: another profile of its class in the third grade.
  const int beam = findRow(grid, [&](int row) {
    return isMark(row) && grid.text(row, "BE_PL") == "beam" && !grid.text(row, "PROFCLASS").startsWith('_') &&
           grid.text(row, "HANDLER") != markHandle;
  });
  ASSERT_GE(beam, 0);
  const QString beamHandle = grid.text(beam, "HANDLER"), oldProfile = grid.text(beam, "PROFILE");
  QString chosen, grade;
  {
    TFprofmat catalogue(window.state(), &window);
    catalogue.setApplyTarget(&grid, beam);
    ASSERT_EQ(catalogue.LocateProfile(grid.text(beam, "PROFCLASS"), oldProfile, 1), 0);
    RecordTableModel& profiles = catalogue.profiles();
    int row = 0;
    while (row < profiles.rowCount() && (profiles.text(row, "SHORTNAME") == oldProfile || profiles.value(row, "CURMATER3").toInt() == 0)) ++row;
    ASSERT_LT(row, profiles.rowCount());
    chosen = profiles.text(row, "SHORTNAME");
    grade = profiles.headerData(profiles.columnOf("CURMATER3"), Qt::Horizontal).toString();
    catalogue.selectProfile(row, "CURMATER3");
    catalogue.ToolButton2Click();
  }
  EXPECT_EQ(grid.text(beam, "PROFILE"), chosen);
  EXPECT_EQ(window.commandState(), 0);  // the model commands wait for the next read

  // 3. Auto-marking: the renamed mark keeps its name, the others get КМД names, КМ names are the host numbers.
  MarkingOptions options;
  options.km = MarkingSource::HostNumbers;
  const MarkingRun run = runAutoMarking(grid, window.state(), options, false);
  EXPECT_FALSE(run.stopped);
  EXPECT_GT(run.written, 1);

  // 4. Purlins get a category of their own.
  CategoryTree tree = loadCategoryTree(*window.state().ADOCmdb);
  std::erase(tree, CategoryNode{"Прогон", 1});
  tree.push_back({"Прогоны", 0});
  tree.push_back({"Прогон", 1});
  saveCategories(window, tree);
  for (const auto& box : ui.shown()) ADD_FAILURE() << "message: " << box.text.toStdString();

  // Read again: every change is in the grid.
  window.command("TBreadmdb")->trigger();
  EXPECT_EQ(window.commandState(), 10);
  const int markAgain = findRow(grid, [&](int row) { return grid.text(row, "HANDLER") == markHandle; });
  ASSERT_GE(markAgain, 0);
  EXPECT_EQ(grid.text(markAgain, "mname"), "БМ 1 \"А\"");
  EXPECT_EQ(grid.text(markAgain, "KMNAME"), markNumber);
  const int beamAgain = findRow(grid, [&](int row) { return grid.text(row, "HANDLER") == beamHandle; });
  ASSERT_GE(beamAgain, 0);
  EXPECT_EQ(grid.text(beamAgain, "PROFILE"), chosen);
  EXPECT_EQ(grid.text(beamAgain, "mater_rn"), grade);
  EXPECT_FALSE(grid.text(beamAgain, "mname").isEmpty());
  const int purlin = findRow(grid, [&](int row) { return grid.text(row, "typ") == "Purlin"; });
  ASSERT_GE(purlin, 0);
  EXPECT_EQ(grid.text(purlin, "role"), "Прогон");

  // The saved drawing holds the new properties.
  testing_support::TempDir dir;
  RunningAutoCad running;
  ASSERT_GE(FindRunningAutoCAD(running), 1);
  const QString saved = pathOf(dir / "edited.dxf");
  running.application->activeDocument().saveAs(saved);
  const QStringList props = runScript(EDIT_CHECK_SCRIPT, {saved, markHandle, beamHandle});
  EXPECT_TRUE(props.contains(markHandle + " annot=БМ 1 \"А\"")) << props.join('\n').toStdString();
  EXPECT_TRUE(props.contains(markHandle + " markakm=" + markNumber)) << props.join('\n').toStdString();
  EXPECT_TRUE(props.contains(beamHandle + " mater=" + grade)) << props.join('\n').toStdString();
  EXPECT_FALSE(props.contains(beamHandle + " profile=" + oldProfile)) << props.join('\n').toStdString();

  // A new technical specification has the purlins' own column.
  ui.clear();
  const SettingsList settings{"Font1=txt.shx"};
  reports::ReportContext context;
  context.zs56 = window.state().Zs56.get();
  context.settings = &settings;
  context.acad = running.application;
  context.workDrawingName = acadCommandsOf(window)->workDrawingName();
  context.modelDrawingName = acadCommandsOf(window)->modelDrawingName();
  context.own = [&] { return window.state().ADOCmdb.get(); };
  reports::runTechnicalSpecification(context);
  for (const auto& box : ui.shown()) ADD_FAILURE() << "message: " << box.text.toStdString();
  platform::db::Connection ownDb(own);
  EXPECT_EQ(ownDb.scalar("SELECT COUNT(*) FROM categs WHERE CATEG = 'Прогоны' AND KEYY = 'Purlin'").toInt(), 1);
  const QString tsm = pathOf(dir / "tsm.dxf");
  running.application->activeDocument().saveAs(tsm);
  QString rotated;
  for (const QString& line : runScript(TSM_CHECK_SCRIPT, {tsm, own}))
    if (line.startsWith("ROTATED ")) rotated = line;
  EXPECT_TRUE(rotated.contains("|Прогоны|") || rotated.endsWith("|Прогоны")) << rotated.toStdString();
  cadhost.kill();
  cadhost.waitForFinished(5000);
}

// Tarsel's remaining statements end to end on cadhost with the sample model: the fasteners
// statement by both roads, the form-7 specifications, the weld statement, the sample of metal,
// the coating areas and the model table to Excel. Drawings are saved and read back with ezdxf,
// the workbook with openpyxl, and the figures are compared with sums made by sqlite3 alone.
#include "platform/excel/excel.h"
#include "platform/ui/scripted_ui.h"
#include "tarsel/link/model_read.h"
#include "tarsel/model/grid_model.h"
#include "tarsel/model/grid_view.h"
#include "tarsel/model/zs56.h"
#include "tarsel/reports/coating_areas.h"
#include "tarsel/reports/fasteners.h"
#include "tarsel/reports/form7.h"
#include "tarsel/reports/metal_sample.h"
#include "tarsel/reports/model_to_excel.h"
#include "tarsel/reports/weld_statement.h"
#include "platform/ui/guarded.h"
#include "tarsel/reports/elements_list.h"
#include "tarsel/reports/shipping_spec.h"
#include "tarsel/reports/shipping_statement.h"
#include "tarsel/reports/tsm_report.h"
#include "tests/support/sample_installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace tarsel;
using namespace tarsel::reports;

QString pathOf(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// The system's python3, which has ezdxf and openpyxl.
QStringList check(const QStringList& args) {
  QProcess p;
  p.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
          QStringList{QStringLiteral(STATEMENTS_CHECK_SCRIPT)} + args);
  if (!p.waitForFinished(120000) || p.exitCode() != 0) {
    ADD_FAILURE() << args.join(' ').toStdString() << "\n"
                  << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

QStringList valuesAfter(const QStringList& lines, const QString& head) {
  QStringList out;
  for (const QString& line : lines)
    if (line.startsWith(head + ' ')) out << line.mid(head.size() + 1);
  return out;
}

// The rows of a layer: "a|b|c" per row.
QStringList rowsOf(const QStringList& lines, const QString& layer) { return valuesAfter(lines, "ROW " + layer); }

double sumOfColumn(const QStringList& rows, const QStringList& starts, int column) {
  double sum = 0;
  for (const QString& r : rows)
    for (const QString& s : starts)
      if (r.startsWith(s)) sum += r.split('|').value(column).toDouble();
  return sum;
}

class Session {
 public:
  // before: drawings of the sample's Projects folder opened ahead of the model; the first of them
  // is then the working drawing.
  explicit Session(const QStringList& before = {}) : ui(platform::ui::ScriptedUi::install()), inst({.programs = true}) {
    const auto host = inst.hostRoot();
    model = pathOf(host / "Projects/frame.dxf");
    own = pathOf(host / "Tavrina/Data/vorek.mdb");
    base = pathOf(host / "Tavrina/Data/MirelBase.mdb");
    profiles = pathOf(host / "Tavrina/Data/MirelProfiles2010.mdb");
    exeFolder = pathOf(host / "Tavrina/Bin") + "/";
    std::filesystem::create_directories(host / "Shared/Support");
    QFile(pathOf(host / "Shared/Support/txt.shx")).open(QIODevice::WriteOnly);
    const auto acadFolder = inst.root() / "ProgramFiles/Autodesk/AutoCAD2010";
    std::filesystem::create_directories(acadFolder / "fonts");
    QFile(pathOf(acadFolder / "fonts/greeks.shx")).open(QIODevice::WriteOnly);
    cadhost.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // One pick per table the user places.
    QStringList args;
    for (const QString& drawing : before) args << pathOf(host / "Projects" / drawing.toStdString());
    args << model << "--headless";
    for (int i = 0; i < 8; ++i) args << "--pick" << "400,280";
    cadhost.start(pathOf(acadFolder / "ACAD.exe"), args);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 && !(lists = ConnectAutoCad()).canRead()) QThread::msleep(100);
    if (!lists.application) throw std::runtime_error("cadhost did not start");

    profileDb = std::make_unique<platform::db::Connection>(profiles);
    baseDb = std::make_unique<platform::db::Connection>(base);
    if (!ReadModel(*lists.application, lists.modelDrawingName, own).ok()) throw std::runtime_error("no model");
    ownDb = std::make_unique<platform::db::Connection>(own);

    common::HostInstallation h;
    h.target = 10;
    h.hostBinRoot = pathOf(host);
    h.hostSteelFolder = pathOf(host / "Steel") + "/";
    h.profilesDbPath = profiles;
    zs56.Init(h, base, pathOf(inst.root() / "windows"));
    zs56.setSharedConnections(baseDb.get(), profileDb.get());
    settings << "Font1=txt.shx" << "prec1=2" << "flat=-";
    context.zs56 = &zs56;
    context.settings = &settings;
    context.acad = lists.application;
    context.workDrawingName = lists.workDrawingName;
    context.workDrawingHandle = lists.workHandle;
    context.modelDrawingName = lists.modelDrawingName;
    context.own = [this] { return ownDb.get(); };
  }
  ~Session() {
    cadhost.kill();
    cadhost.waitForFinished(5000);
  }

  // Saves the working drawing and reads the layers' rows back.
  QStringList saved(const QString& name, const QStringList& layers) {
    const QString file = pathOf(dir / name.toStdString());
    lists.application->activeDocument().saveAs(file);
    return check(QStringList{"rows", file} + layers);
  }
  // What the active drawing holds, saved and read back with ezdxf: one line per layout, layer and
  // kind of entity with its count.
  QStringList content(const QString& name) {
    const QString file = pathOf(dir / name.toStdString());
    lists.application->activeDocument().saveAs(file);
    return check({"content", file});
  }
  // A picture of one statement's layer of the saved drawing, for people to look at.
  void picture(const QString& layer) {
    const auto artifacts = testing_support::binaryDir() / "artifacts";
    std::filesystem::create_directories(artifacts);
    const QString alone = pathOf(dir / (layer + ".dxf").toStdString());
    check({"only", pathOf(dir / "all.dxf"), alone, layer});
    const QString png = pathOf(artifacts / ("statement_" + layer + ".png").toStdString());
    QFile::remove(png);
    QProcess exporter;
    exporter.start(QStringLiteral(CADHOST_PROGRAM), {alone, "--headless", "--export-png", png});
    exporter.waitForFinished(30000);
  }
  void noMessages() {
    for (const auto& box : ui.shown()) ADD_FAILURE() << "message: " << box.text.toStdString();
    ui.clear();
  }

  platform::ui::ScriptedUi& ui;
  testing_support::SampleInstallation inst;
  testing_support::TempDir dir;
  QString model, own, base, profiles, exeFolder;
  QProcess cadhost;
  DrawingLists lists;
  std::unique_ptr<platform::db::Connection> profileDb, baseDb, ownDb;
  Tzs56 zs56;
  SettingsList settings;
  ReportContext context;
};

TEST(StatementsOnCadhost, EveryStatementDrawsOrExports) {
  Session s;
  const QStringList expected = check({"expected", s.own, s.base, s.profiles});
  ASSERT_FALSE(expected.isEmpty());
  const auto value = [&](const char* name) { return valuesAfter(expected, QString("EXPECTED ") + name).value(0); };

  // The fasteners statement through the add-on: "_bolts.txt" → "_bolts1.txt" → drawn by it.
  {
    QObject owner;
    int fronts = 0;  // Tarsel comes to the front when the bolts file is read, then minimises itself
    ReportContext roadContext = s.context;
    roadContext.bringProgramToFront = [&] { ++fronts; };
    FastenersFileRoad road(&owner, [&] { return roadContext; }, s.exeFolder);
    road.tickMs = 5;
    road.start();
    QElapsedTimer clock;
    clock.start();
    while (road.running() && clock.elapsed() < 30000) {
      QCoreApplication::processEvents();
      QThread::msleep(2);
    }
    EXPECT_FALSE(road.running());
    EXPECT_EQ(fronts, 1);
    s.noMessages();
    EXPECT_TRUE(QFile::exists(s.exeFolder + "_bolts1.txt"));
    const QStringList rows = rowsOf(s.saved("file_road.dxf", {"ZS_VMM"}), "ZS_VMM");
    EXPECT_EQ(sumOfColumn(rows, {"Болт", "Неопр. болт"}, 3), value("bolt-count").toDouble()) << rows.join('\n').toStdString();
    EXPECT_NEAR(sumOfColumn(rows, {"Болт", "Неопр. болт"}, 4), value("bolt-weight").toDouble(), 0.01 * rows.size());
  }

  // The same statement drawn by Tarsel, then the other statements into the working drawing.
  runFastenersStatement(s.context);
  for (int type = 1; type <= 3; ++type) DrawMarkSpecification(s.context, type);
  runMetalSample(s.context);
  EXPECT_FALSE(runWeldStatement(s.context).has_value());
  s.noMessages();
  const QStringList out = s.saved("all.dxf", {"ZS_VMM", "ZS_AC7_1", "ZS_AC7_2", "ZS_AC7_3", "ZS_VYBM", "ZS_VWS"});
  const QString all = out.join('\n');

  const QStringList vmm = rowsOf(out, "ZS_VMM");
  ASSERT_FALSE(vmm.isEmpty()) << all.toStdString();
  EXPECT_EQ(vmm.first(), "Ведомость монтажных метизов (постоянных)");
  EXPECT_EQ(sumOfColumn(vmm, {"Болт", "Неопр. болт"}, 3), value("bolt-count").toDouble()) << all.toStdString();
  EXPECT_NEAR(sumOfColumn(vmm, {"Болт", "Неопр. болт"}, 4), value("bolt-weight").toDouble(), 0.01 * vmm.size());
  EXPECT_GT(sumOfColumn(vmm, {"Гайка"}, 1), 0) << all.toStdString();

  for (int type = 1; type <= 3; ++type) {
    const QStringList ac7 = rowsOf(out, QString("ZS_AC7_%1").arg(type));
    ASSERT_FALSE(ac7.isEmpty()) << type;
    for (const QString& assembly : valuesAfter(expected, "EXPECTED assembly")) {
      const QString mark = assembly.section('|', 0, 0), qty = assembly.section('|', 1);
      bool found = false;
      for (const QString& r : ac7)
        if (r.startsWith(mark + "|") && r.split('|').value(r.split('|').size() - 2) == qty) found = true;
      EXPECT_TRUE(found) << type << " " << assembly.toStdString() << "\n" << ac7.join('\n').toStdString();
    }
    EXPECT_TRUE(ac7.join('\n').contains("ГОСТ 7798-70|Болт М16-6gx60.58|")) << ac7.join('\n').toStdString();
  }

  const QStringList vybm = rowsOf(out, "ZS_VYBM");
  EXPECT_TRUE(vybm.contains("На сварные швы:|" + value("metal-welds"))) << vybm.join('\n').toStdString();
  EXPECT_TRUE(vybm.contains("Итого:|" + value("metal-total"))) << vybm.join('\n').toStdString();

  const QStringList vws = rowsOf(out, "ZS_VWS");
  for (const QString& weld : valuesAfter(expected, "EXPECTED weld"))
    EXPECT_TRUE(vws.contains(weld)) << weld.toStdString() << "\n" << vws.join('\n').toStdString();
  for (const char* layer : {"ZS_VMM", "ZS_AC7_1", "ZS_AC7_2", "ZS_AC7_3", "ZS_VYBM", "ZS_VWS"}) s.picture(layer);

  // Coating areas: the window's sums against sqlite's.
  CoatingGrid grid;
  runCoatingAreas(
      *s.ownDb, &s.zs56, [](const QStringList& errors) { ADD_FAILURE() << errors.join('\n').toStdString(); return true; },
      [&](const CoatingGrid& g) { grid = g; });
  const QStringList coatings = valuesAfter(expected, "EXPECTED coating");
  ASSERT_EQ(grid.coatings.size(), coatings.size());
  for (qsizetype i = 0; i < coatings.size(); ++i) {
    EXPECT_EQ(grid.coatings[i], coatings[i].section('|', 0, 0));
    EXPECT_NEAR(grid.sums[size_t(i)], coatings[i].section('|', 1, 1).toDouble(), 0.01 * grid.rows.size());
    // Square metres of the same order as the parts' outlines: a catalogue read in other units
    // would miss by a factor of a thousand.
    const double rough = coatings[i].section('|', 2).toDouble();
    EXPECT_GT(grid.sums[size_t(i)], 0.7 * rough) << coatings[i].toStdString();
    EXPECT_LT(grid.sums[size_t(i)], 1.6 * rough) << coatings[i].toStdString();
  }

  // The model table to Excel, with the structure filter on: the main parts only.
  GridModel gridModel;
  gridModel.open(*s.ownDb);
  GridView view;
  view.setGridModel(&gridModel);
  gridModel.setStructureFilter(true);
  const QString output = pathOf(s.dir / "out");
  qputenv(platform::excel::Application::kOutputVariable, output.toUtf8());
  platform::excel::Application::resetForTesting();
  std::vector<int> shown;
  for (int visual = 0; visual < view.horizontalHeader()->count(); ++visual) {
    const int logical = view.horizontalHeader()->logicalIndex(visual);
    if (!view.horizontalHeader()->isSectionHidden(logical)) shown.push_back(logical);
  }
  exportModelTableToExcel(gridModel, shown);
  const QStringList books = platform::excel::Application::getActiveObject("Excel.Application")->flush();
  ASSERT_EQ(books.size(), 1);
  const QStringList sheet = check({"xlsx", books.first()});
  const QStringList header = valuesAfter(sheet, "COLUMNS").value(0).split('|');
  EXPECT_EQ(header.size(), 16) << header.join('|').toStdString();
  EXPECT_FALSE(header.contains("Эскиз"));
  const int mains = s.ownDb->scalar("SELECT COUNT(*) FROM allm WHERE ismp = '1'").toInt();
  EXPECT_EQ(valuesAfter(sheet, "ROWS").value(0).toInt(), mains);
  EXPECT_EQ(gridModel.rowCount(), mains);
  const QStringList cells = valuesAfter(sheet, "CELLS");
  for (int r = 0; r < gridModel.rowCount() && r < cells.size(); ++r)
    EXPECT_EQ(cells[r].split('|').value(0), gridModel.data(gridModel.index(r, exportedColumns(gridModel, shown)[0])).toString());
}

// The working drawing closed in AutoCAD: every statement stops with a message that says so, and
// nothing is drawn into the drawing that is active instead (the model).
TEST(StatementsOnCadhost, AClosedWorkingDrawingStopsEveryStatementAndTheModelStaysAsItWas) {
  Session s({"sheet.dxf"});
  ASSERT_EQ(s.context.workDrawingName, "sheet.dxf");
  ASSERT_EQ(s.context.modelDrawingName, "frame.dxf");
  s.lists.application->documents().item(QStringLiteral("sheet.dxf")).object().call("Close");  // no saving
  const QStringList before = s.content("before.dxf");
  ASSERT_FALSE(before.isEmpty());
  s.context.pickMarks = [](const QStringList& marks, std::function<QStringList()>) { return std::optional(marks); };
  const std::pair<const char*, std::function<void(ReportContext&)>> statements[] = {
      {"АС7 1", [](ReportContext& c) { DrawMarkSpecification(c, 1); }},
      {"АС7 3", [](ReportContext& c) { DrawMarkSpecification(c, 3); }},
      {"ТСМ", runTechnicalSpecification},
      {"ВОЭ", runShippingStatementOfModel},
      {"СОЭ", runShippingSpecDrawing},
      {"ВЭ", runElementsListPaged},
      {"ВЭ таблицей", runElementsListTable},
      {"ВММ", runFastenersStatement},
      {"ВСШ", [](ReportContext& c) { runWeldStatement(c); }},
      {"Выборка металла", runMetalSample},
  };
  for (const auto& [name, run] : statements) {
    platform::ui::guarded([&] { run(s.context); });
    ASSERT_EQ(s.ui.shown().size(), 1u) << name;
    EXPECT_TRUE(s.ui.shown()[0].text.startsWith("Рабочий чертеж sheet.dxf не открыт в AutoCAD"))
        << name << ": " << s.ui.shown()[0].text.toStdString();
    s.ui.clear();
  }
  EXPECT_EQ(s.content("after.dxf"), before);
}

}  // namespace

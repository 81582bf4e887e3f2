// The shipping documents end to end on cadhost with the sample model and its marking sheet:
// Tarsel's link reads the model, each document is drawn into the working drawing and placed by
// the user's pick (scripted points), the drawing is saved after each; the specification and the
// statement are also written to workbooks. An independent script checks the drawings with ezdxf
// and the workbooks with openpyxl against figures from sqlite3; a picture of each drawn document
// is kept as an artifact.
#include "platform/excel/excel.h"
#include "platform/ui/guarded.h"
#include "platform/ui/scripted_ui.h"
#include "tarsel/link/model_read.h"
#include "tarsel/model/zs56.h"
#include "tarsel/reports/elements_list.h"
#include "tarsel/reports/shipping_spec.h"
#include "tarsel/reports/shipping_statement.h"
#include "tests/support/sample_installation.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace tarsel;

QString pathOf(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

TEST(ShippingDocumentsOnCadhost, DrawPlaceSaveAndCheckIndependently) {
  auto& ui = platform::ui::ScriptedUi::install();
  testing_support::SampleInstallation inst({.programs = true});
  testing_support::TempDir out;
  qputenv(platform::excel::Application::kOutputVariable, pathOf(out.path()).toUtf8());
  platform::excel::Application::resetForTesting();
  const QString model = pathOf(inst.hostRoot() / "Projects/frame.dxf");
  const QString sheet = pathOf(inst.hostRoot() / "Projects/sheet.dxf");
  const QString own = pathOf(inst.hostRoot() / "Tavrina/Data/vorek.mdb");
  const QString profiles = pathOf(inst.hostRoot() / "Tavrina/Data/MirelProfiles2010.mdb");
  std::filesystem::create_directories(inst.hostRoot() / "Shared/Support");
  QFile(pathOf(inst.hostRoot() / "Shared/Support/txt.shx")).open(QIODevice::WriteOnly);

  // The marking sheet is the working drawing (opened first), the model the model drawing.
  // Picks, in order: the specification and the two statements keep their places; the paged
  // lists' first pages stand low on the sheet, so the lists take two pages; the one-table list
  // keeps its place.
  const auto acadFolder = inst.root() / "ProgramFiles/Autodesk/AutoCAD2010";
  QProcess cadhost;
  cadhost.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  cadhost.start(pathOf(acadFolder / "ACAD.exe"), {sheet, model, "--headless", "--pick", "415,292", "--pick", "415,292", "--pick",
                                                  "415,292", "--pick", "25,90", "--pick", "25,90", "--pick", "415,292"});
  DrawingLists lists;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 30000 && !(lists = ConnectAutoCad()).canRead()) QThread::msleep(100);
  ASSERT_TRUE(lists.application) << lists.message.toStdString();
  ASSERT_EQ(lists.workDrawingName, "sheet.dxf");

  ASSERT_TRUE(ReadModel(*lists.application, lists.modelDrawingName, own).ok());

  common::HostInstallation host;
  host.target = 10;
  host.hostBinRoot = pathOf(inst.hostRoot());
  host.profilesDbPath = profiles;
  Tzs56 zs56;
  zs56.Init(host, QString(), pathOf(inst.root() / "windows"));
  const SettingsList settings{"Font1=txt.shx"};
  platform::db::Connection ownDb(own);
  // The user gives the marks their КМ names first (auto-marking with the host's numbers): the
  // elements list names its groups by them.
  ownDb.execute("UPDATE allm SET KMNAME = mprefix_mpn");
  QStringList specMarks, pickedFromDrawing;
  reports::ReportContext context;
  context.zs56 = &zs56;
  context.settings = &settings;
  context.acad = lists.application;
  context.workDrawingName = lists.workDrawingName;
  context.modelDrawingName = lists.modelDrawingName;
  context.own = [&] { return &ownDb; };
  context.specMarkList = &specMarks;
  // The user ticks "По чертежу": the marks labelled on the working drawing.
  context.pickMarks = [&](const QStringList&, std::function<QStringList()> drawingMarks) -> std::optional<QStringList> {
    pickedFromDrawing = drawingMarks();
    return pickedFromDrawing;
  };

  const auto artifacts = testing_support::binaryDir() / "artifacts";
  std::filesystem::create_directories(artifacts);
  QStringList checkArguments{own, sheet};
  // Each picture shows its own document: the one drawn before goes once it is saved.
  const auto eraseLayer = [&](const QString& layer) {
    const auto sets = lists.application->activeDocument().selectionSets();
    auto set = sets.add("shipping_test");
    set.selectAll({QVariant::fromValue<qint16>(67), QVariant::fromValue<qint16>(8)}, {1, layer});
    set.erase();
    set.remove();
  };
  const auto drawAndSave = [&](const char* key, void (*run)(reports::ReportContext&), const QString& layer) {
    platform::ui::guarded([&] { run(context); });
    for (const auto& box : ui.shown()) ADD_FAILURE() << key << ": message " << box.text.toStdString();
    ui.clear();
    const QString saved = pathOf(out.path() / (std::string(key) + ".dxf"));
    lists.application->activeDocument().saveAs(saved);
    checkArguments << QString("%1=%2").arg(key, saved);
    const QString png = pathOf(artifacts / ("shipping_" + std::string(key) + ".png"));
    QFile::remove(png);
    QProcess exporter;
    exporter.start(QString::fromStdString((acadFolder / "ACAD.exe").string()), {saved, "--headless", "--export-png", png});
    EXPECT_TRUE(exporter.waitForFinished(30000)) << key;
    EXPECT_FALSE(QImage(png).isNull()) << key;
    eraseLayer(layer);
  };
  drawAndSave("soe", reports::runShippingSpecDrawing, "ZS_SOE");
  EXPECT_EQ(specMarks, pickedFromDrawing);
  EXPECT_TRUE(pickedFromDrawing.contains("К1")) << pickedFromDrawing.join(' ').toStdString();
  drawAndSave("voe", reports::runShippingStatementOfModel, "ZS_VOE");
  drawAndSave("voedwg", reports::runShippingStatementOfDrawing, "ZS_VOE");
  drawAndSave("vel", reports::runElementsListPaged, "ZS_VEL");
  drawAndSave("veldwg", reports::runElementsListOfDrawing, "ZS_VEL");
  drawAndSave("veltable", reports::runElementsListTable, "ZS_VEL");

  // The workbooks, written as Excel would keep them (the shipping specification asks AutoCAD too).
  platform::ui::guarded([&] { reports::runShippingSpecExcel(context); });
  const auto flush = [] {
    platform::excel::Application* excel = platform::excel::Application::getActiveObject("Excel.Application");
    return excel ? excel->flush() : QStringList();
  };
  QStringList books = flush();
  platform::ui::guarded([&] { reports::runShippingStatementExcel(context); });
  books << flush();
  cadhost.kill();
  cadhost.waitForFinished(5000);
  ASSERT_EQ(books.size(), 2);
  // No desktop program opens a workbook here: the user is told each one's file and folder.
  ASSERT_EQ(ui.shown().size(), 2u);
  for (qsizetype i = 0; i < 2; ++i)
    EXPECT_TRUE(ui.shown()[size_t(i)].text.contains(QFileInfo(books[i]).fileName())) << ui.shown()[size_t(i)].text.toStdString();
  checkArguments << "soexlsx=" + books[0] << "voexlsx=" + books[1];

  QProcess check;
  check.start("/usr/bin/python3", QStringList{QStringLiteral(SHIPPING_CHECK_SCRIPT)} + checkArguments);
  ASSERT_TRUE(check.waitForFinished(120000));
  const QString report = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
  EXPECT_EQ(check.exitCode(), 0) << report.toStdString();
  EXPECT_TRUE(report.contains("ALL-CHECKS-PASSED")) << report.toStdString();
  // The paged lists took two pages; the one-table list is one.
  EXPECT_TRUE(report.contains("VEL-PAGES 2")) << report.toStdString();
  EXPECT_TRUE(report.contains("VELDWG-PAGES 2")) << report.toStdString();
  EXPECT_TRUE(report.contains("VELTABLE-PAGES 1")) << report.toStdString();
}

}  // namespace

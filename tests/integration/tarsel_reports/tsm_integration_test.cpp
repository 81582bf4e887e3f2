// The technical specification of metal end to end on cadhost with the sample model: Tarsel's
// link reads the model, the report draws into the working drawing and the user's pick (a
// scripted point) places it; the saved drawing is checked with ezdxf against masses summed
// independently from the own database, and a picture of the table is kept as an artifact.
#include "platform/ui/scripted_ui.h"
#include "tarsel/link/model_read.h"
#include "tarsel/model/zs56.h"
#include "tarsel/reports/tsm_report.h"
#include "tests/support/sample_installation.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace tarsel;

QString pathOf(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

QStringList runChecks(const QString& dxf, const QString& own) {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    QProcess p;
    p.start(python, {QStringLiteral(TSM_CHECK_SCRIPT), dxf, own});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
      if (p.exitCode() != 0) ADD_FAILURE() << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
      continue;
    }
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }
  ADD_FAILURE() << "no python3 with ezdxf";
  return {};
}

QString valueAfter(const QStringList& lines, const QString& head) {
  for (const QString& line : lines)
    if (line.startsWith(head + ' ')) return line.mid(head.size() + 1);
  return {};
}

}  // namespace

TEST(TsmOnCadhost, DrawPlaceSaveAndReadBack) {
  auto& ui = platform::ui::ScriptedUi::install();
  testing_support::SampleInstallation inst({.programs = true});
  const QString model = pathOf(inst.hostRoot() / "Projects/frame.dxf");
  const QString own = pathOf(inst.hostRoot() / "Tavrina/Data/vorek.mdb");
  const QString profiles = pathOf(inst.hostRoot() / "Tavrina/Data/MirelProfiles2010.mdb");
  // The host's support folder holds the table font.
  std::filesystem::create_directories(inst.hostRoot() / "Shared/Support");
  QFile(pathOf(inst.hostRoot() / "Shared/Support/txt.shx")).open(QIODevice::WriteOnly);

  // AutoCAD as the sample installation has it, with the Greek symbols in its fonts folder.
  const auto acadFolder = inst.root() / "ProgramFiles/Autodesk/AutoCAD2010";
  ASSERT_TRUE(std::filesystem::exists(acadFolder / "ACAD.exe"));
  QProcess cadhost;
  cadhost.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  cadhost.start(pathOf(acadFolder / "ACAD.exe"), {model, "--headless", "--pick", "400,280"});
  DrawingLists lists;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 30000 && !(lists = ConnectAutoCad()).canRead()) QThread::msleep(100);
  ASSERT_TRUE(lists.application) << lists.message.toStdString();

  ASSERT_TRUE(ReadModel(*lists.application, lists.modelDrawingName, own).ok());

  common::HostInstallation host;
  host.target = 10;
  host.hostBinRoot = pathOf(inst.hostRoot());
  host.profilesDbPath = profiles;
  Tzs56 zs56;
  zs56.Init(host, QString(), pathOf(inst.root() / "windows"));
  const SettingsList settings{"Font1=txt.shx"};
  platform::db::Connection ownDb(own);
  reports::ReportContext context;
  context.zs56 = &zs56;
  context.settings = &settings;
  context.acad = lists.application;
  context.workDrawingName = lists.workDrawingName;
  context.modelDrawingName = lists.modelDrawingName;
  context.own = [&] { return &ownDb; };
  reports::runTechnicalSpecification(context);
  for (const auto& box : ui.shown()) ADD_FAILURE() << "message: " << box.text.toStdString();

  testing_support::TempDir dir;
  const QString saved = pathOf(dir / "tsm.dxf");
  lists.application->activeDocument().saveAs(saved);
  cadhost.kill();
  cadhost.waitForFinished(5000);

  const QStringList out = runChecks(saved, own);
  const QString all = out.join('\n');
  EXPECT_TRUE(out.contains("ROW ТЕХНИЧЕСКАЯ СПЕЦИФИКАЦИЯ МЕТАЛЛА НА ОБЪЕКТ")) << all.toStdString();
  EXPECT_TRUE(valueAfter(out, "ROTATED").endsWith("Общая масса, кг")) << all.toStdString();
  EXPECT_TRUE(valueAfter(out, "ROTATED").contains("|Колонны|")) << all.toStdString();
  // The object's total in the last column of "Всего масса металла" is the independent sum.
  const QString expected = valueAfter(out, "EXPECTED-TOTAL");
  ASSERT_FALSE(expected.isEmpty());
  ASSERT_GT(expected.toDouble(), 0);
  bool found = false;
  for (const QString& line : out)
    if (line.startsWith("ROW Всего масса металла|")) {
      found = true;
      EXPECT_EQ(line.section('|', -1), expected) << all.toStdString();
    }
  EXPECT_TRUE(found) << all.toStdString();
  // The user dragged the table's top-right corner (415, 292 on A3) to the picked point.
  EXPECT_EQ(valueAfter(out, "TOP-RIGHT"), "400.0 280.0") << all.toStdString();

  // A picture of the drawn table for people to look at.
  const auto artifacts = testing_support::binaryDir() / "artifacts";
  std::filesystem::create_directories(artifacts);
  const QString png = pathOf(artifacts / "tsm_table.png");
  QFile::remove(png);
  QProcess exporter;
  exporter.start(QStringLiteral(CADHOST_PROGRAM), {saved, "--headless", "--export-png", png});
  ASSERT_TRUE(exporter.waitForFinished(30000));
  EXPECT_EQ(exporter.exitCode(), 0);
  EXPECT_FALSE(QImage(png).isNull());
}

// cadhost as a process on the sample installation: Tarsel's link attaches through the
// running-object table, lists the drawings, reads the sample model (masses checked against an
// independent computation), writes a property back, saves a drawing that ezdxf audits cleanly,
// falls back to release 16.1, and copes with cadhost being killed.
#include "tarsel/link/model_read.h"
#include "tests/platform/cad/audit.h"
#include "platform/winmsg/winmsg.h"
#include "tests/support/sample_installation.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using namespace tarsel;

namespace {

// What every command says when no AutoCAD runs, with the way to find one started later.
const QString kNotRunning =
    QStringLiteral("AutoCAD не открыт или занят.\nКогда AutoCAD будет запущен, обновите список чертежей кнопкой \"...\".");

QString hostFile(const testing_support::SampleInstallation& inst, const char* rel) {
  return QString::fromStdString((inst.hostRoot() / rel).string());
}

class Cadhost {
 public:
  Cadhost(const QStringList& args) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(CADHOST_PROGRAM), args + QStringList{"--headless"});
  }
  ~Cadhost() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  // Waits until Tarsel's link sees it with a drawing open.
  DrawingLists waitForDrawings() {
    QElapsedTimer clock;
    clock.start();
    DrawingLists lists;
    while (clock.elapsed() < 30000) {
      lists = ConnectAutoCad();
      if (lists.canRead()) return lists;
      QThread::msleep(100);
    }
    ADD_FAILURE() << "cadhost did not come up: " << lists.message.toStdString();
    return lists;
  }
  QProcess& process() { return process_; }

 private:
  QProcess process_;
};

QMap<QString, double> independentMasses(const QString& dxf, const QString& profiles) {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    QProcess p;
    p.start(python, {QStringLiteral(MASSES_SCRIPT), dxf, profiles});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) continue;
    QMap<QString, double> masses;
    for (const auto& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
      masses.insert(line.section(' ', 0, 0), line.section(' ', 1).toDouble());
    return masses;
  }
  ADD_FAILURE() << "no python3 with ezdxf";
  return {};
}

QMap<QString, double> readMasses(const QString& own) {
  platform::db::Connection db(own);
  platform::db::Recordset rs(db, "SELECT mprefix_mpn, MWEIGHT FROM allm WHERE ismp = '1'");
  QMap<QString, double> masses;
  for (; !rs.eof(); rs.moveNext()) masses.insert(rs.text("mprefix_mpn"), rs.value("MWEIGHT").toDouble());
  return masses;
}

}  // namespace

TEST(CadhostSession, TarselReadsTheSampleModelAndWritesBack) {
  testing_support::SampleInstallation inst;
  const QString model = hostFile(inst, "Projects/frame.dxf");
  const QString own = hostFile(inst, "Tavrina/Data/vorek.mdb");
  const QString profiles = hostFile(inst, "Tavrina/Data/MirelProfiles2010.mdb");
  Cadhost cadhost({model});
  const DrawingLists lists = cadhost.waitForDrawings();
  ASSERT_TRUE(lists.application);
  EXPECT_EQ(lists.versionCode, 16);
  EXPECT_EQ(lists.names, QStringList{"frame.dxf"});
  EXPECT_EQ(lists.modelDrawingName, "frame.dxf");
  EXPECT_EQ(lists.workDrawingName, "frame.dxf");
  EXPECT_TRUE(lists.message.isEmpty());

  const ModelReadOutcome out = ReadModel(*lists.application, lists.modelDrawingName, own);
  ASSERT_TRUE(out.ok()) << out.message.toStdString();
  EXPECT_EQ(out.rows, 20);  // one row per part of one assembly of each of the 8 marks
  EXPECT_EQ(out.markTypes, 8);

  const QMap<QString, double> expected = independentMasses(model, profiles), got = readMasses(own);
  ASSERT_EQ(expected.keys(), got.keys());
  for (const auto& mark : expected.keys()) {
    EXPECT_GT(got[mark], 0) << mark.toStdString();
    EXPECT_NEAR(got[mark], expected[mark], 0.01) << mark.toStdString();
  }

  // An edit sent with setprop shows up in the next read.
  platform::db::Connection db(own);
  const QString handle = db.scalar("SELECT HANDLER FROM allm WHERE mprefix_mpn = 'Б1' AND ismp = '1'").toString();
  ASSERT_FALSE(handle.isEmpty());
  EXPECT_TRUE(SendCommandToActiveDrawing(*lists.application, "setprop " + handle + " \"note\" " + quotedValue("узел (2) \"А\"")));
  ASSERT_TRUE(ReadModel(*lists.application, lists.modelDrawingName, own).ok());
  EXPECT_EQ(db.scalar("SELECT NOTE FROM allm WHERE HANDLER = ?", {handle}).toString(), "узел (2) \"А\"");

  // The drawing saved by cadhost passes ezdxf's audit and keeps the edit.
  testing_support::TempDir dir;
  const QString saved = QString::fromStdString((dir / "saved.dxf").string());
  lists.application->activeDocument().saveAs(saved);
  EXPECT_TRUE(cad_testing::ezdxfAudit(saved).contains("note=узел (2) \"А\""));

  // Commands arrive as WM_COPYDATA at the main window only from the Lumex that cadhost started
  // (tests/integration/kora_transfer): another process of this user is refused, and nothing runs.
  db.execute("DELETE FROM info");
  const auto window = platform::winmsg::findWindow("AfxMDIFrame70", "");
  ASSERT_NE(window, 0u);
  QByteArray payload(512, '\0');
  const QString text = "aimdb ";
  memcpy(payload.data(), text.utf16(), text.size() * 2);
  EXPECT_EQ(platform::winmsg::sendCopyData(window, 0, 1, payload).status, platform::winmsg::SendResult::Status::Refused);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM info").toInt(), 0);

  // Killed mid-session: the next refresh says so at once, and a read does not hang.
  cadhost.process().kill();
  cadhost.process().waitForFinished(5000);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(ConnectAutoCad().message, kNotRunning);
  const ModelReadOutcome gone = ReadModel(*lists.application, lists.modelDrawingName, own);
  EXPECT_FALSE(gone.ok());
  EXPECT_EQ(gone.message, kNotRunning);
  EXPECT_LT(clock.elapsed(), 10000);

  // A new cadhost takes over the registration the killed one left behind.
  Cadhost again({model});
  EXPECT_EQ(again.waitForDrawings().names, QStringList{"frame.dxf"});
}

TEST(CadhostSession, FallsBackToRelease161AndNamesSecondDrawings) {
  testing_support::SampleInstallation inst;
  const QString model = hostFile(inst, "Projects/frame.dxf");
  testing_support::TempDir dir;
  const QString copy = QString::fromStdString((dir / "frame.dxf").string());
  ASSERT_TRUE(QFile::copy(model, copy));
  Cadhost cadhost({"--release", "16.1", model, copy});
  const DrawingLists lists = cadhost.waitForDrawings();
  EXPECT_EQ(lists.versionCode, 161);
  EXPECT_EQ(lists.names, (QStringList{"frame.dxf", "frame.dxf:2"}));
  EXPECT_EQ(lists.modelDrawingName, "frame.dxf:2");  // the active one: opened last
  QString message;
  EXPECT_EQ(ActivateDrawing(*lists.application, "", lists.modelDrawingName, &message), 254);
  EXPECT_EQ(message, "Повтор названий открытых чертежей: frame.dxf");
}

TEST(CadhostExport, WritesPngAndSvgOfTheActiveDrawing) {
  testing_support::SampleInstallation inst;
  testing_support::TempDir dir;
  const QString png = QString::fromStdString((dir / "frame.png").string());
  const QString svg = QString::fromStdString((dir / "frame.svg").string());
  QProcess p;
  p.start(QStringLiteral(CADHOST_PROGRAM), {hostFile(inst, "Projects/frame.dxf"), "--export-png", png, "--export-svg", svg});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0);
  QImage image(png);
  EXPECT_EQ(image.width(), 2000);
  QFile file(svg);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray content = file.readAll();
  EXPECT_TRUE(content.contains("<svg"));
  EXPECT_TRUE(content.contains("<polyline") || content.contains("<path"));
}

TEST(CadhostSession, CountsTheMarkLabelsOfTheWorkingDrawing) {
  testing_support::SampleInstallation inst;
  Cadhost cadhost({hostFile(inst, "Projects/frame.dxf"), hostFile(inst, "Projects/sheet.dxf")});
  const DrawingLists lists = cadhost.waitForDrawings();
  ASSERT_EQ(lists.names, (QStringList{"frame.dxf", "sheet.dxf"}));
  EXPECT_EQ(lists.workDrawingName, "frame.dxf");  // always the first drawing
  QString message;
  EXPECT_EQ(ActivateDrawing(*lists.application, "sheet.dxf", lists.modelDrawingName, &message), 0);
  EXPECT_EQ(ActivateDrawing(*lists.application, "frame.dxf", lists.modelDrawingName, &message), 1);
  EXPECT_EQ(ActivateDrawing(*lists.application, "sheet.dxf", lists.modelDrawingName, &message), 1);
  ASSERT_TRUE(TrySendCommandToActiveDrawing(*lists.application, "GetLabels 2"));
  platform::db::Connection db(hostFile(inst, "Tavrina/Data/vorek.mdb"));
  platform::db::Recordset rs(db, "SELECT name FROM dwgmarks");
  QStringList names;
  for (; !rs.eof(); rs.moveNext()) names << rs.text("name");
  EXPECT_EQ(names, (QStringList{"10xБ1", "5xГ1", "12xК1", "ЛМ1", "40xП1", "12xР1", "4xС1", "4xС2"}));
}

// Without any display: headless runs and exports need none, and a file that is not DXF is named
// with what is wrong with it.
TEST(CadhostProgram, RunsWithoutADisplayAndNamesAFileThatIsNotDxf) {
  testing_support::SampleInstallation inst;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
  const QString notes = hostFile(inst, "Projects/notes.dxf"), png = hostFile(inst, "Projects/notes.png");
  {
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Meeting notes\nsecond line\n");
  }
  QProcess exporter;
  exporter.setProcessEnvironment(env);
  exporter.start(QStringLiteral(CADHOST_PROGRAM), {"--export-png", png, notes});
  ASSERT_TRUE(exporter.waitForFinished(30000));
  const QString errors = QString::fromUtf8(exporter.readAllStandardError());
  EXPECT_EQ(exporter.exitStatus(), QProcess::NormalExit) << errors.toStdString();
  EXPECT_TRUE(errors.contains(notes + ": not a DXF drawing (bad group code at line 1)")) << errors.toStdString();

  QProcess headless;
  headless.setProcessEnvironment(env);
  headless.start(QStringLiteral(CADHOST_PROGRAM), {"--headless", hostFile(inst, "Projects/frame.dxf")});
  QString out;
  QElapsedTimer clock;
  clock.start();
  while (!out.contains("cadhost: main window") && headless.state() != QProcess::NotRunning && clock.elapsed() < 30000) {
    headless.waitForReadyRead(200);
    out += QString::fromUtf8(headless.readAllStandardOutput());
  }
  EXPECT_TRUE(out.contains("cadhost: main window")) << out.toStdString() << headless.readAllStandardError().toStdString();
  headless.kill();
  headless.waitForFinished(5000);
}

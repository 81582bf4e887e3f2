// The shipping documents on a model of about 100,000 objects (the sample frame building with
// marks of their own per frame, written by the add-on in process):
//  - the elements list drawn as one table through cadhost's automation channel, against the
//    same drawing made through the in-process drawing model (counter "ratio"; goal: at most 3);
//  - the specification of shipping elements for 500 marks (reading allm and all_1 and building
//    the lines), against one plain SQL query streaming the same allm rows (goal: at most 3).
#include "cadhost/sample_model/frame_model.h"
#include "platform/cad/facades.h"
#include "platform/cad/session.h"
#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "tarsel/addon/model_export.h"
#include "tarsel/reports/elements_list.h"
#include "tarsel/reports/shipping_spec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace tarsel::reports;

constexpr int kFrames = 1460;  // about 100,000 objects
constexpr int kSpecMarks = 500;

struct Model {
  QTemporaryDir dir;
  QString own, binRoot;
  QStringList velLines;
  QStringList marks;
};

const Model& model() {
  static Model m = [] {
    Model m;
    m.own = m.dir.filePath("vorek.mdb");
    m.binRoot = m.dir.filePath("host");
    QDir().mkpath(m.binRoot + "/Shared/Support");
    QFile(m.binRoot + "/Shared/Support/txt.shx").open(QIODevice::WriteOnly);
    QDir().mkpath(m.binRoot + "/Tavrina/Bin/Blocks");
    QFile::copy(QStringLiteral(SAMPLES_DIR) + "/host/Tavrina/Bin/Blocks/Dvutavr.dwg", m.binRoot + "/Tavrina/Bin/Blocks/Dvutavr.dwg");
    auto db = platform::db::Connection::create(m.own.toStdString());
    QFile schema(QStringLiteral(SAMPLES_DIR) + "/databases/Tavrina/Data/vorek.mdb/10-tarsel-schema.sql");
    schema.open(QIODevice::ReadOnly);
    db.executeScript(QString::fromUtf8(schema.readAll()));
    cadhost::samples::FrameModelOptions options;
    options.frames = kFrames;
    options.marksPerFrame = true;
    tarsel::addon::exportModel(*cadhost::samples::buildFrameModel(options), db, 10);
    // Tarsel's model read gives main parts their sketch kind.
    db.execute("UPDATE allm SET ESKIZ = 'Dvutavr' WHERE ismp = '1'");
    m.velLines = BuildElementsList(readElementsListRows(db), std::nullopt, true);
    platform::db::Reader names(db, "SELECT mname FROM allm WHERE ismp = '1' ORDER BY sortt");
    while (names.next() && m.marks.size() < kSpecMarks) m.marks << names.text(0);
    return m;
  }();
  return m;
}

// Draws the list (its first `lines` lines; 0: all) as one table into the application's active
// drawing; the seconds it took.
double drawTable(const platform::cad::api::Application& app, int lines) {
  const auto start = std::chrono::steady_clock::now();
  DrawEnvironment env;
  env.hostBinRoot = model().binRoot;
  MyAcadDraw draw(env);
  draw.AttachDocument(app, QString());
  Tspecparams params;
  params.fontFile = "txt.shx";
  if (draw.Start(kCodeVel, elementsListWidths(), 9, params) != 0) throw std::runtime_error("no font");
  const QStringList& all = model().velLines;
  drawElementsTable(draw, lines > 0 ? all.mid(0, lines) : all, 0);
  draw.Close();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ElementsListThroughCadhost(benchmark::State& state) {
  int argc = 1;
  char name[] = "bench";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  const Model& m = model();
  QTemporaryDir runtime;
  qputenv("STEELSUITE_RUNTIME", runtime.path().toUtf8());
  QProcess cadhost;
  cadhost.start(QStringLiteral(CADHOST_PROGRAM), {"--headless"});
  platform::cad::api::Application remote;
  for (int i = 0; i < 300 && remote.isNull(); ++i) {
    try {
      remote = platform::cad::api::Application::attach("AutoCAD.Application.16");
    } catch (const std::exception&) {
      QThread::msleep(100);
    }
  }
  if (remote.isNull()) {
    state.SkipWithError("cadhost did not start");
    return;
  }
  double remoteSeconds = 0, localSeconds = 0;
  for (auto _ : state) {
    remoteSeconds += drawTable(remote, int(state.range(0)));
    platform::cad::Session session;
    session.open(std::make_unique<platform::cad::Drawing>());
    localSeconds += drawTable(platform::cad::api::Application::inProcess(session), int(state.range(0)));
  }
  cadhost.kill();
  cadhost.waitForFinished();
  state.counters["lines"] = double(state.range(0) > 0 ? state.range(0) : m.velLines.size());
  state.counters["remote_s"] = remoteSeconds / double(state.iterations());
  state.counters["in_process_s"] = localSeconds / double(state.iterations());
  state.counters["ratio"] = remoteSeconds / localSeconds;
}
// The first 1,000 lines (the ratio does not depend on the length: every entity is a round trip),
// and the whole list.
BENCHMARK(BM_ElementsListThroughCadhost)->Arg(1000)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ShippingSpecVsPlainQuery(benchmark::State& state) {
  const Model& m = model();
  platform::db::Connection own(m.own);
  double specSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const ShippingSpecResult shippingSpec =
        BuildShippingSpec(readShippingPartRows(own), readShippingWeldRows(own, 20015), m.marks, ShippingSpecSettings{});
    benchmark::DoNotOptimize(shippingSpec.lines.size());
    specSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (shippingSpec.code != 0) state.SkipWithError(shippingSpec.message.toStdString().c_str());

    start = std::chrono::steady_clock::now();
    platform::db::Reader rows(own, "SELECT mname, mprefix_mpn, qty, HANDLER, ismp, BE_PL, LENGTH, WIDTH, THICK, mprefix_spn, "
                                   "NOTE, MATER, PROFILE, PROFCLASS, WEIGHT FROM allm ORDER BY sortt, rowid");
    qint64 n = 0;
    while (rows.next())
      for (int c = 0; c < rows.columnCount(); ++c) n += rows.utf8(c).size();
    benchmark::DoNotOptimize(n);
    plainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["marks"] = double(m.marks.size());
  state.counters["ratio"] = specSeconds / plainSeconds;
}
BENCHMARK(BM_ShippingSpecVsPlainQuery)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

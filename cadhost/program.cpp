// The CAD stand-in program: plays the running AutoCAD with the host product and the add-ons the
// caller loads: opens the DXF drawings named on its command line, registers as
// "AutoCAD.Application.<release>", and serves automation calls and sent commands.
#include "cadhost/program.h"

#include "cadhost/command_window.h"
#include "cadhost/drawing_render.h"
#include "cadhost/host_application.h"
#include "cadhost/main_window.h"
#include "common/hostpath.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

namespace {

int exportAndQuit(cadhost::HostApplication& app, const QString& png, const QString& svg) {
  auto* doc = app.session().active();
  QTextStream err(stderr);
  if (!doc) {
    err << "cadhost: no drawing to export\n";
    return 1;
  }
  QString error;
  const QSize size(2000, 1414);
  if (!png.isEmpty() && !cadhost::exportPng(*doc->drawing, png, size, &error)) err << "cadhost: " << error << '\n';
  if (!svg.isEmpty() && !cadhost::exportSvg(*doc->drawing, svg, size, &error)) err << "cadhost: " << error << '\n';
  return error.isEmpty() ? 0 : 1;
}

// AutoCAD's own switches ("/nologo", and "/p <profile>", "/b <script>", ... with a value), as a
// launcher passes them: taken off before the options of this program are read.
QStringList withoutAutoCadSwitches(const QStringList& args) {
  static const QStringList kWithValue = {"/p", "/b", "/t", "/s", "/v", "/set", "/layout"};
  QStringList kept;
  for (int i = 0; i < args.size(); ++i) {
    const QString a = args[i].toLower();
    if (a == "/nologo" || a == "/nossm" || a == "/r") continue;
    if (kWithValue.contains(a)) {
      ++i;
      continue;
    }
    kept << args[i];
  }
  return kept;
}

// Without a window no display is needed: headless runs and exports use the offscreen platform
// unless the caller chose one.
void chooseOffscreenWhenHeadless(int argc, char** argv) {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
  for (int i = 1; i < argc; ++i) {
    const QByteArray a(argv[i]);
    if (a == "--headless" || a == "-headless" || a.startsWith("--export-") || a.startsWith("-export-")) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
      return;
    }
  }
}

}  // namespace

namespace cadhost {

int runProgram(int argc, char** argv, const std::function<void(CommandLine&)>& loadAddOns) {
  chooseOffscreenWhenHeadless(argc, argv);
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("cadhost");
  QCommandLineParser parser;
  parser.setApplicationDescription("CAD stand-in: plays AutoCAD with the host product and its add-ons.");
  parser.addHelpOption();
  parser.addPositionalArgument("drawings", "DXF drawings to open.", "[drawing.dxf...]");
  const QCommandLineOption release("release", "AutoCAD release to register as (16, 16.1, 16.2).", "release", "16");
  const QCommandLineOption headless("headless", "Show no window; the command history goes to standard output.");
  const QCommandLineOption pick("pick", "A point x,y that answers the next pick (repeatable).", "x,y");
  const QCommandLineOption png("export-png", "Export the active drawing as PNG and quit.", "file");
  const QCommandLineOption svg("export-svg", "Export the active drawing as SVG and quit.", "file");
  parser.addOptions({release, headless, pick, png, svg});
  parser.process(withoutAutoCadSwitches(QApplication::arguments()));

  cadhost::HostApplication app;
  app.setRelease(parser.value(release));
  for (const auto& p : parser.values(pick)) {
    const auto point = cadhost::parsePoint(p);
    if (!point) parser.showHelp(2);
    app.addScriptedPick(*point);
  }
  loadAddOns(app.commandLine());
  QStringList drawings;
  for (const auto& d : parser.positionalArguments()) drawings << (QFileInfo::exists(d) ? d : common::hostpath::toNative(d));
  const QStringList errors = app.open(drawings);
  for (const auto& e : errors) QTextStream(stderr) << "cadhost: " << e << '\n';
  // As AutoCAD does, start with a new drawing when none was named.
  if (drawings.isEmpty()) app.session().open(std::make_unique<platform::cad::Drawing>());
  if (parser.isSet(png) || parser.isSet(svg)) return exportAndQuit(app, parser.value(png), parser.value(svg));

  // As with AutoCAD, a second instance runs on but is not the one programs attach to.
  QString error;
  const bool registered = app.registerRunning(parser.value(release), &error);
  if (!registered) QTextStream(stderr) << "cadhost: not registered: " << error << '\n';
  cadhost::MainWindow window(app);
  cadhost::CommandWindow commandWindow(app, window.autoCadCaption());
  QObject::connect(&app, &cadhost::HostApplication::changed, &window, [&] { commandWindow.setCaption(window.autoCadCaption()); });
  if (parser.isSet(headless)) {
    QObject::connect(&app, &cadhost::HostApplication::historyLine, [](const QString& line) {
      QTextStream(stdout) << line << Qt::endl;
    });
  } else {
    window.show();
  }
  if (registered) QTextStream(stdout) << "cadhost: registered as " << cadhost::HostApplication::progId(parser.value(release)) << Qt::endl;
  if (commandWindow.isValid())
    QTextStream(stdout) << "cadhost: main window " << platform::winmsg::toHex(commandWindow.handle()) << Qt::endl;
  else
    QTextStream(stderr) << "cadhost: main window not registered: " << commandWindow.errorString() << '\n';
  return qapp.exec();
}

}  // namespace cadhost

// Wiring of the session, the command line, the automation server and scripted picks.
#include "cadhost/host_application.h"

#include "cadhost/builtin_commands.h"
#include "cadhost/kora_read.h"
#include "platform/cad/dxf.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

namespace cadhost {

namespace {
constexpr int kScriptedPickDelayMs = 300;
}

HostApplication::HostApplication(QObject* parent) : QObject(parent) {
  session_.programFolder = QCoreApplication::applicationDirPath();
  session_.runCommand = [this](platform::cad::OpenDocument& doc, const QString& text) { commandLine_.run(doc, text); };
  session_.quiescent = [this] { return commandLine_.quiescent(); };
  session_.changed = [this] { emit changed(); };
  session_.zoomExtents = [this] { emit zoomExtentsRequested(); };
  commandLine_.echo = [this](const QString& line) { emit historyLine(line); };
  commandLine_.pickRequested = [this] {
    emit pickRequested(commandLine_.pickPrompt());
    schedulePick();
  };
  commandLine_.finished = [this](platform::cad::OpenDocument&) { emit changed(); };
  installAutoCadCommands(commandLine_);
  installHostCommands(commandLine_);
  installKoraRead(commandLine_);
  dispatcher_ = std::make_shared<platform::cad::SessionDispatcher>(session_);
}

HostApplication::~HostApplication() = default;

QStringList HostApplication::open(const QStringList& files) {
  QStringList errors;
  for (const auto& file : files) {
    try {
      session_.open(platform::cad::readDxfFile(QFileInfo(file).absoluteFilePath()));
    } catch (const std::exception& e) {
      errors << QString::fromUtf8(e.what());
    }
  }
  return errors;
}

QString HostApplication::productName(const QString& release) {
  if (release == "16") return QStringLiteral("AutoCAD 2004");
  if (release == "16.1") return QStringLiteral("AutoCAD 2005");
  if (release == "16.2") return QStringLiteral("AutoCAD 2006");
  return "AutoCAD (R" + release + ")";
}

bool HostApplication::registerRunning(const QString& release, QString* error) {
  server_ = std::make_unique<platform::automation::Server>(progId(release), *dispatcher_);
  if (server_->registerObject()) return true;
  if (error) *error = server_->errorString();
  server_.reset();
  return false;
}

void HostApplication::runCommandMessage(const QString& text) {
  if (commandMessageHook) {
    commandMessageHook(text);
    return;
  }
  if (auto* doc = session_.active()) commandLine_.run(*doc, text);
}

void HostApplication::schedulePick() {
  if (scriptedPicks_.isEmpty()) return;
  const Point p = scriptedPicks_.takeFirst();
  QTimer::singleShot(kScriptedPickDelayMs, this, [this, p] { commandLine_.pick(p); });
}

}  // namespace cadhost

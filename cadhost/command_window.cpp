// The main window's endpoint, its command messages and the Lumex it trusts.
#include "cadhost/command_window.h"

#include "cadhost/kora_read.h"
#include "common/hostpath.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "transfer/core/messages.h"

#include <QCoreApplication>

#include <optional>

namespace cadhost {

namespace {

// The class name AutoCAD's main window registers.
constexpr const char* kMainWindowClass = "AfxMDIFrame70";
// How often the window looks whether the Lumex it trusts still runs.
constexpr int kLumexWatchMs = 500;

// The program "koraimport" starts: lumex in the host product's program folder.
std::optional<QString> lumexProgram(QString* error) {
  const QString key = common::environmentKey(kHostTarget);
  const auto bin = platform::registry::Registry::fromEnvironment().getString(
      platform::registry::Hive::LocalMachine, key.toStdString(), common::kBinPathValue);
  if (!bin || bin->empty()) {
    if (error) *error = QString("The host product's program folder is not set (HKEY_LOCAL_MACHINE%1, \"%2\")").arg(key, common::kBinPathValue);
    return std::nullopt;
  }
  return common::hostpath::join(QString::fromStdString(*bin), QString(common::kBinSubFolder) + "lumex");
}

}  // namespace

CommandWindow::CommandWindow(HostApplication& app, const QString& caption, QObject* parent)
    : QObject(parent), app_(app), endpoint_(kMainWindowClass, caption) {
  trust(0);
  endpoint_.onCopyData = [this](platform::winmsg::Hwnd, quint32, const QByteArray& payload) -> qint64 {
    const auto text = transfer::decodeCadCommand(payload);
    if (!text) return 0;
    // Lumex sends one command and closes: the trust ends with it.
    trust(0);
    app_.runCommandMessage(*text);
    return 1;
  };
  connect(&endpoint_, &platform::winmsg::Endpoint::refused, this,
          [this](const QString& why) { app_.report("A command message was refused: " + why + '.'); });
  lumexWatch_.setInterval(kLumexWatchMs);
  connect(&lumexWatch_, &QTimer::timeout, this, &CommandWindow::checkLumex);
  app_.commandLine().define("koraimport", [this](CommandRun&) { startLumex(); });
}

void CommandWindow::startLumex() {
  if (!endpoint_.isValid()) throw CommandError("The main window is not registered: " + endpoint_.errorString());
  if (lumexPid_) throw CommandError("The analysis-model import is running already.");
  QString error;
  const auto program = lumexProgram(&error);
  if (!program) throw CommandError(error);
  const auto pid = platform::process::startDetached(
      *program, {QString::number(kHostTarget), platform::winmsg::toHex(endpoint_.handle())}, {}, nullptr, &error);
  if (!pid) throw CommandError(error);
  trust(*pid);
  app_.report(QString("Lumex started (process %1): choose the analysis project in its window.").arg(*pid));
}

// pid 0: no other process may send; this process's own messages are served directly anyway.
void CommandWindow::trust(qint64 pid) {
  lumexPid_ = pid;
  endpoint_.setExpectedPeer(pid ? pid : QCoreApplication::applicationPid());
  if (pid) lumexWatch_.start();
  else lumexWatch_.stop();
}

void CommandWindow::checkLumex() {
  if (!platform::process::isProcessAlive(lumexPid_)) trust(0);
}

}  // namespace cadhost

// The CAD stand-in as a whole, without its window: the open drawings, the command line with
// AutoCAD's and the host product's commands, the automation server registered as
// "AutoCAD.Application.<release>", scripted picks for tests, and commands arriving by
// WM_COPYDATA at the main window.
#pragma once

#include "cadhost/command_line.h"
#include "platform/automation/server.h"
#include "platform/cad/session.h"
#include "platform/cad/session_dispatcher.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

namespace cadhost {

class HostApplication : public QObject {
  Q_OBJECT
 public:
  explicit HostApplication(QObject* parent = nullptr);
  ~HostApplication() override;

  platform::cad::Session& session() { return session_; }
  CommandLine& commandLine() { return commandLine_; }
  std::shared_ptr<platform::automation::Dispatcher> dispatcher() const { return dispatcher_; }

  // Opens DXF drawings; the last one opened is active. Returns one message per file that failed.
  QStringList open(const QStringList& files);
  // Registers "AutoCAD.Application." + release in the running-object table.
  bool registerRunning(const QString& release, QString* error);
  static QString progId(const QString& release) { return "AutoCAD.Application." + release; }
  // The product a release plays: "AutoCAD 2004" (16), "AutoCAD 2005" (16.1), "AutoCAD 2006" (16.2).
  static QString productName(const QString& release);
  // The release this application plays (the window titles name it); "16" until set.
  void setRelease(const QString& release) { release_ = release; }
  const QString& release() const { return release_; }

  // Points that answer the next picks, each after a short pause (so callers can see the
  // application busy meanwhile), as a user clicking in the view would.
  void addScriptedPick(const Point& p) { scriptedPicks_.append(p); }

  // Command text that arrived as a window message: runs in the active drawing. The default;
  // set commandMessageHook to handle such texts otherwise.
  void runCommandMessage(const QString& text);
  std::function<void(const QString&)> commandMessageHook;

  // A line for the command history from outside a command.
  void report(const QString& line) { emit historyLine(line); }

 signals:
  void changed();
  void zoomExtentsRequested();
  void historyLine(const QString& line);
  void pickRequested(const QString& prompt);

 private:
  void schedulePick();

  QString release_ = QStringLiteral("16");

  platform::cad::Session session_;
  CommandLine commandLine_;
  std::shared_ptr<platform::cad::SessionDispatcher> dispatcher_;
  std::unique_ptr<platform::automation::Server> server_;
  QList<Point> scriptedPicks_;
};

}  // namespace cadhost

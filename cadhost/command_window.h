// AutoCAD's main window as other programs reach it, and the host product's command that starts
// the analysis-model transfer through it.
//
// The window registers as "AfxMDIFrame70" with AutoCAD's caption. A WM_COPYDATA message to it
// carries a command text in UTF-16 (up to the first zero character) that runs in the active
// drawing, as Lumex sends "kora11 ". Only a Lumex that this program started may send: "koraimport"
// starts "<host bin folder>/Tavrina/Bin/lumex <target> <this window's handle in hex>" and trusts
// that process for one command, until it ends at the latest; every other process, of this user
// or not, is refused, also when no Lumex runs.
#pragma once

#include "cadhost/host_application.h"
#include "platform/winmsg/endpoint.h"

#include <QObject>
#include <QTimer>

namespace cadhost {

class CommandWindow : public QObject {
  Q_OBJECT
 public:
  // Registers the window and defines "koraimport" on the application's command line.
  CommandWindow(HostApplication& app, const QString& caption, QObject* parent = nullptr);

  bool isValid() const { return endpoint_.isValid(); }
  QString errorString() const { return endpoint_.errorString(); }
  platform::winmsg::Hwnd handle() const { return endpoint_.handle(); }
  void setCaption(const QString& caption) { endpoint_.setCaption(caption); }

 private:
  void startLumex();
  void trust(qint64 pid);
  void checkLumex();

  HostApplication& app_;
  platform::winmsg::Endpoint endpoint_;
  QTimer lumexWatch_;
  qint64 lumexPid_ = 0;  // the Lumex "koraimport" started while it is trusted
};

}  // namespace cadhost

// Program body: mode, single instance, windows of the mode, message loop.
#include "tarsel/model/program_body.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLockFile>
#include <QMenu>
#include <QThread>

#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/ui/events.h"
#include "platform/ui/qt_translations.h"
#include "platform/winmsg/endpoint.h"
#include "platform/winmsg/winmsg.h"
#include "tarsel/model/main_window_extensions.h"
#include "tarsel/model/main_window.h"
#include "tarsel/model/messages.h"

namespace tarsel {

namespace winmsg = platform::winmsg;

ProgramMode modeOfArguments(const QStringList& arguments) {
  return arguments.value(1) == QLatin1String("bd") ? ProgramMode::Catalogue : ProgramMode::Normal;
}

QString titleOfMode(ProgramMode mode) {
  return QString::fromUtf8(mode == ProgramMode::Catalogue ? kCatalogueTitle : kMainTitle);
}

ProgramWindows::ProgramWindows() = default;
ProgramWindows::~ProgramWindows() {
  endpoint.reset();
  catalogue.reset();
  main.reset();
}

bool ProgramWindows::hostMissing() const { return main && main->state().HostTarget < 0; }

std::unique_ptr<ProgramWindows> createProgramWindows(ProgramMode mode, const platform::registry::Registry& registry,
                                                     const QString& exeFolder) {
  auto windows = std::make_unique<ProgramWindows>();
  const QString title = titleOfMode(mode);
  // The endpoint comes first, so that a second start finds this instance while it starts up.
  windows->endpoint = std::make_unique<winmsg::Endpoint>(
      QString::fromLatin1(mode == ProgramMode::Catalogue ? "TFprofmat" : "TFall"), title);
  ProgramWindows* w = windows.get();
  windows->endpoint->onMessage = [w](quint32 message, quint64, qint64) {
    if (w->main) w->main->AppMessage(message);
  };

  // Boxes of the start-up (AutoCAD not found, say) carry the program's title as the later ones do.
  setApplicationTitle(QString::fromUtf8(mode == ProgramMode::Catalogue ? kCatalogueApplicationTitle : kMainApplicationTitle));
  windows->main = std::make_unique<TFall>(registry, exeFolder);
  TFall& main = *windows->main;
  if (mode == ProgramMode::Catalogue) {
    if (main.state().HostTarget < 0) return windows;
    windows->catalogue = makeCatalogueWindow(main.state());
    if (!windows->catalogue) return windows;
    windows->catalogue->setWindowTitle(title);
    windows->catalogue->show();
    main.state().CatalogueMode = 1;
    main.setCatalogueWindow(windows->catalogue.get());
  } else {
    main.setWindowTitle(title);
    main.helpMenu()->menuAction()->setVisible(false);
    main.show();
  }
  return windows;
}

namespace {

// How long the running instance may take to take the restore message before this start says
// that it does not answer.
constexpr int kAnswerWaitMs = 10000;

enum class RunningInstance { Restored, NotAnswering, None };

// Hands the restore message to the running instance of the mode and waits until its message
// loop has taken it; None when no instance shows up while the lock stays taken for the whole
// wait, or the lock is let go meanwhile.
RunningInstance restoreRunningInstance(const QString& title, QLockFile* lock) {
  QDeadlineTimer deadline(30000);
  while (!deadline.hasExpired()) {
    const winmsg::Hwnd running = winmsg::findWindow(QString(), title);
    if (running && winmsg::postMessage(running, kRestoreMessage, 0, 0)) {
      // Only a running message loop answers a message sent; a frozen instance leaves it unanswered.
      const auto answer = winmsg::sendCopyData(running, 0, 0, {}, kAnswerWaitMs).status;
      return answer == winmsg::SendResult::Status::TimedOut ? RunningInstance::NotAnswering : RunningInstance::Restored;
    }
    if (lock && lock->tryLock(0)) return RunningInstance::None;  // the other start gave up: this one goes on
    QThread::msleep(50);
  }
  return RunningInstance::NotAnswering;
}

}  // namespace

int ProgramBody(int argc, char** argv) {
  QApplication app(argc, argv);
  // Qt's own dialogs and buttons speak the program's language where Qt's translation is installed.
  platform::ui::installQtTranslations(QStringLiteral("ru"));
  // AutoCAD writes the program's database too: waits for its locks keep the windows painted.
  platform::ui::paintWhileDatabasesWait();
  const ProgramMode mode = modeOfArguments(app.arguments());
  const QString title = titleOfMode(mode);

  // One instance per mode: the lock closes the gap between looking for the window and
  // registering one, so two starts at the same moment cannot both go on.
  QString error;
  const QString runtime = winmsg::runtimeFolder(&error);
  std::unique_ptr<QLockFile> lock;
  if (!runtime.isEmpty()) {
    lock = std::make_unique<QLockFile>(
        QDir(runtime).filePath(mode == ProgramMode::Catalogue ? QStringLiteral("tarsel-bd.lock")
                                                              : QStringLiteral("tarsel.lock")));
    lock->setStaleLockTime(0);  // held for the life of the process; stale only when its owner died
    if (!lock->tryLock(0)) {
      const RunningInstance running = restoreRunningInstance(title, lock.get());
      if (running == RunningInstance::NotAnswering) {
        setApplicationTitle(QString::fromUtf8(mode == ProgramMode::Catalogue ? kCatalogueApplicationTitle : kMainApplicationTitle));
        ShowInfo(QString::fromUtf8(kRunningInstanceNotAnswering));
      }
      if (running != RunningInstance::None) return 0;
    }
  } else if (const winmsg::Hwnd running = winmsg::findWindow(QString(), title)) {
    winmsg::postMessage(running, kRestoreMessage, 0, 0);
    return 0;
  }

  const auto registry = platform::registry::Registry::fromEnvironment();
  auto windows = createProgramWindows(mode, registry, platform::process::programFolder() + QLatin1Char('/'));
  if (mode == ProgramMode::Catalogue) {
    if (windows->hostMissing()) {
      ShowInfo(hostMissingText(windows->main->state().host));
      return 0;
    }
    const QStringList problems = windows->main->state().takeProblems();
    if (!problems.isEmpty()) ShowInfo(problems.join(QLatin1Char('\n')));
  }
  return app.exec();
}

}  // namespace tarsel

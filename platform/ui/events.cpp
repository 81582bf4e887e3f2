// DoEvents with a re-entrancy guard, the wait cursor, and painting while a database waits.
#include "platform/ui/events.h"

#include "platform/db/db.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <optional>

namespace platform::ui {
namespace {

// Handles pending events once, unless a call is running already (the DoEvents guard).
bool processGuarded(QEventLoop::ProcessEventsFlags flags) {
  static bool running = false;
  if (running || !QCoreApplication::instance()) return false;
  running = true;
  QCoreApplication::processEvents(flags);
  running = false;
  return true;
}

// Keeps windows from closing: a close would run the program's handlers (save questions,
// writes) inside a database's wait.
class CloseRefusal : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    event->ignore();
    return true;
  }
};

// The state of the one lock wait of the GUI thread.
struct PaintingWait {
  std::optional<WaitCursor> cursor;
  CloseRefusal closeRefusal;
  bool running = false;
};

bool onGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

bool processEvents() { return processGuarded(QEventLoop::AllEvents); }

WaitCursor::WaitCursor() : active_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
  if (active_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
  if (active_) QGuiApplication::restoreOverrideCursor();
}

void paintWhileDatabasesWait() {
  static PaintingWait& wait = *new PaintingWait;  // lives as long as the hooks, which outlive every window
  db::LockWaitHooks hooks;
  hooks.began = [] {
    if (!onGuiThread()) return;
    wait.running = true;
    wait.cursor.emplace();
    QCoreApplication::instance()->installEventFilter(&wait.closeRefusal);
  };
  // Paint events and the window system's expose and resize events get through; user input
  // waits in its queue until the program takes it again.
  hooks.waiting = [] {
    if (wait.running)
      processGuarded(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
  };
  hooks.ended = [] {
    if (!wait.running) return;
    wait.running = false;
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(&wait.closeRefusal);
    wait.cursor.reset();
  };
  db::setLockWaitHooks(std::move(hooks));
}

}  // namespace platform::ui

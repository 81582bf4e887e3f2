// DoEvents with a re-entrancy guard, and the wait cursor.
#include "platform/ui/events.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace platform::ui {

bool processEvents() {
  static bool running = false;
  if (running || !QCoreApplication::instance()) return false;
  running = true;
  QCoreApplication::processEvents();
  running = false;
  return true;
}

WaitCursor::WaitCursor() : active_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
  if (active_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
  if (active_) QGuiApplication::restoreOverrideCursor();
}

}  // namespace platform::ui

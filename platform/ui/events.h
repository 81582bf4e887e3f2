// Letting the window system catch up from inside long work: DoEvents, the wait cursor, and
// windows kept painted while a database waits for another program's lock.
#pragma once

namespace platform::ui {

// DoEvents: handles the pending events once. A call made while one is already running (from
// a handler it dispatched) does nothing and returns false, so handlers cannot nest without end.
// Does nothing without a QCoreApplication.
bool processEvents();

// The hourglass for the life of the object; does nothing without a GUI application.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool active_ = false;
};

// From the call on, while a statement of the GUI thread waits for another program's lock on a
// database (platform::db::setLockWaitHooks), the windows keep painting and show the wait
// cursor. The wait takes no user input, runs no timers and reads no sockets, and a window
// asked to close meanwhile stays open: none of the program's handlers that might use the
// waiting connection run inside the wait. Called once by a program's main.
void paintWhileDatabasesWait();

}  // namespace platform::ui

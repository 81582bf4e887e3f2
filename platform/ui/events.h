// Letting the window system catch up from inside long work: DoEvents and the wait cursor.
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

}  // namespace platform::ui

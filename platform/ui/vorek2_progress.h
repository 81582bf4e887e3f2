// The progress window of the side library vorek2: one routine, ShowForm1(command, value), that
// opens, advances and closes a small modeless progress dialog around long report builds.
#pragma once

namespace platform::ui {

// Commands of ShowForm1:
inline constexpr int kProgressOpen = 10;     // open the window; value = the bar's maximum
inline constexpr int kProgressMaximum = 11;  // value = the number of records to go through
inline constexpr int kProgressStep = 5;      // one record done
inline constexpr int kProgressFull = 3;      // the collection is done: the bar runs full
inline constexpr int kProgressClose = 15;    // close the window

// Runs one command and lets the window repaint; unknown commands are ignored. Never throws and
// never fails a report: without a GUI application the state is kept without a window. The
// result is 0, as the library's routine returns.
int ShowForm1(int command, int value) noexcept;

// The window's state, for the callers that must close it on every way out and for tests.
struct ProgressState {
  bool open = false;
  int value = 0;
  int maximum = 0;
};
ProgressState progressState();

// Closes the progress window when it is open, on every way out of the scope.
class ProgressWindowGuard {
 public:
  ProgressWindowGuard() = default;
  ~ProgressWindowGuard();
  ProgressWindowGuard(const ProgressWindowGuard&) = delete;
  ProgressWindowGuard& operator=(const ProgressWindowGuard&) = delete;
};

}  // namespace platform::ui

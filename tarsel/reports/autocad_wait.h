// Waiting for AutoCAD to become idle (the user placing a table, a command running): after a
// moment a small window says so and lets the user stop waiting.
#pragma once

#include "tarsel/link/autocad_link.h"

#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <memory>

class QProgressDialog;

namespace tarsel::reports {

class WaitForAutoCad {
 public:
  // cancelled: asked instead of the window (tests); empty: the window.
  explicit WaitForAutoCad(std::function<bool()> cancelled = {});
  ~WaitForAutoCad();
  WaitForAutoCad(const WaitForAutoCad&) = delete;
  WaitForAutoCad& operator=(const WaitForAutoCad&) = delete;

  // Whether the user gave up waiting; call on every look at AutoCAD.
  bool cancelled();

 private:
  std::function<bool()> cancelled_;
  std::unique_ptr<QProgressDialog> window_;
  QElapsedTimer clock_;
};

// Waits until AutoCAD is idle again (the user has placed a table, or ended the command), handling
// events meanwhile and looking every `poll`. The user may give up waiting (false): AutoCAD's
// command ends too, leaving what it drew where it is, so AutoCAD is free for the next command.
// A lost AutoCAD ends the wait with its error.
bool waitForAutoCadIdle(const AcadApplication& app, std::chrono::milliseconds poll, std::function<bool()> cancelled = {});

}  // namespace tarsel::reports

// Waiting for AutoCAD to become idle (the user placing a table, a command running): after a
// moment a small window says so and lets the user stop waiting.
#pragma once

#include <QElapsedTimer>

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

}  // namespace tarsel::reports

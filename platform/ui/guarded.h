// The silent abort and the wrapper every event handler runs in: a SilentAbort ends the handler
// quietly, any other error is shown in a message box, and no exception reaches the event loop.
#pragma once

#include <QString>

#include <exception>
#include <utility>

namespace platform::ui {

// Thrown to end the current user command without a message (the user cancelled, or the error
// was shown already).
class SilentAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "silent abort"; }
};

// Shows text in a critical message box through current(); never throws.
void reportError(const QString& text) noexcept;

template <class F>
void guarded(F&& handler) noexcept {
  try {
    std::forward<F>(handler)();
  } catch (const SilentAbort&) {
  } catch (const std::exception& e) {
    reportError(QString::fromUtf8(e.what()));
  } catch (...) {
    reportError(QString());
  }
}

}  // namespace platform::ui

// The silent abort and the wrapper every event handler runs in: a SilentAbort ends the handler
// quietly, any other error is shown in a message box, and no exception reaches the event loop.
#pragma once

#include <QString>

#include <exception>
#include <functional>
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

// What the box says for an error: by default the error's own text. A program replaces it to tell
// its users, in their language, what went wrong and what to do (for example when a program it
// drives stopped answering).
using ErrorTextFor = std::function<QString(const std::exception&)>;
void setErrorText(ErrorTextFor text);
QString errorText(const std::exception& e) noexcept;

// The title of that box: by default the program's name (QCoreApplication::applicationName). A
// program whose own boxes carry a title of their own ("ЛУ.Металл") sets it, so that a refusal
// reaching a handler's guard is titled as every other box of the program; an empty title falls
// back to the default.
using ErrorTitle = std::function<QString()>;
void setErrorTitle(ErrorTitle title);

template <class F>
void guarded(F&& handler) noexcept {
  try {
    std::forward<F>(handler)();
  } catch (const SilentAbort&) {
  } catch (const std::exception& e) {
    reportError(errorText(e));
  } catch (...) {
    reportError(QString());
  }
}

}  // namespace platform::ui

// The error box shown for an exception that reached an event handler's guard.
#include "platform/ui/guarded.h"

#include "platform/ui/ui_services.h"

#include <QCoreApplication>

namespace platform::ui {

namespace {
ErrorTextFor& errorTextFor() {
  static ErrorTextFor text;
  return text;
}
}  // namespace

void setErrorText(ErrorTextFor text) { errorTextFor() = std::move(text); }

QString errorText(const std::exception& e) noexcept {
  try {
    if (errorTextFor()) return errorTextFor()(e);
  } catch (...) {
    // The program's own wording failed: the error's text still tells something.
  }
  return QString::fromUtf8(e.what());
}

void reportError(const QString& text) noexcept {
  try {
    const QString title = QCoreApplication::applicationName();
    current().messageBox(text.isEmpty() ? QStringLiteral("Непредвиденная ошибка") : text, title, Buttons::Ok,
                         Icon::Critical);
  } catch (...) {
    qWarning("error while reporting an error: %s", qPrintable(text));
  }
}

}  // namespace platform::ui

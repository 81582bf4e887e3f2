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
ErrorTitle& errorTitle() {
  static ErrorTitle title;
  return title;
}

QString titleOfErrorBox() {
  QString title;
  try {
    if (errorTitle()) title = errorTitle()();
  } catch (...) {
    // The program's own title failed: its name still says whose box it is.
  }
  return title.isEmpty() ? QCoreApplication::applicationName() : title;
}
}  // namespace

void setErrorText(ErrorTextFor text) { errorTextFor() = std::move(text); }
void setErrorTitle(ErrorTitle title) { errorTitle() = std::move(title); }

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
    const QString title = titleOfErrorBox();
    current().messageBox(text.isEmpty() ? QStringLiteral("Непредвиденная ошибка") : text, title, Buttons::Ok,
                         Icon::Critical);
  } catch (...) {
    qWarning("error while reporting an error: %s", qPrintable(text));
  }
}

}  // namespace platform::ui

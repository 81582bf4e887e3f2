// The error box shown for an exception that reached an event handler's guard.
#include "platform/ui/guarded.h"

#include "platform/ui/ui_services.h"

#include <QCoreApplication>

namespace platform::ui {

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

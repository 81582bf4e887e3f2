// The vorek2 progress window as an in-process dialog.
#include "platform/ui/vorek2_progress.h"

#include "platform/ui/events.h"

#include <QApplication>
#include <algorithm>
#include <QPointer>
#include <QProgressDialog>

namespace platform::ui {
namespace {

ProgressState& state() {
  static ProgressState s;
  return s;
}

QPointer<QProgressDialog>& dialog() {
  static QPointer<QProgressDialog> d;
  return d;
}

void showWindow() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (!dialog()) {
    auto* d = new QProgressDialog(QApplication::activeWindow());
    d->setWindowTitle(QStringLiteral("Выполнение"));
    d->setLabelText(QStringLiteral("Подготовка данных..."));
    d->setCancelButton(nullptr);
    d->setMinimumDuration(0);
    d->setAutoClose(false);
    d->setAutoReset(false);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowFlag(Qt::WindowCloseButtonHint, false);
    dialog() = d;
  }
  dialog()->setMaximum(std::max(state().maximum, 1));
  dialog()->setValue(std::min(state().value, dialog()->maximum()));
  dialog()->show();
}

void closeWindow() {
  if (dialog()) dialog()->close();
}

}  // namespace

int ShowForm1(int command, int value) noexcept {
  try {
    ProgressState& s = state();
    switch (command) {
      case kProgressOpen:
        s = {true, 0, std::max(value, 0)};
        break;
      case kProgressMaximum:
        s.maximum = std::max(value, 0);
        s.value = std::min(s.value, s.maximum);
        break;
      case kProgressStep:
        if (s.value < s.maximum) ++s.value;
        break;
      case kProgressFull:
        s.value = s.maximum;
        break;
      case kProgressClose:
        s = {};
        closeWindow();
        return 0;
      default:
        return 0;
    }
    if (s.open) showWindow();
    processEvents();
  } catch (...) {
    // The window is a courtesy: whatever goes wrong with it must not stop the report.
  }
  return 0;
}

ProgressState progressState() { return state(); }

ProgressWindowGuard::~ProgressWindowGuard() {
  if (state().open) ShowForm1(kProgressClose, 0);
}

}  // namespace platform::ui

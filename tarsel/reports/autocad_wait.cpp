// The waiting window: shown only when the wait lasts, so a quick placement shows nothing.
#include "tarsel/reports/autocad_wait.h"

#include "platform/ui/events.h"
#include "tarsel/model/messages.h"

#include <QApplication>
#include <QProgressDialog>
#include <QThread>

namespace tarsel::reports {
namespace {
constexpr qint64 kQuietMilliseconds = 1500;
}

WaitForAutoCad::WaitForAutoCad(std::function<bool()> cancelled) : cancelled_(std::move(cancelled)) { clock_.start(); }

WaitForAutoCad::~WaitForAutoCad() = default;

bool WaitForAutoCad::cancelled() {
  if (cancelled_) return cancelled_();
  if (!window_ && clock_.elapsed() >= kQuietMilliseconds && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    window_ = std::make_unique<QProgressDialog>(QStringLiteral("Ожидание AutoCAD..."), QStringLiteral("Отмена"), 0, 0);
    window_->setWindowTitle(applicationTitle());  // as every other window and box of the program
    window_->setMinimumDuration(0);
    window_->show();
  }
  return window_ && window_->wasCanceled();
}

bool waitForAutoCadIdle(const AcadApplication& app, std::chrono::milliseconds poll, std::function<bool()> cancelled) {
  WaitForAutoCad wait(std::move(cancelled));
  while (!app.isQuiescent()) {
    if (wait.cancelled()) {
      CancelActiveCommand(app);
      return false;
    }
    platform::ui::processEvents();
    QThread::msleep(static_cast<unsigned long>(poll.count()));
  }
  return true;
}

}  // namespace tarsel::reports

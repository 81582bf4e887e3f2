// Reaching Lumex's window with WM_COPYDATA.
#include "transfer/frendel/front_end_window.h"

namespace transfer {

platform::winmsg::Hwnd FrontEndWindow::find() {
  return platform::winmsg::findWindow(QString::fromLatin1(kFrontEndClass), QString());
}

bool FrontEndWindow::send(ReaderMessage code, const QByteArray& payload) {
  const auto result = channel_.send(static_cast<quint32>(code), payload);
  if (!result.ok())
    qWarning("frendel: Lumex did not take message %u: %s", static_cast<unsigned>(code),
             platform::winmsg::statusText(result.status));
  return result.ok();
}

}  // namespace transfer

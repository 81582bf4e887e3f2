// Lets the event loop run until a condition holds or time is up.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace transfer::testing {

inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 20000) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace transfer::testing

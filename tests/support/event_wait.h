#pragma once

// For the Qt test binaries; header-only, so the support library itself stays Qt-free.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

namespace mzws::test {

// Runs the event loop until the condition holds or a generous limit passes.
inline bool waitUntil(const std::function<bool()>& condition, int limitMs = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Runs the event loop for the given time.
inline void waitMs(int ms) {
  bool fired = false;
  QTimer::singleShot(ms, [&] { fired = true; });
  waitUntil([&] { return fired; }, ms + 5000);
}

}  // namespace mzws::test

#include "fakes/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace corvina::fakes {

void ensureCoreApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "tessary-tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
}

bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  QElapsedTimer elapsed;
  elapsed.start();
  // Wakes the loop now and then: what the condition waits for may post no event of its own.
  QTimer wakeUp;
  wakeUp.start(5);
  while (!condition()) {
    if (elapsed.elapsed() > timeout.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

void drainEvents() {
  for (int pass = 0; pass < 10; ++pass) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  // Outside a running event loop deleteLater() waits for this explicit call: without it a
  // closed dialog lingers and the next one is never shown.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace corvina::fakes

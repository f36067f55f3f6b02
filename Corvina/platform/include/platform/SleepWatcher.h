#pragma once

#include <QObject>

namespace corvina {

// System sleep and wake. While held, a delay inhibitor lets locking finish before sleep.
// Where the system offers no sleep notifications, nothing is announced and holding is a no-op.
class SleepWatcher : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  // Takes a delay inhibitor unless one is held.
  virtual void holdSleep() = 0;
  // Drops the inhibitor, letting a pending sleep go on.
  virtual void releaseSleep() = 0;

signals:
  void willSleep();
  void didWake();
};

}  // namespace corvina

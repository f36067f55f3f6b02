#pragma once

#include <QObject>

namespace corvina {

// The session's screen locking. screenLocked() comes once per locking, however many of the
// desktop's sources report it; screenUnlocked() when the screen is known to be open again.
// Where the desktop reports neither, nothing is announced.
class ScreenLockWatcher : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

signals:
  void screenLocked();
  void screenUnlocked();
};

}  // namespace corvina

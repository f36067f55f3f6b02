#pragma once

#include "platform/ScreenLockWatcher.h"

namespace corvina::fakes {

// Screen locking on the test's word.
class FakeScreenLockWatcher final : public ScreenLockWatcher {
  Q_OBJECT

public:
  using ScreenLockWatcher::ScreenLockWatcher;

  void announceLocked() { emit screenLocked(); }
  void announceUnlocked() { emit screenUnlocked(); }
};

}  // namespace corvina::fakes

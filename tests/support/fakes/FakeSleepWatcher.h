/*
 * Lets a test trigger sleep and wake, and records how the model takes and releases the sleep hold.
 */
#pragma once

#include "platform/SleepWatcher.h"

namespace corvina::fakes {

// Sleep and wake on the test's word; records the inhibitor.
class FakeSleepWatcher final : public SleepWatcher {
  Q_OBJECT

public:
  using SleepWatcher::SleepWatcher;

  void announceSleep() { emit willSleep(); }
  void announceWake() { emit didWake(); }

  bool held() const noexcept { return held_; }
  int holdCount() const noexcept { return holds_; }
  int releaseCount() const noexcept { return releases_; }

  // Counts are kept apart from held_, so a test can spot unbalanced or repeated holds.
  void holdSleep() override {
    ++holds_;
    held_ = true;
  }
  void releaseSleep() override {
    ++releases_;
    held_ = false;
  }

private:
  bool held_ = false;
  int holds_ = 0;
  int releases_ = 0;
};

}  // namespace corvina::fakes

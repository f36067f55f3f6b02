#pragma once

#include "platform/LoginStart.h"

#include <mutex>
#include <stdexcept>
#include <vector>

namespace corvina::fakes {

// Records each change of the start at login; fails them while told to. Called from workers.
class FakeLoginStart final : public LoginStart {
public:
  void setFailing(bool failing) {
    const std::scoped_lock lock(mutex_);
    failing_ = failing;
  }
  std::vector<bool> changes() const {
    const std::scoped_lock lock(mutex_);
    return changes_;
  }

  void setEnabled(bool enabled) override {
    const std::scoped_lock lock(mutex_);
    if (failing_) throw std::runtime_error("the autostart folder is read-only");
    changes_.push_back(enabled);
  }

private:
  mutable std::mutex mutex_;
  bool failing_ = false;
  std::vector<bool> changes_;
};

}  // namespace corvina::fakes

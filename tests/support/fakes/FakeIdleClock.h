#pragma once

#include "platform/IdleClock.h"

namespace corvina::fakes {

// Idle time as the test sets it; none = no idle source.
class FakeIdleClock final : public IdleClock {
public:
  void setIdleSeconds(std::optional<double> seconds) noexcept { seconds_ = seconds; }
  int queryCount() const noexcept { return queries_; }

  QCoro::Task<std::optional<double>> idleSeconds() override {
    ++queries_;
    co_return seconds_;
  }

private:
  std::optional<double> seconds_ = 0.0;
  int queries_ = 0;
};

}  // namespace corvina::fakes

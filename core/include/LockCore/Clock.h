#pragma once

#include <chrono>

namespace lockcore {

// The time source of the retry throttle, replaceable so tests need not wait.
class Clock {
public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;

  // std::chrono::steady_clock.
  static const Clock& steady();
};

}  // namespace lockcore

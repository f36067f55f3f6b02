#pragma once

#include "LockCore/Clock.h"
#include "LockCore/PasswordError.h"
#include "LockCore/RandomSource.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>

namespace tessary::test {

// A clock that stands still until the test moves it.
class ManualClock final : public lockcore::Clock {
public:
  TimePoint now() const override { return now_.load(); }
  void advance(std::chrono::steady_clock::duration by) { now_.store(now_.load() + by); }

private:
  std::atomic<TimePoint> now_{TimePoint{} + std::chrono::hours(1)};
};

// The system's generator, counting the bytes drawn; or a generator that always fails.
class CountingRandomSource final : public lockcore::RandomSource {
public:
  explicit CountingRandomSource(bool failing = false) : failing_(failing) {}

  void fill(std::span<std::uint8_t> buffer) override {
    bytesDrawn_ += buffer.size();
    if (failing_) throw lockcore::PasswordError(lockcore::PasswordError::unavailable);
    RandomSource::system().fill(buffer);
  }

  std::size_t bytesDrawn() const noexcept { return bytesDrawn_.load(); }

private:
  bool failing_;
  std::atomic<std::size_t> bytesDrawn_{0};
};

// The PasswordError the action throws, or none when it returns normally.
inline std::optional<lockcore::PasswordError::Code> outcomeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const lockcore::PasswordError& error) {
    return error.code();
  }
  return std::nullopt;
}

}  // namespace tessary::test

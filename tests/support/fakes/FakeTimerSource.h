#pragma once

#include "platform/TimerSource.h"

#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

namespace corvina::fakes {

// Time that moves only when the test says so. Sleeps resume inside advance(), earliest first;
// repeating callbacks run only through fireRepeating(). Sleeps still pending when the source
// is destroyed never resume.
class FakeTimerSource final : public TimerSource {
public:
  QCoro::Task<> sleep(std::chrono::milliseconds interval) override;
  void startRepeating(std::chrono::milliseconds interval, std::function<void()> callback) override;

  void advance(std::chrono::milliseconds interval);
  // One period of every repeating timer.
  void fireRepeating();

  std::size_t pendingSleeps() const noexcept { return sleepers_.size(); }
  std::vector<std::chrono::milliseconds> repeatingIntervals() const;

private:
  struct Sleeper {
    std::chrono::milliseconds deadline;
    std::uint64_t order;
    std::coroutine_handle<> handle;
  };

  struct SleepAwaiter {
    FakeTimerSource& source;
    std::chrono::milliseconds deadline;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
      source.sleepers_.push_back(Sleeper{deadline, source.order_++, handle});
    }
    void await_resume() const noexcept {}
  };

  std::vector<Sleeper> sleepers_;
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> repeating_;
  std::chrono::milliseconds now_{0};
  std::uint64_t order_ = 0;
};

}  // namespace corvina::fakes

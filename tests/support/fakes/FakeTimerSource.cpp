#include "fakes/FakeTimerSource.h"

#include <algorithm>

namespace corvina::fakes {

QCoro::Task<> FakeTimerSource::sleep(std::chrono::milliseconds interval) {
  co_await SleepAwaiter{*this, now_ + interval};
}

void FakeTimerSource::startRepeating(std::chrono::milliseconds interval, std::function<void()> callback) {
  repeating_.emplace_back(interval, std::move(callback));
}

void FakeTimerSource::advance(std::chrono::milliseconds interval) {
  const std::chrono::milliseconds target = now_ + interval;
  // A resumed coroutine may start new sleeps, so pick one due sleeper at a time; the clock stands
  // at its deadline meanwhile, so a sleep it starts counts from there.
  for (;;) {
    const auto due = std::ranges::min_element(sleepers_, [](const Sleeper& a, const Sleeper& b) {
      return a.deadline != b.deadline ? a.deadline < b.deadline : a.order < b.order;
    });
    if (due == sleepers_.end() || due->deadline > target) break;
    now_ = std::max(now_, due->deadline);
    const std::coroutine_handle<> handle = due->handle;
    sleepers_.erase(due);
    handle.resume();
  }
  now_ = target;
}

void FakeTimerSource::fireRepeating() {
  const auto callbacks = repeating_;  // a callback may start another timer
  for (const auto& [interval, callback] : callbacks) callback();
}

std::vector<std::chrono::milliseconds> FakeTimerSource::repeatingIntervals() const {
  std::vector<std::chrono::milliseconds> intervals;
  for (const auto& [interval, callback] : repeating_) intervals.push_back(interval);
  return intervals;
}

}  // namespace corvina::fakes

#include "fakes/FakeTimerSource.h"

#include <algorithm>
#include <utility>

namespace corvina::fakes {

void FakeTimerSource::startOnce(std::chrono::milliseconds interval, QObject* context, std::function<void()> callback) {
  sleepers_.push_back(Sleeper{now_ + interval, order_++, context, std::move(callback)});
}

void FakeTimerSource::startRepeating(std::chrono::milliseconds interval, std::function<void()> callback) {
  repeating_.emplace_back(interval, std::move(callback));
}

void FakeTimerSource::advance(std::chrono::milliseconds interval) {
  const std::chrono::milliseconds target = now_ + interval;
  // A callback may start new waits, so pick one due wait at a time; the clock stands at its
  // deadline meanwhile, so a wait it starts counts from there.
  for (;;) {
    const auto due = std::ranges::min_element(sleepers_, [](const Sleeper& a, const Sleeper& b) {
      return a.deadline != b.deadline ? a.deadline < b.deadline : a.order < b.order;
    });
    if (due == sleepers_.end() || due->deadline > target) break;
    now_ = std::max(now_, due->deadline);
    const Sleeper sleeper = std::move(*due);
    sleepers_.erase(due);
    if (sleeper.context) sleeper.callback();
  }
  now_ = target;
}

std::size_t FakeTimerSource::pendingSleeps() const {
  return static_cast<std::size_t>(
      std::ranges::count_if(sleepers_, [](const Sleeper& sleeper) { return !sleeper.context.isNull(); }));
}

void FakeTimerSource::fireRepeating() {
  const auto callbacks = repeating_;  // a callback may start another timer
  for (const auto& [interval, callback] : callbacks) callback();
}

std::vector<std::chrono::milliseconds> FakeTimerSource::repeatingIntervals() const {
  std::vector<std::chrono::milliseconds> intervals;
  intervals.reserve(repeating_.size());
  for (const auto& [interval, callback] : repeating_) intervals.push_back(interval);
  return intervals;
}

}  // namespace corvina::fakes

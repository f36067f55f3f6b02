#pragma once

#include "platform/TimerSource.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

namespace corvina::fakes {

// Time that moves only when the test says so. Waits end inside advance(), earliest first, and
// only while their context lives; repeating callbacks run only through fireRepeating().
class FakeTimerSource final : public TimerSource {
public:
  void startOnce(std::chrono::milliseconds interval, QObject* context, std::function<void()> callback) override;
  void startRepeating(std::chrono::milliseconds interval, std::function<void()> callback) override;

  void advance(std::chrono::milliseconds interval);
  // One period of every repeating timer.
  void fireRepeating();

  // The waits whose context still lives.
  std::size_t pendingSleeps() const;
  std::vector<std::chrono::milliseconds> repeatingIntervals() const;

private:
  struct Sleeper {
    std::chrono::milliseconds deadline;
    std::uint64_t order;
    QPointer<QObject> context;
    std::function<void()> callback;
  };

  std::vector<Sleeper> sleepers_;
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> repeating_;
  std::chrono::milliseconds now_{0};
  std::uint64_t order_ = 0;
};

}  // namespace corvina::fakes

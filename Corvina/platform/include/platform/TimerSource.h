#pragma once

#include <chrono>
#include <functional>

class QObject;

namespace corvina {

// The model's fixed waits and its repeating tick, replaceable so tests drive time by hand.
class TimerSource {
public:
  virtual ~TimerSource() = default;

  // Calls back once on the main thread after the interval, unless context has gone by then: a
  // wait ends with whatever waits, so nothing is left pending for a destroyed object.
  virtual void startOnce(std::chrono::milliseconds interval, QObject* context, std::function<void()> callback) = 0;

  // Calls back on the main thread every interval, for the life of the source.
  virtual void startRepeating(std::chrono::milliseconds interval, std::function<void()> callback) = 0;
};

}  // namespace corvina

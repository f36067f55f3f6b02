#pragma once

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <chrono>
#include <functional>

namespace corvina {

// The model's fixed waits and its repeating tick, replaceable so tests drive time by hand.
class TimerSource {
public:
  virtual ~TimerSource() = default;

  // Resumes on the main thread after the interval.
  virtual QCoro::Task<> sleep(std::chrono::milliseconds interval) = 0;

  // Calls back on the main thread every interval, for the life of the source.
  virtual void startRepeating(std::chrono::milliseconds interval, std::function<void()> callback) = 0;
};

}  // namespace corvina

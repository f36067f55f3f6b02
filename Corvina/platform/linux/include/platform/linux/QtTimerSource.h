#pragma once

#include "platform/TimerSource.h"

#include <memory>
#include <vector>

class QTimer;

namespace corvina {

// Real time, from Qt's timers on the thread's event loop.
class QtTimerSource final : public TimerSource {
public:
  QtTimerSource();
  ~QtTimerSource() override;

  void startOnce(std::chrono::milliseconds interval, QObject* context, std::function<void()> callback) override;
  void startRepeating(std::chrono::milliseconds interval, std::function<void()> callback) override;

private:
  std::vector<std::unique_ptr<QTimer>> repeating_;
};

}  // namespace corvina

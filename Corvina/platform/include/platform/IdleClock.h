#pragma once

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <optional>

namespace corvina {

// Seconds since the last user input of any kind in the session; none when the desktop offers
// no idle source.
class IdleClock {
public:
  virtual ~IdleClock() = default;
  virtual QCoro::Task<std::optional<double>> idleSeconds() = 0;
};

}  // namespace corvina

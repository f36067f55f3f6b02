/*
 * One process-wide clock reading std::chrono::steady_clock, which never jumps when wall-clock time
 * is changed.
 */
#include "LockCore/Clock.h"

namespace lockcore {
namespace {

class SteadyClock final : public Clock {
public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

const Clock& Clock::steady() {
  static const SteadyClock clock;
  return clock;
}

}  // namespace lockcore

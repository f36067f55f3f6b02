/*
 * Pauses a worker in pass() until the test calls release(); entered() shows whether the worker has
 * arrived.
 */
#include "fakes/Gate.h"

namespace corvina::fakes {

void Gate::release() {
  const std::lock_guard lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

bool Gate::entered() const {
  const std::lock_guard lock(mutex_);
  return entered_;
}

void Gate::pass() {
  std::unique_lock lock(mutex_);
  entered_ = true;
  // The one-minute limit keeps a forgotten release from hanging a test.
  changed_.wait_for(lock, std::chrono::minutes(1), [this] { return released_; });
}

}  // namespace corvina::fakes

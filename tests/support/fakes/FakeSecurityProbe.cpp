/*
 * Answers security inspections from verdicts and failures the test sets, while recording every
 * call and the greatest number of calls running at once. A gate from hold() pauses exactly one
 * later inspection of that item.
 */
#include "fakes/FakeSecurityProbe.h"

#include <stdexcept>

namespace corvina::fakes {

void FakeSecurityProbe::setVerdict(lockcore::TextKey item, lockcore::TextKey verdict) {
  const std::lock_guard lock(mutex_);
  verdicts_[item] = verdict;
  // A verdict cancels an earlier setThrows for the item.
  throwing_.erase(item);
}

void FakeSecurityProbe::setThrows(lockcore::TextKey item) {
  const std::lock_guard lock(mutex_);
  throwing_.insert(item);
}

std::shared_ptr<Gate> FakeSecurityProbe::hold(lockcore::TextKey item) {
  const std::lock_guard lock(mutex_);
  auto gate = std::make_shared<Gate>();
  gates_[item] = gate;
  allGates_.push_back(gate);
  return gate;
}

void FakeSecurityProbe::releaseAll() {
  const std::lock_guard lock(mutex_);
  for (const auto& gate : allGates_) gate->release();
}

std::vector<lockcore::TextKey> FakeSecurityProbe::inspected() const {
  const std::lock_guard lock(mutex_);
  return inspected_;
}

int FakeSecurityProbe::mostAtOnce() const {
  const std::lock_guard lock(mutex_);
  return mostAtOnce_;
}

// The call is recorded and counted before it waits, so a paused call already shows in inspected()
// and mostAtOnce().
lockcore::TextKey FakeSecurityProbe::inspect(lockcore::TextKey item) {
  std::shared_ptr<Gate> gate;
  {
    const std::lock_guard lock(mutex_);
    inspected_.push_back(item);
    mostAtOnce_ = std::max(mostAtOnce_, ++running_);
    if (const auto held = gates_.find(item); held != gates_.end()) {
      gate = held->second;
      // Erasing the gate means only the next inspection of the item waits.
      gates_.erase(held);
    }
  }
  // Waits without the lock, so other inspections can start meanwhile and raise mostAtOnce.
  if (gate) gate->pass();
  const std::lock_guard lock(mutex_);
  --running_;
  // The running count drops before the throw, so a failing call still leaves it balanced.
  if (throwing_.contains(item)) throw std::runtime_error("probe failed");
  const auto found = verdicts_.find(item);
  return found == verdicts_.end() ? lockcore::TextKey::unavailable : found->second;
}

}  // namespace corvina::fakes

#pragma once

#include "fakes/Gate.h"

#include "platform/SecurityProbe.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace corvina::fakes {

// Verdicts as the test sets them (unavailable by default); called from worker threads.
class FakeSecurityProbe final : public SecurityProbe {
public:
  void setVerdict(lockcore::TextKey item, lockcore::TextKey verdict);
  // Inspecting the item throws, as a probe whose tool cannot start.
  void setThrows(lockcore::TextKey item);
  // The next inspection of the item waits at the gate before answering.
  std::shared_ptr<Gate> hold(lockcore::TextKey item);
  void releaseAll();

  std::vector<lockcore::TextKey> inspected() const;
  int mostAtOnce() const;

  lockcore::TextKey inspect(lockcore::TextKey item) override;

private:
  mutable std::mutex mutex_;
  std::map<lockcore::TextKey, lockcore::TextKey> verdicts_;
  std::set<lockcore::TextKey> throwing_;
  std::map<lockcore::TextKey, std::shared_ptr<Gate>> gates_;
  std::vector<std::shared_ptr<Gate>> allGates_;
  std::vector<lockcore::TextKey> inspected_;
  int running_ = 0;
  int mostAtOnce_ = 0;
};

}  // namespace corvina::fakes

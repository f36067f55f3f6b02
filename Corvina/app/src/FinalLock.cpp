#include "app/FinalLock.h"

#include "logging/FailureLog.h"
#include "logging/Logging.h"

#include "LockCore/LockReport.h"

#include <QString>

#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

namespace corvina {
namespace {

// Ends the process when it is still alive at the bound. A tool that hangs while the session
// goes away would otherwise keep a process without a window running for good.
class Watchdog {
public:
  explicit Watchdog(std::chrono::milliseconds bound)
      : thread_([this, bound] {
          std::unique_lock lock(mutex_);
          if (finished_.wait_for(lock, bound, [this] { return done_; })) return;
          qCCritical(tessaryLifecycle) << "the last lock did not finish within" << bound.count()
                                       << "ms; ending without it";
          std::_Exit(EXIT_FAILURE);
        }) {}

  ~Watchdog() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    finished_.notify_one();
    thread_.join();
  }

  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

private:
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  std::thread thread_;  // last, so it starts once the rest is in place
};

}  // namespace

FinalLock::FinalLock(lockcore::VaultService service, std::chrono::milliseconds bound)
    : service_(std::move(service)), bound_(bound) {}

void FinalLock::setVaults(std::vector<tessarybase::ImagePath> images) {
  // Only a swap under the lock, which cannot fail: the way out of a failure is run(), which
  // takes the lock too.
  const std::lock_guard guard(vaultsMutex_);
  vaults_.swap(images);
}

void FinalLock::disarm() noexcept {
  State armed = State::armed;
  state_.compare_exchange_strong(armed, State::disarmed);
}

void FinalLock::run() noexcept {
  State armed = State::armed;
  if (!state_.compare_exchange_strong(armed, State::spent)) return;
  try {
    const Watchdog watchdog(bound_);
    std::vector<tessarybase::ImagePath> images;
    {
      const std::lock_guard guard(vaultsMutex_);
      images = vaults_;
    }
    lock(images);
  } catch (...) {
    logFailure(tessaryLifecycle, QStringLiteral("the last lock"), std::current_exception());
  }
}

void FinalLock::lock(const std::vector<tessarybase::ImagePath>& images) const {
  if (images.empty()) return;
  qCWarning(tessaryLifecycle) << "Tessary is ending without a quit; locking every saved vault";
  const lockcore::LockReport report = service_.lockAll(images);
  for (std::size_t index = 0; index < images.size(); ++index) {
    if (!report.failures[index]) continue;
    logFailure(tessaryLifecycle,
               QStringLiteral("locking %1 at the end").arg(QString::fromStdString(images[index].value())),
               report.failures[index]);
  }
}

}  // namespace corvina

#include "app/FinalLock.h"

#include "logging/FailureLog.h"
#include "logging/Logging.h"

#include <QString>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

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

void FinalLock::disarm() noexcept {
  State armed = State::armed;
  state_.compare_exchange_strong(armed, State::disarmed);
}

void FinalLock::run() noexcept {
  State armed = State::armed;
  if (!state_.compare_exchange_strong(armed, State::spent)) return;
  try {
    const Watchdog watchdog(bound_);
    lockEveryAttachment();
  } catch (...) {
    logFailure(tessaryLifecycle, QStringLiteral("the last lock"), std::current_exception());
  }
}

void FinalLock::lockEveryAttachment() const {
  qCWarning(tessaryLifecycle) << "Tessary is ending without a quit; locking every attached vault";
  for (const lockcore::Attachment& attachment : service_.attachments()) {
    const QString image = QString::fromStdString(attachment.imagePath.value());
    try {
      service_.lock(attachment.imagePath);
      qCInfo(tessaryLifecycle).noquote() << "locked" << image;
    } catch (...) {
      // The others are still worth locking.
      logFailure(tessaryLifecycle, QStringLiteral("locking %1 at the end").arg(image), std::current_exception());
    }
  }
}

}  // namespace corvina

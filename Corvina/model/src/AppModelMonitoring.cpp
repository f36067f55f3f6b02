#include "model/AppModel.h"

#include "model/LifetimeBound.h"

#include "logging/FailureLog.h"
#include "logging/Logging.h"

#include <QPointer>

namespace corvina {

using namespace std::chrono_literals;

namespace {
constexpr std::chrono::milliseconds kTickInterval = 3000ms;
// 30 s: a safety net for a change the mount table did not announce.
constexpr int kTicksBetweenRefreshes = 10;
}  // namespace

void AppModel::installMonitoring() {
  monitoring_ = true;
  connect(platform_.workspace.get(), &Workspace::applicationLaunched, restriction_.get(), &AppRestriction::enforce);
  connect(platform_.workspace.get(), &Workspace::applicationActivated, restriction_.get(), &AppRestriction::enforce);
  connect(platform_.sleepWatcher.get(), &SleepWatcher::willSleep, this, [this] { handleWillSleep(); });
  connect(platform_.sleepWatcher.get(), &SleepWatcher::didWake, this, [this] { handleDidWake(); });
  connect(platform_.screenLockWatcher.get(), &ScreenLockWatcher::screenLocked, this, [this] {
    screenLockPending_ = preferences().lockOnScreenLock;
    handleScreenLock();
  });
  connect(platform_.screenLockWatcher.get(), &ScreenLockWatcher::screenUnlocked, this,
          [this] { screenLockPending_ = false; });
  if (preferences().lockOnSleep) platform_.sleepWatcher->holdSleep();
  if (platform_.mountWatcher) {
    connect(platform_.mountWatcher.get(), &MountTableWatcher::changed, this, [this] { followMountTable(); });
  }
  // What a vault operation leaves behind is listed once more at the next tick.
  connect(this, &AppModel::busyChanged, this, [this] {
    if (!busy()) attachmentsStale_ = true;
  });
  platform_.timers->startRepeating(kTickInterval, [model = QPointer<AppModel>(this)] {
    if (model) model->tick();
  });
  sweep();
}

QCoro::Task<> AppModel::sweep() {
  co_await nested(this, restriction_->updateRestrictedEntries());  // so the applications already running are known
  co_await nested(this, refresh());
  restriction_->enforceAll();
}

bool AppModel::refreshDue() const noexcept {
  return !platform_.mountWatcher || attachmentsStale_ || !attachments() || ticksSinceRefresh_ >= kTicksBetweenRefreshes;
}

QCoro::Task<> AppModel::followMountTable() {
  // One listing at a time; changes meanwhile make one more, which sees them all.
  if (followingMounts_) {
    mountsChangedAgain_ = true;
    co_return;
  }
  followingMounts_ = true;
  do {
    mountsChangedAgain_ = false;
    if (busy()) {
      attachmentsStale_ = true;  // the operation lists when it ends, and the next tick again
    } else {
      co_await nested(this, refresh());
    }
  } while (mountsChangedAgain_);
  followingMounts_ = false;
}

QCoro::Task<> AppModel::tick() {
  ++ticksSinceRefresh_;
  if (!busy() && refreshDue()) co_await nested(this, refresh());
  restriction_->review();
  co_await nested(this, handleScreenLock());  // a locking that found a vault operation running

  std::optional<double> idleSeconds;
  try {
    idleSeconds = co_await bound(this, platform_.idleClock->idleSeconds());
  } catch (...) {
    logFailure(tessaryPlatform, QStringLiteral("reading the idle time"), std::current_exception());
    idleSeconds.reset();  // no idle source: never idle
  }
  const std::int64_t threshold = std::int64_t{preferences().idleMinutes} * 60;
  if (threshold < 1 || !idleSeconds || *idleSeconds < static_cast<double>(threshold)) {
    idleHandled_ = false;
    co_return;
  }
  // Once per stretch of inactivity; while busy, the next tick tries again.
  if (idleHandled_ || busy()) co_return;
  idleHandled_ = true;
  co_await nested(this, lockForAbsence());
}

QCoro::Task<bool> AppModel::lockForAbsence() {
  password_->lockApp();
  const bool locked = co_await nested(this, lockAll());
  if (!locked) emit absenceLockFailed();
  co_return locked;
}

// The watcher reports each locking once; a locking that finds a vault operation running is
// handled by the next tick, unless the screen opens again first.
QCoro::Task<> AppModel::handleScreenLock() {
  if (!screenLockPending_ || busy()) co_return;
  screenLockPending_ = false;
  // The person has left: this stretch of inactivity needs no idle lock of its own.
  idleHandled_ = true;
  co_await nested(this, lockForAbsence());  // the same reaction as the idle lock
}

QCoro::Task<> AppModel::handleWillSleep() {
  if (!preferences().lockOnSleep) co_return;
  const std::uint64_t wakeCount = wakeCount_;
  restriction_->endSessions();
  // A vault operation running now would make the lock refuse at once and let sleep go on with
  // vaults open: the hold waits for it, as far as the system's delay allows.
  while (busy()) co_await nextSignal(this, &AppModel::busyChanged);
  co_await nested(this, lockForAbsence());
  // Lets the pending sleep go on. After a wake meanwhile, the hold belongs to the next sleep.
  if (wakeCount_ == wakeCount) platform_.sleepWatcher->releaseSleep();
}

QCoro::Task<> AppModel::handleDidWake() {
  ++wakeCount_;
  if (preferences().lockOnSleep) {
    platform_.sleepWatcher->holdSleep();
    co_await nested(this, lockForAbsence());
  } else {
    co_await nested(this, refresh());
  }
}

}  // namespace corvina

#include "model/AppModel.h"

#include "model/LifetimeBound.h"

#include "logging/FailureLog.h"
#include "logging/Logging.h"

#include <QPointer>

namespace corvina {

using namespace std::chrono_literals;

namespace {
constexpr std::chrono::milliseconds kTickInterval = 3000ms;
}  // namespace

void AppModel::installMonitoring() {
  monitoring_ = true;
  connect(platform_.workspace.get(), &Workspace::applicationLaunched, restriction_.get(), &AppRestriction::enforce);
  connect(platform_.workspace.get(), &Workspace::applicationActivated, restriction_.get(), &AppRestriction::enforce);
  connect(platform_.sleepWatcher.get(), &SleepWatcher::willSleep, this, [this] { handleWillSleep(); });
  connect(platform_.sleepWatcher.get(), &SleepWatcher::didWake, this, [this] { handleDidWake(); });
  if (preferences().lockOnSleep) platform_.sleepWatcher->holdSleep();
  platform_.timers->startRepeating(kTickInterval, [model = QPointer<AppModel>(this)] {
    if (model) model->tick();
  });
  sweep();
}

QCoro::Task<> AppModel::sweep() {
  co_await restriction_->updateRestrictedEntries();  // so the applications already running are known
  co_await refresh();
  restriction_->enforceAll();
}

QCoro::Task<> AppModel::tick() {
  if (!busy()) co_await refresh();
  restriction_->review();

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
  co_await lockForAbsence();
}

QCoro::Task<bool> AppModel::lockForAbsence() {
  password_->lockApp();
  const bool locked = co_await lockAll();
  if (!locked) emit absenceLockFailed();
  co_return locked;
}

QCoro::Task<> AppModel::handleWillSleep() {
  if (!preferences().lockOnSleep) co_return;
  const std::uint64_t wakeCount = wakeCount_;
  restriction_->endSessions();
  co_await lockForAbsence();
  // Lets the pending sleep go on. After a wake meanwhile, the hold belongs to the next sleep.
  if (wakeCount_ == wakeCount) platform_.sleepWatcher->releaseSleep();
}

QCoro::Task<> AppModel::handleDidWake() {
  ++wakeCount_;
  if (preferences().lockOnSleep) {
    platform_.sleepWatcher->holdSleep();
    co_await lockForAbsence();
  } else {
    co_await refresh();
  }
}

}  // namespace corvina

#include "platform/linux/QtTimerSource.h"

#include <qcoro/qcorotimer.h>
#include <QTimer>

namespace corvina {

QtTimerSource::QtTimerSource() = default;

QtTimerSource::~QtTimerSource() = default;

QCoro::Task<> QtTimerSource::sleep(std::chrono::milliseconds interval) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(interval);
  co_await timer;
}

void QtTimerSource::startRepeating(std::chrono::milliseconds interval, std::function<void()> callback) {
  auto timer = std::make_unique<QTimer>();
  QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(callback));
  timer->start(interval);
  repeating_.push_back(std::move(timer));
}

}  // namespace corvina

/*
 * Runs callbacks after a delay through Qt timers. One-shot timers are parented to a caller's
 * QObject and delete themselves after firing; repeating timers are owned by this source in
 * repeating_ and keep running until it is destroyed.
 */
#include "platform/linux/QtTimerSource.h"

#include <QTimer>

#include <utility>

namespace corvina {

QtTimerSource::QtTimerSource() = default;

QtTimerSource::~QtTimerSource() = default;

void QtTimerSource::startOnce(std::chrono::milliseconds interval, QObject* context, std::function<void()> callback) {
  // A child of the context, so it goes unfired with it.
  auto* timer = new QTimer(context);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, callback = std::move(callback)] {
    // deleteLater rather than delete, because the timer is still emitting timeout here; the
    // callback lives in the lambda and is freed with the timer.
    timer->deleteLater();
    callback();
  });
  timer->start(interval);
}

void QtTimerSource::startRepeating(std::chrono::milliseconds interval, std::function<void()> callback) {
  auto timer = std::make_unique<QTimer>();
  QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(callback));
  timer->start(interval);
  repeating_.push_back(std::move(timer));
}

}  // namespace corvina

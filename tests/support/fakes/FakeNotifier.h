#pragma once

#include "platform/Notifier.h"

#include <QList>

namespace corvina::fakes {

// Records the notifications; the test plays the person who clicks them.
class FakeNotifier final : public Notifier {
  Q_OBJECT

public:
  using Notifier::Notifier;

  const QList<Notification>& shown() const noexcept { return shown_; }

  void notify(const Notification& notification) override { shown_.append(notification); }

  void invoke(const QString& actionKey) { emit actionInvoked(actionKey); }
  void click() { emit clicked(); }

private:
  QList<Notification> shown_;
};

}  // namespace corvina::fakes

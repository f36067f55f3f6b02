#pragma once

#include "platform/Notification.h"

#include <QObject>

namespace corvina {

// The desktop's notifications, for what happens while the window is out of sight.
class Notifier : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  // Shows the notification without waiting for the desktop.
  virtual void notify(const Notification& notification) = 0;

signals:
  // The person chose the notification's action.
  void actionInvoked(const QString& actionKey);
  // The person clicked the notification itself.
  void clicked();
  // No notification service took it: the caller shows it some other way.
  void undelivered(const corvina::Notification& notification);
};

}  // namespace corvina

#pragma once

#include "model/RestrictedApp.h"

#include "platform/Notification.h"

#include <QObject>

class QWidget;

namespace corvina {

class AppDelegate;
class AppModel;
class Notifier;
class TrayMenu;

// Tells the person, through the desktop's notifications, what happened while the window was out
// of sight: a restricted application asked to quit, a lock-all from the tray or for an absence
// that left something open, a quit that was refused. The window's own alert says it when the
// window is in front. Where the desktop has no notification service, the tray says it.
class DesktopNotices : public QObject {
  Q_OBJECT

public:
  DesktopNotices(AppModel& model, Notifier& notifier, const QWidget& window, TrayMenu& tray, AppDelegate& delegate,
                 QObject* parent = nullptr);

  // Whether the window is shown, not minimised and active, itself or through a sheet or alert
  // over it: an alert on it is seen.
  bool windowInFront() const;

signals:
  // The person clicked a notification: the window comes forward.
  void showRequested();
  // The person chose to use the restricted application after all.
  void authorizationRequested(const corvina::RestrictedApp& app);

private:
  void appAskedToQuit(const RestrictedApp& app);
  void lockFailed();
  void quitRefused();
  void actionInvoked(const QString& actionKey);
  void notifyOutOfSight(const Notification& notification);
  // The holders the model found for its alert, or else the alert's own text.
  QString lockFailureDetails() const;

  AppModel& model_;
  Notifier& notifier_;
  const QWidget& window_;
  TrayMenu& tray_;
};

}  // namespace corvina

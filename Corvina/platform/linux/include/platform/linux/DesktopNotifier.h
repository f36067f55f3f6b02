#pragma once

#include "platform/Notifier.h"

#include <QDBusConnection>
#include <QSet>

class QDBusMessage;

namespace corvina {

// Notifications through org.freedesktop.Notifications on the session bus. A notification that
// no server takes (none owns the name and none can be started, or the bus is gone) is reported
// as undelivered. Only the actions of Tessary's own notifications are reported.
class DesktopNotifier final : public Notifier {
  Q_OBJECT

public:
  static inline const QString kApplicationName = QStringLiteral("Tessary");
  static inline const QString kIconName = QStringLiteral("org.tessary.Tessary");
  // The action the server reports when the notification itself is clicked.
  static inline const QString kDefaultAction = QStringLiteral("default");

  explicit DesktopNotifier(QDBusConnection sessionBus, QObject* parent = nullptr);

  void notify(const Notification& notification) override;

private slots:
  void onActionInvoked(uint id, const QString& actionKey);
  void onClosed(uint id, uint reason);

private:
  QDBusConnection bus_;
  QSet<uint> shown_;  // the ids of ours that are still open
};

}  // namespace corvina

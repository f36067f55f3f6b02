/*
 * Shows notifications through the desktop notification service on the session bus. notify sends
 * Notify asynchronously and records the ID the server returns. Action and close signals from the
 * service are matched against those IDs, so only this object's notifications raise clicked or
 * actionInvoked, and closing a notification forgets its ID. With no bus or no server, the
 * notification is handed back through undelivered.
 */
#include "platform/linux/DesktopNotifier.h"

#include "logging/Logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace corvina {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The server's own timeout.
constexpr int kDefaultTimeout = -1;

QStringList actionsOf(const Notification& notification) {
  // The default action comes first with an empty label; a second key and label pair is added only
  // when the notification has a label.
  QStringList actions{DesktopNotifier::kDefaultAction, QString()};
  if (!notification.actionLabel.isEmpty()) actions << notification.actionKey << notification.actionLabel;
  return actions;
}

}  // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection sessionBus, QObject* parent)
    : Notifier(parent), bus_(std::move(sessionBus)) {
  qRegisterMetaType<Notification>();
  if (!bus_.isConnected()) return;
  // Only from the owner of the name, whichever connection that is now: another program on the
  // bus cannot act for the person.
  bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
               SLOT(onActionInvoked(uint, QString)));
  bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

void DesktopNotifier::notify(const Notification& notification) {
  if (!bus_.isConnected()) {
    emit undelivered(notification);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  const QVariantMap hints{{QStringLiteral("desktop-entry"), kIconName}};
  // A replaces-id of 0 asks for a new notification rather than replacing an existing one.
  call << kApplicationName << uint{0} << kIconName << notification.summary << notification.body
       << actionsOf(notification) << hints << kDefaultTimeout;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, notification](QDBusPendingCallWatcher* finished) {
    // The watcher is deleted later because it is still delivering this signal.
    finished->deleteLater();
    const QDBusPendingReply<uint> reply = *finished;
    if (reply.isError()) {
      qCInfo(tessaryPlatform) << "no notification server:" << reply.error().name();
      emit undelivered(notification);
      return;
    }
    // Only IDs the server gave this object are kept, so onActionInvoked ignores signals for other
    // programs' notifications.
    shown_.insert(reply.value());
  });
}

void DesktopNotifier::onActionInvoked(uint id, const QString& actionKey) {
  if (!shown_.contains(id)) return;
  if (actionKey == kDefaultAction) {
    emit clicked();
  } else {
    emit actionInvoked(actionKey);
  }
}

void DesktopNotifier::onClosed(uint id, uint /*reason*/) { shown_.remove(id); }

}  // namespace corvina

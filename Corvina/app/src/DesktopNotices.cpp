/*
 * Turns model, tray, delegate and notifier events into desktop notifications, each sent through
 * notifyOutOfSight and so only while the window is not in front. A restricted application asking
 * to quit gets an action keyed by its id; clicking any notification brings the window, and
 * choosing that action also asks for authorization if the application is still listed. A notice
 * the notifier could not deliver becomes a message on the tray icon.
 */
#include "app/DesktopNotices.h"

#include "app/AppDelegate.h"
#include "app/TrayMenu.h"

#include "views/Texts.h"
#include "views/VaultHoldersText.h"

#include "model/AppModel.h"
#include "platform/Notifier.h"

#include <QApplication>
#include <QWidget>

namespace corvina {

using lockcore::TextKey;

DesktopNotices::DesktopNotices(AppModel& model, Notifier& notifier, const QWidget& window, TrayMenu& tray,
                               AppDelegate& delegate, QObject* parent)
    : QObject(parent), model_(model), notifier_(notifier), window_(window), tray_(tray) {
  connect(&model_.restriction(), &AppRestriction::askedToQuit, this, &DesktopNotices::appAskedToQuit);
  connect(&model_, &AppModel::absenceLockFailed, this, &DesktopNotices::lockFailed);
  connect(&tray_, &TrayMenu::lockAllFailed, this, &DesktopNotices::lockFailed);
  connect(&delegate, &AppDelegate::quitRefused, this, &DesktopNotices::quitRefused);
  connect(&notifier_, &Notifier::actionInvoked, this, &DesktopNotices::actionInvoked);
  connect(&notifier_, &Notifier::clicked, this, &DesktopNotices::showRequested);
  // The tray's message holds no action; clicked, it brings the window.
  connect(&notifier_, &Notifier::undelivered, this, [this](const Notification& notification) {
    tray_.icon().showMessage(notification.summary, notification.body);
  });
  connect(&tray_.icon(), &QSystemTrayIcon::messageClicked, this, &DesktopNotices::showRequested);
}

bool DesktopNotices::windowInFront() const {
  // A hidden or minimised window counts as out of sight, whatever is active.
  if (!window_.isVisible() || window_.isMinimized()) return false;
  // The window itself, or a sheet or alert over it, has the focus.
  for (const QWidget* active = QApplication::activeWindow(); active;
       active = active->parentWidget() ? active->parentWidget()->window() : nullptr) {
    // The loop climbs from the active window through each parent's top-level window, so a sheet
    // over a sheet over the main window still matches.
    if (active == &window_) return true;
  }
  return false;
}

void DesktopNotices::appAskedToQuit(const RestrictedApp& app) {
  // The action key is the application's id, which actionInvoked looks up again.
  notifyOutOfSight({.summary = textOf(model_, TextKey::appAskedToQuit),
                    .body = app.name,
                    .actionKey = app.id,
                    .actionLabel = textOf(model_, TextKey::authorizeLaunch)});
}

void DesktopNotices::lockFailed() {
  notifyOutOfSight({.summary = textOf(model_, TextKey::lockIncomplete),
                    .body = lockFailureDetails(),
                    .actionKey = {},
                    .actionLabel = {}});
}

void DesktopNotices::quitRefused() {
  // Asked before the window comes back with the alert.
  QString body = textOf(model_, TextKey::quitFailed);
  // Holders follow after a blank line only when there are any; otherwise the body is the
  // quit-failed text alone.
  const QString holders = vaultHoldersText(model_.currentLanguage(), model_.alertHolders());
  if (!holders.isEmpty()) body += QStringLiteral("\n\n") + holders;
  notifyOutOfSight({.summary = textOf(model_, TextKey::quitRefused), .body = body, .actionKey = {}, .actionLabel = {}});
}

void DesktopNotices::actionInvoked(const QString& actionKey) {
  // The window comes forward for every action, even when the application is no longer listed.
  emit showRequested();
  // The application may have been taken off the list meanwhile.
  if (const std::optional<RestrictedApp> app = model_.restriction().restrictedApp(actionKey)) {
    emit authorizationRequested(*app);
  }
}

void DesktopNotices::notifyOutOfSight(const Notification& notification) {
  // In front, nothing is sent: the window's own alert says it.
  if (!windowInFront()) notifier_.notify(notification);
}

QString DesktopNotices::lockFailureDetails() const {
  // Holders win over the alert's text; with neither, the body is empty.
  QString holders = vaultHoldersText(model_.currentLanguage(), model_.alertHolders());
  if (!holders.isEmpty()) return holders;
  const std::optional<TextKey> alert = model_.alert();
  return alert ? textOf(model_, *alert) : QString();
}

}  // namespace corvina

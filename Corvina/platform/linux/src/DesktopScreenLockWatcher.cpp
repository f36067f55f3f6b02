/*
 * Tracks whether the screen is locked from three sources: the logind session's Lock and Unlock
 * signals and its LockedHint property on the system bus, and the ActiveChanged signals of two
 * screen saver services on the session bus. Each source sets its own flag. screenLocked is emitted
 * only when locked() changes from false to true, and any report of an open screen clears every
 * flag and emits screenUnlocked once.
 */
#include "platform/linux/DesktopScreenLockWatcher.h"

#include "logging/Logging.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>

#include <algorithm>

namespace corvina {

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kFreedesktopSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kGnomeSaver = QStringLiteral("org.gnome.ScreenSaver");

}  // namespace

DesktopScreenLockWatcher::DesktopScreenLockWatcher(QDBusConnection systemBus, QDBusConnection sessionBus,
                                                   QObject* parent)
    : ScreenLockWatcher(parent), systemBus_(std::move(systemBus)), sessionBus_(std::move(sessionBus)) {
  // Any path: KDE serves the screen saver on /ScreenSaver and /org/freedesktop/ScreenSaver.
  sessionBus_.connect(kFreedesktopSaver, QString(), kFreedesktopSaver, QStringLiteral("ActiveChanged"), this,
                      SLOT(freedesktopSaverChanged(bool)));
  sessionBus_.connect(kGnomeSaver, QString(), kGnomeSaver, QStringLiteral("ActiveChanged"), this,
                      SLOT(gnomeSaverChanged(bool)));
  // The session path comes from an asynchronous logind call, so session signals are connected only
  // after its reply arrives.
  findSession();
}

void DesktopScreenLockWatcher::findSession() {
  if (!systemBus_.isConnected()) return;
  // "auto": the caller's own session, or else its user's graphical one, which is where an app
  // started in a systemd scope of the user's manager belongs.
  QDBusMessage call =
      QDBusMessage::createMethodCall(kLogind, QStringLiteral("/org/freedesktop/login1"),
                                     QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSession"));
  call << QStringLiteral("auto");
  auto* watcher = new QDBusPendingCallWatcher(systemBus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
    finished->deleteLater();
    const QDBusMessage reply = finished->reply();
    // An error reply or an unexpected argument count leaves the session unwatched; the screen
    // saver signals still work.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
      qCDebug(tessaryPlatform).noquote() << "no logind session to watch for screen locking:" << reply.errorMessage();
      return;
    }
    watchSession(reply.arguments().front().value<QDBusObjectPath>().path());
  });
}

void DesktopScreenLockWatcher::watchSession(const QString& path) {
  if (path.isEmpty()) return;
  systemBus_.connect(kLogind, path, kSessionInterface, QStringLiteral("Lock"), this, SLOT(lockRequested()));
  systemBus_.connect(kLogind, path, kSessionInterface, QStringLiteral("Unlock"), this, SLOT(unlockRequested()));
  // PropertiesChanged carries changes for every interface of the session object; the slot keeps
  // only LockedHint changes of the session interface.
  systemBus_.connect(kLogind, path, kProperties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
  watchesSession_ = true;
}

bool DesktopScreenLockWatcher::lockedByState() const noexcept {
  // Leaves out lockRequested_, so lockRequested can tell whether a state source already reports
  // the lock.
  return lockedHint_ || std::ranges::any_of(saverActive_, [](bool active) { return active; });
}

void DesktopScreenLockWatcher::lockRequested() {
  // A lock already reported by the hint or a screen saver is not signalled a second time.
  if (lockedByState()) return;
  lockRequested_ = true;
  emit screenLocked();
}

void DesktopScreenLockWatcher::unlockRequested() { reportOpen(); }

void DesktopScreenLockWatcher::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                        const QStringList& /*invalidated*/) {
  const auto hint = changed.constFind(QStringLiteral("LockedHint"));
  if (interface != kSessionInterface || hint == changed.constEnd()) return;
  if (hint->toBool()) {
    // locked() is read before the flag is set, so reportLocked emits only on the change from open
    // to locked.
    const bool wasLocked = locked();
    lockedHint_ = true;
    reportLocked(wasLocked);
  } else {
    reportOpen();
  }
}

void DesktopScreenLockWatcher::freedesktopSaverChanged(bool active) { saverChanged(Saver::freedesktop, active); }

void DesktopScreenLockWatcher::gnomeSaverChanged(bool active) { saverChanged(Saver::gnome, active); }

void DesktopScreenLockWatcher::saverChanged(Saver saver, bool active) {
  // An inactive saver means an open screen even if the other saver or the hint still says locked;
  // reportOpen clears them all.
  if (!active) {
    reportOpen();
    return;
  }
  const bool wasLocked = locked();
  // The Saver value indexes saverActive_, which holds one flag per service.
  saverActive_[static_cast<std::size_t>(saver)] = true;
  reportLocked(wasLocked);
}

void DesktopScreenLockWatcher::reportLocked(bool wasLocked) {
  if (!wasLocked) emit screenLocked();
}

void DesktopScreenLockWatcher::reportOpen() {
  // Any source saying the screen is open ends the locking for all of them; the others' late
  // reports of the same unlocking then change nothing.
  const bool wasLocked = locked();
  saverActive_.fill(false);
  lockedHint_ = false;
  lockRequested_ = false;
  if (wasLocked) emit screenUnlocked();
}

}  // namespace corvina

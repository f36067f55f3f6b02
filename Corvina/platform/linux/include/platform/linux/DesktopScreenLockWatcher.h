#pragma once

#include "platform/ScreenLockWatcher.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>

namespace corvina {

// Screen locking as the desktop reports it, from whichever sources it offers: logind's Lock and
// Unlock signals and LockedHint property on this session's object (system bus), and the
// ActiveChanged signal of org.freedesktop.ScreenSaver and org.gnome.ScreenSaver (session bus).
// One locking often shows on several of them (logind asks, the screen saver then reports
// itself active), so a report while the screen is already known locked is the same locking.
// A logind Lock is the exception: it is a request, so while no screen saver or hint says the
// screen is locked, each one is a new locking, even on desktops that never report unlocking.
class DesktopScreenLockWatcher final : public ScreenLockWatcher {
  Q_OBJECT

public:
  DesktopScreenLockWatcher(QDBusConnection systemBus, QDBusConnection sessionBus, QObject* parent = nullptr);

  // Whether logind named this session and its reports are listened to.
  bool watchesSession() const noexcept { return watchesSession_; }

private slots:
  void lockRequested();
  void unlockRequested();
  void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
  void freedesktopSaverChanged(bool active);
  void gnomeSaverChanged(bool active);

private:
  enum class Saver { freedesktop, gnome };

  void findSession();
  void watchSession(const QString& path);
  void saverChanged(Saver saver, bool active);
  // Whether a source that keeps state says the screen is locked.
  bool lockedByState() const noexcept;
  bool locked() const noexcept { return lockRequested_ || lockedByState(); }
  void reportLocked(bool wasLocked);
  void reportOpen();

  QDBusConnection systemBus_;
  QDBusConnection sessionBus_;
  std::array<bool, 2> saverActive_{};
  bool lockedHint_ = false;
  bool lockRequested_ = false;
  bool watchesSession_ = false;
};

}  // namespace corvina

#pragma once

#include "model/LifetimeBound.h"
#include "model/Published.h"
#include "model/RestrictedApp.h"

#include "platform/ApplicationEntry.h"
#include "platform/RunningApplication.h"

#include "LockCore/TextKey.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>

namespace corvina {

class AppPassword;
class ApplicationCatalog;
class SettingsStore;
class TimerSource;
class Workspace;

// The restricted applications: choosing them, their use sessions and launches under the app
// password, and asking what runs outside a session to quit. The list itself is kept with the
// preferences.
class AppRestriction : public QObject {
  Q_OBJECT

public:
  AppRestriction(SettingsStore& settings, AppPassword& password, Workspace& workspace, ApplicationCatalog& catalog,
                 TimerSource& timers, QObject* parent = nullptr);

  // The applications with an open use session, and those that were asked to quit and did not.
  const QSet<QString>& sessions() const noexcept { return sessions_.get(); }
  const QSet<QString>& appFailures() const noexcept { return appFailures_.get(); }

  // The restricted application with the desktop file ID, if there is one.
  std::optional<RestrictedApp> restrictedApp(const QString& identifier) const;
  // Applications can be added while the preferences can be saved.
  bool canAddApps() const noexcept;
  // The entry as a record to restrict, or none (the alert says why) when it cannot be.
  std::optional<RestrictedApp> candidate(const QString& desktopFilePath);
  std::optional<ApplicationEntry> applicationEntry(const QString& desktopFilePath) const;
  // Read off the main thread; a chooser fills its list when they arrive.
  QCoro::Task<QList<ApplicationEntry>> installedApplications();
  QCoro::Task<> addApp(RestrictedApp app);
  QCoro::Task<> removeApp(RestrictedApp app);
  QCoro::Task<> endSession(RestrictedApp app);
  // The authorize-launch button: authenticate, then launch under a use session.
  QCoro::Task<> authorizeLaunch(RestrictedApp app);
  // Asks the application to quit unless it may run; each process once.
  void enforce(const RunningApplication& application);

  // --- For the model's monitoring and lock-all ---------------------------------------------
  // Hands the restricted applications' entries to the workspace, which tells their processes
  // by them; done once it can.
  QCoro::Task<> updateRestrictedEntries();
  void enforceAll();
  // Forgets the processes that are gone and the failures of applications no longer running,
  // then enforces again.
  void review();
  void endSessions();
  // Asks every running restricted application to quit again, sessions permitting; returns them.
  QList<RunningApplication> askAgain();
  // Whether any of the applications still runs once they had time to quit.
  QCoro::Task<bool> refusedToQuit(QList<RunningApplication> applications);

signals:
  void sessionsChanged();
  void appFailuresChanged();
  void alertRaised(lockcore::TextKey key);
  // A restricted application was just asked to quit: it ran outside a use session.
  void askedToQuit(const corvina::RestrictedApp& app);

private:
  // A process asked to quit: its pid and start time, so a later process reusing the pid is new.
  using ProcessKey = std::pair<pid_t, std::uint64_t>;
  static ProcessKey processKey(const RunningApplication& application) noexcept {
    return {application.pid, application.startTime};
  }

  bool isRestricted(const QString& identifier) const;
  QList<RunningApplication> runningApplications(const QString& identifier) const;
  QCoro::Task<> checkQuitLater(RunningApplication application);
  QCoro::Task<> launchAuthorized(RestrictedApp app);
  // Forgets that the applications were asked to quit, then asks them again (sessions permitting).
  void enforceAgain(const QList<RunningApplication>& applications);
  // After a new app password, every session ends and what ran under one is asked to quit.
  void passwordReplaced();
  // A fixed wait through the timer source. The caller suspends on it directly, so it is destroyed
  // with this object if the wait outlives it.
  TimedWait pause(std::chrono::milliseconds interval);

  SettingsStore& settings_;
  AppPassword& password_;
  Workspace& workspace_;
  ApplicationCatalog& catalog_;
  TimerSource& timers_;
  Published<QSet<QString>, AppRestriction> sessions_{this, &AppRestriction::sessionsChanged};
  Published<QSet<QString>, AppRestriction> appFailures_{this, &AppRestriction::appFailuresChanged};
  std::set<ProcessKey> attemptedPIDs_;
};

}  // namespace corvina

/*
 * Restricts applications listed in the SettingsStore preferences by asking their running processes
 * to quit through Workspace, unless a session is open for that identifier. Changing the list and
 * launching a restricted application both need AppPassword::authenticate, and a launch opens its
 * session before the program starts. attemptedPIDs_ keeps a process from being asked twice. review
 * prunes it against the running list and keeps failure marks only for identifiers still running.
 * After each request, checkQuitLater asks once more and then records a refusal, and a replaced
 * password ends every session and asks all restricted processes again.
 */
#include "model/AppRestriction.h"

#include "model/AppPassword.h"
#include "model/LifetimeBound.h"
#include "model/SettingsStore.h"

#include "platform/ApplicationCatalog.h"
#include "platform/TimerSource.h"
#include "platform/Workspace.h"

#include "logging/FailureLog.h"
#include "logging/Logging.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace corvina {

using lockcore::TextKey;
using namespace std::chrono_literals;

namespace {

// After a quit request: when what it may have missed is asked again, and when an application
// still running counts as refusing.
constexpr std::chrono::milliseconds kAskAgainAfter = 1000ms;
// checkQuitLater waits kAskAgainAfter, asks again, then waits the 500 ms difference. A refusal is
// therefore recorded 1500 ms after the first request.
constexpr std::chrono::milliseconds kRefusalAfter = 1500ms;
// How long applications asked to quit together have before a refusal is reported.
constexpr std::chrono::milliseconds kQuitGrace = 1600ms;

// stat follows symlinks, and access checks the real user and group ids, so the target must be a
// regular file that the user may execute.
bool isExecutableFile(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat status {};
  return ::stat(native.constData(), &status) == 0 && S_ISREG(status.st_mode) && ::access(native.constData(), X_OK) == 0;
}

}  // namespace

AppRestriction::AppRestriction(SettingsStore& settings, AppPassword& password, Workspace& workspace,
                               ApplicationCatalog& catalog, TimerSource& timers, QObject* parent)
    : QObject(parent),
      settings_(settings),
      password_(password),
      workspace_(workspace),
      catalog_(catalog),
      timers_(timers) {
  // Every edit of the apps list, from any caller, pushes the new entries to the workspace.
  connect(&settings_, &SettingsStore::appsChanged, this, [this] { updateRestrictedEntries(); });
  connect(&password_, &AppPassword::replaced, this, &AppRestriction::passwordReplaced);
}

// A damaged settings file makes the store unavailable for the whole run, so nothing can be added.
bool AppRestriction::canAddApps() const noexcept { return settings_.available(); }

std::optional<RestrictedApp> AppRestriction::candidate(const QString& desktopFilePath) {
  const auto refuse = [this]() -> std::optional<RestrictedApp> {
    emit alertRaised(TextKey::appUnavailable);
    return std::nullopt;
  };
  if (std::filesystem::path(desktopFilePath.toStdString()).extension() != ".desktop") return refuse();
  const std::optional<ApplicationEntry> entry = catalog_.read(desktopFilePath);
  if (!entry || entry->identifier.isEmpty()) return refuse();
  if (!entry->executable || !isExecutableFile(*entry->executable)) return refuse();
  if (entry->identifier == catalog_.ownIdentifier()) return refuse();
  if (catalog_.isSessionComponent(entry->identifier)) return refuse();
  if (isRestricted(entry->identifier)) return refuse();

  QString name = entry->name;
  // Every ".desktop" in the name is removed; for example, "Editor.desktop" becomes "Editor".
  name.remove(QStringLiteral(".desktop"));
  return RestrictedApp{.id = entry->identifier, .name = name, .path = desktopFilePath};
}

std::optional<ApplicationEntry> AppRestriction::applicationEntry(const QString& desktopFilePath) const {
  return catalog_.read(desktopFilePath);
}

QCoro::Task<QList<ApplicationEntry>> AppRestriction::installedApplications() {
  co_return co_await bound(this, catalog_.installed());
}

QCoro::Task<> AppRestriction::addApp(RestrictedApp app) {
  if (!canAddApps()) co_return;
  const bool authenticated = co_await nested(this, password_.authenticate());
  if (!authenticated) co_return;
  // Another add of the same application may have finished while the sheet was open.
  if (isRestricted(app.id)) co_return;
  settings_.updatePreferences([&](Preferences& preferences) { preferences.apps.append(app); });
  // Its processes are known by its entry once the workspace has read it.
  co_await nested(this, updateRestrictedEntries());
  // Instances already running are asked to quit at once, not at the next review.
  for (const RunningApplication& application : runningApplications(app.id)) enforce(application);
}

// Unlike addApp, this does not check canAddApps. The session and failure marks are dropped so that
// no record outlives the entry.
QCoro::Task<> AppRestriction::removeApp(RestrictedApp app) {
  const bool authenticated = co_await nested(this, password_.authenticate());
  if (!authenticated) co_return;
  settings_.updatePreferences([&](Preferences& preferences) {
    preferences.apps.removeIf([&](const RestrictedApp& restricted) { return restricted.id == app.id; });
  });
  sessions_.update([&](QSet<QString>& sessions) { sessions.remove(app.id); });
  appFailures_.update([&](QSet<QString>& failures) { failures.remove(app.id); });
}

QCoro::Task<> AppRestriction::updateRestrictedEntries() {
  // The workspace reads each entry itself, off the main thread.
  QList<ApplicationEntry> entries;
  for (const RestrictedApp& app : settings_.preferences().apps) {
    entries.append(ApplicationEntry{
        .path = app.path, .identifier = app.id, .name = app.name, .iconName = {}, .executable = std::nullopt});
  }
  co_await bound(this, workspace_.setRestrictedEntries(std::move(entries)));
}

// A process is skipped if it has no identifier, is not restricted, has an open session, is already
// gone, or was already asked under the same process key.
void AppRestriction::enforce(const RunningApplication& application) {
  if (!application.bundleIdentifier) return;
  const QString& identifier = *application.bundleIdentifier;
  if (!isRestricted(identifier) || sessions().contains(identifier)) return;
  if (workspace_.isTerminated(application)) return;
  if (!attemptedPIDs_.insert(processKey(application)).second) return;  // asked once already
  workspace_.requestQuit(application);
  if (const std::optional<RestrictedApp> app = restrictedApp(identifier)) emit askedToQuit(*app);
  // The follow-up coroutine carries on without this call waiting for it.
  checkQuitLater(application);
}

void AppRestriction::enforceAll() {
  for (const RunningApplication& application : workspace_.runningApplications()) enforce(application);
}

void AppRestriction::review() {
  const QList<RunningApplication> applications = workspace_.runningApplications();
  std::set<ProcessKey> running;
  for (const RunningApplication& application : applications) running.insert(processKey(application));
  // A process that is gone is forgotten, so one that reuses its pid is asked again.
  std::erase_if(attemptedPIDs_, [&](const ProcessKey& key) { return !running.contains(key); });

  // Failure marks survive only for identifiers with a live process. Once every instance has quit,
  // the mark disappears.
  QSet<QString> failures;
  for (const QString& identifier : appFailures()) {
    const bool stillRunning = std::ranges::any_of(applications, [&](const RunningApplication& application) {
      return application.bundleIdentifier == identifier && !workspace_.isTerminated(application);
    });
    if (stillRunning) failures.insert(identifier);
  }
  appFailures_.set(std::move(failures));

  for (const RunningApplication& application : applications) enforce(application);
}

// The application is taken by value because the coroutine outlives the caller. `identifier` refers
// into that copy, so it stays valid.
QCoro::Task<> AppRestriction::checkQuitLater(RunningApplication application) {
  const QString& identifier = *application.bundleIdentifier;
  // Removed from the list meanwhile: a refusal mark would outlive the record.
  const auto stillAsked = [&] {
    return !workspace_.isTerminated(application) && !sessions().contains(identifier) && isRestricted(identifier);
  };
  // A request sent while the application was still starting may not have reached it: ask once
  // more where it may not have arrived, before any refusal is recorded.
  co_await pause(kAskAgainAfter);
  if (!stillAsked()) co_return;
  workspace_.requestQuitAgain(application);
  co_await pause(kRefusalAfter - kAskAgainAfter);
  if (!stillAsked()) co_return;
  appFailures_.update([&](QSet<QString>& failures) { failures.insert(identifier); });
}

void AppRestriction::enforceAgain(const QList<RunningApplication>& applications) {
  for (const RunningApplication& application : applications) {
    // Erasing the key lets enforce ask again a process it has already asked.
    attemptedPIDs_.erase(processKey(application));
    enforce(application);
  }
}

void AppRestriction::endSessions() { sessions_.set({}); }

// Returns every running restricted application, including those that enforce skips because their
// session is open.
QList<RunningApplication> AppRestriction::askAgain() {
  QList<RunningApplication> restricted;
  for (const RunningApplication& application : workspace_.runningApplications()) {
    if (application.bundleIdentifier && isRestricted(*application.bundleIdentifier)) restricted.append(application);
  }
  enforceAgain(restricted);
  return restricted;
}

// After kQuitGrace (1600 ms), this returns true if any listed application is still running. An
// empty list gives false.
QCoro::Task<bool> AppRestriction::refusedToQuit(QList<RunningApplication> applications) {
  co_await pause(kQuitGrace);
  co_return std::ranges::any_of(
      applications, [this](const RunningApplication& application) { return !workspace_.isTerminated(application); });
}

void AppRestriction::passwordReplaced() {
  endSessions();
  // Because the sessions ended first, every restricted process is now asked again.
  enforceAgain(workspace_.runningApplications());
}

bool AppRestriction::isRestricted(const QString& identifier) const { return restrictedApp(identifier).has_value(); }

std::optional<RestrictedApp> AppRestriction::restrictedApp(const QString& identifier) const {
  const QList<RestrictedApp>& apps = settings_.preferences().apps;
  // If the list holds the same id twice, the first entry wins.
  const auto found = std::ranges::find(apps, identifier, &RestrictedApp::id);
  if (found == apps.end()) return std::nullopt;
  return *found;
}

QList<RunningApplication> AppRestriction::runningApplications(const QString& identifier) const {
  QList<RunningApplication> matching;
  for (const RunningApplication& application : workspace_.runningApplications()) {
    if (application.bundleIdentifier == identifier) matching.append(application);
  }
  return matching;
}

QCoro::Task<> AppRestriction::authorizeLaunch(RestrictedApp app) {
  const bool authenticated = co_await nested(this, password_.authenticate());
  if (!authenticated) co_return;
  co_await nested(this, launchAuthorized(app));
}

QCoro::Task<> AppRestriction::launchAuthorized(RestrictedApp app) {
  const std::optional<ApplicationEntry> entry = catalog_.read(app.path);
  // The entry is read again, so a desktop file that now names another identifier is not launched
  // under this one.
  if (!entry || entry->identifier != app.id) {
    emit alertRaised(TextKey::appFailed);
    co_return;
  }
  // The session opens first, so the process about to start is not asked to quit.
  sessions_.update([&](QSet<QString>& sessions) { sessions.insert(app.id); });
  // A new session drops any earlier refusal mark for the app.
  appFailures_.update([&](QSet<QString>& failures) { failures.remove(app.id); });

  bool launched = false;
  try {
    launched = co_await bound(this, catalog_.launch(app.path));
  } catch (...) {
    logFailure(tessaryApps, QStringLiteral("launching %1").arg(app.path), std::current_exception());
    launched = false;
  }
  // The session is closed again on failure, so a later instance of the app is still enforced.
  if (!launched) {
    sessions_.update([&](QSet<QString>& sessions) { sessions.remove(app.id); });
    emit alertRaised(TextKey::appFailed);
  }
}

// Closes the session, asks every instance to quit, and raises appRefused if any is still running
// after the grace period.
QCoro::Task<> AppRestriction::endSession(RestrictedApp app) {
  sessions_.update([&](QSet<QString>& sessions) { sessions.remove(app.id); });
  const QList<RunningApplication> applications = runningApplications(app.id);
  enforceAgain(applications);
  const bool refused = co_await nested(this, refusedToQuit(applications));
  if (refused) emit alertRaised(TextKey::appRefused);
}

// The wait is tied to this object and to the injected TimerSource.
TimedWait AppRestriction::pause(std::chrono::milliseconds interval) { return TimedWait(this, timers_, interval); }

}  // namespace corvina

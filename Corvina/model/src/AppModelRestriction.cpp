/*
 * Keeps a list of restricted applications in the preferences and asks any running instance to quit
 * unless its application has an open session. Adding, removing and launching first pass
 * authenticate, which publishes an AuthenticationRequest and suspends until finishAuthentication
 * resumes it with the answer; submitAuthentication checks the password on a worker and finishes a
 * matching request. enforce asks each process once, tracked in attemptedPIDs_, and checkQuitLater
 * asks again and then records a refusal in appFailures_. Sessions opened by launchAuthorized
 * exempt an application until endSession removes them, and enforceAgain clears the asked marks so
 * processes are asked again.
 */
#include "model/AppModel.h"

#include "model/LifetimeBound.h"
#include "model/Secret.h"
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
// Example: a request sent at 0 ms is repeated at 1000 ms and, if the process still runs, recorded
// as refused at 1500 ms.
constexpr std::chrono::milliseconds kRefusalAfter = 1500ms;

// True only for an existing regular file this process may execute; a missing file, a folder or a
// file without execute permission gives false.
bool isExecutableFile(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat status {};
  return ::stat(native.constData(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::access(native.constData(), X_OK) == 0;
}

}  // namespace

// Gives a new restricted entry, or sets appUnavailable and gives nothing for a path not ending in
// .desktop, an unreadable entry or one without identifier, an absent or non-executable program,
// this application itself, a session component, or an application already restricted.
std::optional<RestrictedApp> AppModel::candidate(const QString& desktopFilePath) {
  const auto refuse = [this]() -> std::optional<RestrictedApp> {
    setAlert(TextKey::appUnavailable);
    return std::nullopt;
  };
  if (std::filesystem::path(desktopFilePath.toStdString()).extension() != ".desktop") return refuse();
  const std::optional<ApplicationEntry> entry = platform_.catalog->read(desktopFilePath);
  if (!entry || entry->identifier.isEmpty()) return refuse();
  if (!entry->executable || !isExecutableFile(*entry->executable)) return refuse();
  if (entry->identifier == platform_.catalog->ownIdentifier()) return refuse();
  if (platform_.catalog->isSessionComponent(entry->identifier)) return refuse();
  if (isRestricted(entry->identifier)) return refuse();

  QString name = entry->name;
  // Every occurrence is removed from the shown name, so Editor.desktop becomes Editor.
  name.remove(QStringLiteral(".desktop"));
  return RestrictedApp{.id = entry->identifier, .name = name, .path = desktopFilePath};
}

std::optional<ApplicationEntry> AppModel::applicationEntry(const QString& desktopFilePath) const {
  return platform_.catalog->read(desktopFilePath);
}

QCoro::Task<QList<ApplicationEntry>> AppModel::installedApplications() {
  co_return co_await bound(this, platform_.catalog->installed());
}

QCoro::Task<> AppModel::addApp(RestrictedApp app) {
  // Nothing happens while storage is unavailable, and no password is asked.
  if (!storageAvailable_) co_return;
  const bool authenticated = co_await authenticate();
  if (!authenticated) co_return;
  // Another add of the same application may have finished while the sheet was open.
  if (isRestricted(app.id)) co_return;
  Preferences changed = preferences_;
  changed.apps.append(app);
  setPreferences(std::move(changed));
  save();
  // Its processes are known by its entry once the workspace has read it.
  co_await updateRestrictedEntries();
  // Instances already running are asked to quit at once instead of at their next launch or
  // activation.
  for (const RunningApplication& application : runningApplications(app.id)) enforce(application);
}

QCoro::Task<> AppModel::removeApp(RestrictedApp app) {
  const bool authenticated = co_await authenticate();
  if (!authenticated) co_return;
  Preferences changed = preferences_;
  // Matches by identifier, so every record with that id goes; none matching changes nothing.
  changed.apps.removeIf([&](const RestrictedApp& restricted) { return restricted.id == app.id; });
  setPreferences(std::move(changed));
  // Its session and any refusal mark go with the record, so neither outlives it.
  removeSession(app.id);
  QSet<QString> failures = appFailures_;
  failures.remove(app.id);
  setAppFailures(std::move(failures));
  save();
}

QCoro::Task<> AppModel::updateRestrictedEntries() {
  // The workspace reads each entry itself, off the main thread.
  QList<ApplicationEntry> entries;
  for (const RestrictedApp& app : preferences_.apps) {
    entries.append(ApplicationEntry{.path = app.path, .identifier = app.id, .name = app.name, .iconName = {},
                                    .executable = std::nullopt});
  }
  co_await bound(this, platform_.workspace->setRestrictedEntries(std::move(entries)));
}

// Asks one process to quit if its application is restricted, has no open session and the process
// still runs; a process without a bundle identifier is left alone.
void AppModel::enforce(const RunningApplication& application) {
  if (!application.bundleIdentifier) return;
  const QString& identifier = *application.bundleIdentifier;
  if (!isRestricted(identifier) || sessions_.contains(identifier)) return;
  if (platform_.workspace->isTerminated(application)) return;
  // A key stays in the set until enforceAgain erases it, so activations of an asked process do not
  // send more requests.
  if (!attemptedPIDs_.insert(processKey(application)).second) return;  // asked once already
  platform_.workspace->requestQuit(application);
  // The returned task is not awaited, so enforce returns while the check waits.
  checkQuitLater(application);
}

// The application is taken by value because the task outlives the caller's reference across both
// pauses.
QCoro::Task<> AppModel::checkQuitLater(RunningApplication application) {
  const QString& identifier = *application.bundleIdentifier;
  // Removed from the list meanwhile: a refusal mark would outlive the record.
  const auto stillAsked = [&] {
    return !platform_.workspace->isTerminated(application) && !sessions_.contains(identifier) &&
           isRestricted(identifier);
  };
  // A request sent while the application was still starting may not have reached it: ask once
  // more where it may not have arrived, before any refusal is recorded.
  co_await pause(kAskAgainAfter);
  if (!stillAsked()) co_return;
  platform_.workspace->requestQuitAgain(application);
  // Waits the remaining 500 ms, so a refusal is recorded 1500 ms after the first request.
  co_await pause(kRefusalAfter - kAskAgainAfter);
  if (!stillAsked()) co_return;
  QSet<QString> failures = appFailures_;
  failures.insert(identifier);
  setAppFailures(std::move(failures));
}

// Erasing the mark first makes enforce ask each process again, even one asked before.
void AppModel::enforceAgain(const QList<RunningApplication>& applications) {
  for (const RunningApplication& application : applications) {
    attemptedPIDs_.erase(processKey(application));
    enforce(application);
  }
}

bool AppModel::isRestricted(const QString& identifier) const {
  return std::ranges::any_of(preferences_.apps,
                             [&](const RestrictedApp& app) { return app.id == identifier; });
}

// An instance without a bundle identifier compares unequal and is left out.
QList<RunningApplication> AppModel::runningApplications(const QString& identifier) const {
  QList<RunningApplication> matching;
  for (const RunningApplication& application : platform_.workspace->runningApplications()) {
    if (application.bundleIdentifier == identifier) matching.append(application);
  }
  return matching;
}

// Gives true only when finishAuthentication resumes it with success; it gives false at once while
// another request waits, when the kind cannot be read, when no app password is set, or when no
// request id can be made.
QCoro::Task<bool> AppModel::authenticate() {
  if (authenticationContinuation_) co_return false;  // one request at a time
  const StoredPasswordKind stored = co_await readStoredPasswordKind();
  if (!stored.readable) {
    setAlert(TextKey::credentialUnavailable);
    co_return false;
  }
  if (!stored.kind) {
    setAlert(TextKey::setAppPasswordFirst);
    co_return false;
  }
  if (authenticationContinuation_) co_return false;  // another request started while we read

  std::optional<AuthenticationRequest> request;
  try {
    request = AuthenticationRequest{.id = lockcore::Uuid::random()};
  } catch (...) {
    logFailure(tessaryApps, QStringLiteral("making an authentication request"), std::current_exception());
    setAlert(TextKey::credentialUnavailable);
    co_return false;
  }
  // The continuation lands in authenticationContinuation_, which finishAuthentication takes out
  // and resumes with the answer.
  const auto publish = [this, &request] { setAuthenticationRequest(std::move(request)); };
  const bool answer = co_await suspendInto(authenticationContinuation_, publish);
  co_return answer;
}

QCoro::Task<std::optional<TextKey>> AppModel::submitAuthentication(lockcore::Uuid id, QString password) {
  // A stale or unknown id fails without the password being checked.
  if (!authenticationRequest_ || authenticationRequest_->id != id) co_return TextKey::authFailed;
  const Secret secret = utf8Secret(password);
  password.clear();
  std::exception_ptr failure;
  const auto verify = [store = passwordStore_, secret] { store->verify(secretView(secret)); };
  try {
    co_await onWorker(this, verify);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logFailure(tessarySettings, QStringLiteral("checking the app password"), failure);
    // The request stays open on a wrong password, so the person can try again.
    co_return passwordMessage(failure);
  }
  finishAuthentication(id, true);
  co_return std::nullopt;
}

void AppModel::finishAuthentication(lockcore::Uuid id, bool success) {
  if (!authenticationRequest_ || authenticationRequest_->id != id) return;  // late or repeated
  // The continuation is taken and the request cleared before resuming, so the resumed caller can
  // start a new request.
  std::optional<Continuation<bool>> continuation = std::exchange(authenticationContinuation_, std::nullopt);
  setAuthenticationRequest(std::nullopt);
  if (continuation) std::move(*continuation).resume(this, success);
}

QCoro::Task<> AppModel::authorizeLaunch(RestrictedApp app) {
  const bool authenticated = co_await authenticate();
  if (!authenticated) co_return;
  co_await launchAuthorized(app);
}

QCoro::Task<> AppModel::launchAuthorized(RestrictedApp app) {
  const std::optional<ApplicationEntry> entry = platform_.catalog->read(app.path);
  // The entry is read again at launch; a desktop file that now names another identifier is
  // refused.
  if (!entry || entry->identifier != app.id) {
    setAlert(TextKey::appFailed);
    co_return;
  }
  // The session opens first, so the process about to start is not asked to quit.
  QSet<QString> sessions = sessions_;
  sessions.insert(app.id);
  setSessions(std::move(sessions));
  // A fresh launch clears any earlier refusal mark.
  QSet<QString> failures = appFailures_;
  failures.remove(app.id);
  setAppFailures(std::move(failures));

  bool launched = false;
  try {
    launched = co_await bound(this, platform_.catalog->launch(app.path));
  } catch (...) {
    logFailure(tessaryApps, QStringLiteral("launching %1").arg(app.path), std::current_exception());
    launched = false;
  }
  if (!launched) {
    // A failed launch closes the session again, so its instances are restricted as before.
    removeSession(app.id);
    setAlert(TextKey::appFailed);
  }
}

QCoro::Task<> AppModel::endSession(RestrictedApp app) {
  removeSession(app.id);
  const QList<RunningApplication> applications = runningApplications(app.id);
  enforceAgain(applications);
  // 1600 ms is 100 ms past the refusal delay checkQuitLater uses.
  co_await pause(1600ms);
  // Only the instances running when the session ended are checked.
  const bool refused = std::ranges::any_of(applications, [this](const RunningApplication& application) {
    return !platform_.workspace->isTerminated(application);
  });
  if (refused) setAlert(TextKey::appRefused);
}

QCoro::Task<> AppModel::unlockAtLaunch() {
  // refreshPasswordStatus sets the flag only after the kind could be read.
  while (!credentialStatusLoaded_) {
    co_await nextSignal(this, &AppModel::credentialStatusLoadedChanged);
  }
  // Without an app password the app opens without asking.
  if (!appPasswordKind_) {
    setIsAppUnlocked(true);
    co_return;
  }
  const bool unlocked = co_await authenticate();
  setIsAppUnlocked(unlocked);
}

}  // namespace corvina

/*
 * Keeps the pretend session's processes in a map keyed by pid. Each start gets a new, increasing
 * start time, so a reused pid counts as a different instance. Quit requests are recorded, then
 * acted on according to the refusing and late-window sets.
 */
#include "fakes/FakeWorkspace.h"

#include <algorithm>

namespace corvina::fakes {

RunningApplication FakeWorkspace::start(const std::optional<QString>& identifier, std::optional<pid_t> pid) {
  RunningApplication application{
      .pid = pid.value_or(nextPid_++), .startTime = nextStartTime_++, .bundleIdentifier = identifier};
  running_[application.pid] = application;
  return application;
}

void FakeWorkspace::terminate(const RunningApplication& application) {
  // The check keeps a stale handle from removing a newer process that reuses its pid.
  if (!isTerminated(application)) running_.erase(application.pid);
}

void FakeWorkspace::refuseQuit(const RunningApplication& application, bool refuse) {
  if (refuse) {
    refusing_.insert(application.pid);
  } else {
    refusing_.remove(application.pid);
  }
}

int FakeWorkspace::quitRequestCount(const RunningApplication& application) const {
  return static_cast<int>(std::ranges::count(quitRequests_, application));
}

QList<RunningApplication> FakeWorkspace::runningApplications() {
  ++listCount_;
  QList<RunningApplication> applications;
  for (const auto& [pid, application] : running_) applications.append(application);
  return applications;
}

bool FakeWorkspace::isTerminated(const RunningApplication& application) {
  const auto found = running_.find(application.pid);
  // An instance is gone when its pid is missing, or when the pid now belongs to a later start.
  return found == running_.end() || found->second.startTime != application.startTime;
}

void FakeWorkspace::requestQuit(const RunningApplication& application) {
  quitRequests_.append(application);
  // A pending late window keeps the first request from ending the process.
  if (!refusing_.contains(application.pid) && !lateWindows_.contains(application.pid)) terminate(application);
}

bool FakeWorkspace::requestQuitAgain(const RunningApplication& application) {
  repeatedQuitRequests_.append(application);
  // Returns true only when a late window was waiting. The window is then consumed, so a third
  // request returns false.
  if (isTerminated(application) || !lateWindows_.contains(application.pid)) return false;
  lateWindows_.remove(application.pid);
  if (!refusing_.contains(application.pid)) terminate(application);
  return true;
}

QCoro::Task<> FakeWorkspace::setRestrictedEntries(QList<ApplicationEntry> entries) {
  restrictedEntries_ = std::move(entries);
  co_return;
}

}  // namespace corvina::fakes

/*
 * Tracks the user's running applications from a cached process table, announces their launch and
 * activation from X11 window events, and quits them. Quitting first sends close requests to their
 * X11 windows and sends a termination signal only if no window was asked. Two X11 connections are
 * used: requests_ for listing and closing windows, and a separate event connection owned by the
 * watcher. quitRequests_, keyed by pid and start time, records which windows were asked and
 * whether each was settled at the time.
 */
#include "platform/linux/LinuxWorkspace.h"

#include "platform/linux/ProcessSignal.h"
#include "platform/linux/X11ClientWindows.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11WindowWatcher.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <chrono>

namespace corvina {

namespace {

using namespace std::chrono_literals;

// How long a window must have been listed before its client is taken to act on a close request.
constexpr auto kWindowSettles = 1s;

}  // namespace

// Without a request connection no windows can be closed; without an event connection nothing is
// announced and isReady is false.
LinuxWorkspace::LinuxWorkspace(std::shared_ptr<X11Connection> requests, std::unique_ptr<X11Connection> events,
                               OwnProcesses own, QObject* parent)
    : Workspace(parent), processes_(std::move(own)), requests_(std::move(requests)) {
  if (requests_) windows_ = std::make_unique<X11ClientWindows>(*requests_);
  if (events) {
    watcher_ = new X11WindowWatcher(std::move(events), this);
    connect(watcher_, &X11WindowWatcher::windowsOpened, this, [this](const QList<pid_t>& processes) {
      for (const pid_t process : processes) announce(process, true);
    });
    connect(watcher_, &X11WindowWatcher::windowActivated, this, [this](pid_t process) { announce(process, false); });
  }
}

LinuxWorkspace::~LinuxWorkspace() = default;

// The table is rebuilt only on the first call or when update reports a change.
const ProcessTable& LinuxWorkspace::readProcesses() {
  const bool changed = processes_.update();
  if (changed || !table_) table_.emplace(processes_.records());
  return *table_;
}

QList<RunningApplication> LinuxWorkspace::runningApplications() { return readProcesses().applications(); }

// Comparing start times catches a pid that has been reused; a missing stat means the process is
// gone.
bool LinuxWorkspace::isTerminated(const RunningApplication& application) {
  const auto stat = processes_.proc().stat(application.pid);
  return !stat || !stat->isRunning() || stat->startTime != application.startTime;
}

// Entries for processes that have ended are pruned first, so the map does not keep dead pids.
void LinuxWorkspace::requestQuit(const RunningApplication& application) {
  std::erase_if(quitRequests_, [this](const auto& request) {
    return isTerminated(RunningApplication{request.first.first, request.first.second, std::nullopt});
  });
  if (isTerminated(application)) return;
  // A new request starts afresh: ending a session asks again what was asked before.
  QuitRequest& request = quitRequests_[{application.pid, application.startTime}] = {};
  if (closeWindows(application, request)) return;
  // Reached when no window could be asked to close.
  terminateProcess(processes_.proc(), application.pid, application.startTime);
}

// Returns false when there was no earlier request or the process has ended.
bool LinuxWorkspace::requestQuitAgain(const RunningApplication& application) {
  const auto request = quitRequests_.find({application.pid, application.startTime});
  if (request == quitRequests_.end() || isTerminated(application)) return false;
  return closeWindows(application, request->second);
}

// Example: a window listed at time t counts as ready from t + 1s.
bool LinuxWorkspace::isReady(xcb_window_t window) const {
  if (watcher_ == nullptr) return false;
  const auto listed = watcher_->listedSince(window);
  return listed && *listed <= X11WindowWatcher::Clock::now() - kWindowSettles;
}

// Falls back to the application's own pid when the table knows no processes for it. A window is
// marked true once it was asked while ready, or asked a second time, and is then skipped. Example:
// asked at 0.5s gives false, the next call asks again and marks true, and a third call skips it.
bool LinuxWorkspace::closeWindows(const RunningApplication& application, QuitRequest& request) {
  if (!windows_ || requests_->broken()) return false;
  auto processes = readProcesses().processesOf(application);
  if (processes.empty()) processes.push_back(application.pid);

  bool asked = false;
  const auto windows = windows_->list();
  for (const WindowOwner& owner : windows_->owners(windows)) {
    const bool ours = std::find(processes.begin(), processes.end(), owner.pid) != processes.end();
    if (!ours || !windows_->acceptsClose(owner.window)) continue;
    const auto previous = request.asked.find(owner.window);
    if (previous != request.asked.end() && previous->second) continue;  // asked once it was ready
    windows_->requestClose(owner.window);
    request.asked[owner.window] = previous != request.asked.end() || isReady(owner.window);
    asked = true;
  }
  requests_->discardEvents();
  return asked;
}

// Each call bumps the generation, and a result that arrives after a newer call began is dropped;
// the QPointer detects that the workspace was destroyed during the await.
QCoro::Task<> LinuxWorkspace::setRestrictedEntries(QList<ApplicationEntry> entries) {
  const std::uint64_t generation = ++entriesGeneration_;
  const QPointer<LinuxWorkspace> self(this);
  // Reading the desktop files and finding their programs is file work: off the main thread.
  const auto read = [entries = std::move(entries)] { return RestrictedCommands::fromEntries(entries); };
  RestrictedCommands commands = co_await QtConcurrent::run(read);
  if (!self || generation != entriesGeneration_) co_return;  // gone, or a newer list is on its way
  processes_.setRestrictedCommands(std::move(commands));
}

// Processes that belong to no known application are ignored.
void LinuxWorkspace::announce(pid_t process, bool launched) {
  const auto application = readProcesses().applicationOf(process);
  if (!application) return;
  if (launched) {
    emit applicationLaunched(*application);
  } else {
    emit applicationActivated(*application);
  }
}

}  // namespace corvina

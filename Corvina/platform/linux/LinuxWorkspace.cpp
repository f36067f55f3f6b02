/*
 * Implements the workspace over a ProcessReader and up to two X connections, one for close
 * requests and one watched for window events. Listings, termination checks and announcements all
 * read /proc through processes_. A window event is mapped back to an identified application before
 * it is emitted. Quitting prefers closing windows and falls back to SIGTERM.
 */
#include "LinuxWorkspace.h"

#include "ProcessSignal.h"
#include "ProcessTable.h"
#include "X11ClientWindows.h"
#include "X11Connection.h"
#include "X11WindowWatcher.h"

#include <algorithm>

namespace corvina {

LinuxWorkspace::LinuxWorkspace(std::shared_ptr<X11Connection> requests, std::unique_ptr<X11Connection> events,
                               QObject* parent)
    : Workspace(parent), requests_(std::move(requests)) {
  // Without a request connection there is no window list, so closeWindows returns false and
  // quitting always goes to SIGTERM.
  if (requests_) windows_ = std::make_unique<X11ClientWindows>(*requests_);
  if (events) {
    auto* watcher = new X11WindowWatcher(std::move(events), this);
    connect(watcher, &X11WindowWatcher::windowsOpened, this, [this](const QList<pid_t>& processes) {
      // Every pid owning a newly opened window is looked up, and announce drops those that no
      // entry identifies.
      for (const pid_t process : processes) announce(process, true);
    });
    connect(watcher, &X11WindowWatcher::windowActivated, this, [this](pid_t process) { announce(process, false); });
  }
}

LinuxWorkspace::~LinuxWorkspace() = default;

ProcessTable LinuxWorkspace::readProcesses() { return ProcessTable(processes_.read()); }

QList<RunningApplication> LinuxWorkspace::runningApplications() { return readProcesses().applications(); }

bool LinuxWorkspace::isTerminated(const RunningApplication& application) {
  const auto stat = processes_.proc().stat(application.pid);
  // A differing start time means the pid now belongs to a later process, which counts as the old
  // one being gone.
  return !stat || !stat->isRunning() || stat->startTime != application.startTime;
}

void LinuxWorkspace::requestQuit(const RunningApplication& application) {
  if (isTerminated(application)) return;
  if (closeWindows(application)) return;
  // Reached only when no window of the application took a close request; the start time guards
  // against signalling a reused pid.
  terminateProcess(processes_.proc(), application.pid, application.startTime);
}

bool LinuxWorkspace::closeWindows(const RunningApplication& application) {
  if (!windows_ || requests_->broken()) return false;
  auto processes = readProcesses().processesOf(application);
  // When the table finds no processes for the application, its own pid is still tried.
  if (processes.empty()) processes.push_back(application.pid);

  bool asked = false;
  const auto windows = windows_->list();
  for (const WindowOwner& owner : windows_->owners(windows)) {
    const bool ours = std::find(processes.begin(), processes.end(), owner.pid) != processes.end();
    if (ours && windows_->acceptsClose(owner.window)) {
      windows_->requestClose(owner.window);
      asked = true;
    }
  }
  requests_->discardEvents();
  return asked;
}

void LinuxWorkspace::setRestrictedEntries(const QList<ApplicationEntry>& entries) {
  processes_.setRestrictedEntries(entries);
}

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

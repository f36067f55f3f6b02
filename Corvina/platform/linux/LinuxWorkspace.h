#pragma once

#include "platform/Workspace.h"

#include "ProcessReader.h"

#include <memory>

namespace corvina {

class ProcessTable;
class X11ClientWindows;
class X11Connection;
class X11WindowWatcher;

// The user's running applications, read from /proc; the quit request and the launch and
// activation announcements go through the X window manager when there is one.
//
// A process is identified, in this order, by the systemd application unit it runs in, by the
// GIO_LAUNCHED_DESKTOP_FILE its launcher set, or by running a restricted entry's command (see
// ProcessRecord::identifier). Processes nothing identifies are not listed.
class LinuxWorkspace final : public Workspace {
  Q_OBJECT

public:
  // requests serves the quit request; events, a second connection, the announcements. Either
  // may be null: without X, quitting is SIGTERM and nothing is announced, so new applications
  // are found by listing.
  LinuxWorkspace(std::shared_ptr<X11Connection> requests, std::unique_ptr<X11Connection> events,
                 QObject* parent = nullptr);
  ~LinuxWorkspace() override;

  QList<RunningApplication> runningApplications() override;
  bool isTerminated(const RunningApplication& application) override;
  // Sends _NET_CLOSE_WINDOW to each window of the application's processes that takes a close
  // request; with no such window, SIGTERM to its process.
  void requestQuit(const RunningApplication& application) override;
  void setRestrictedEntries(const QList<ApplicationEntry>& entries) override;

private:
  ProcessTable readProcesses();
  void announce(pid_t process, bool launched);
  bool closeWindows(const RunningApplication& application);

  ProcessReader processes_;
  std::shared_ptr<X11Connection> requests_;
  std::unique_ptr<X11ClientWindows> windows_;
};

}  // namespace corvina

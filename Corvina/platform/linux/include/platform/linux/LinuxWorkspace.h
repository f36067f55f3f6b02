#pragma once

#include "platform/Workspace.h"

#include "platform/linux/OwnProcesses.h"
#include "platform/linux/ProcessReader.h"
#include "platform/linux/ProcessTable.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace corvina {

class X11ClientWindows;
class X11Connection;
class X11WindowWatcher;

// The user's running restricted applications, read from /proc; the quit request and the launch
// and activation announcements go through the X window manager when there is one. How a
// process is tied to a restricted entry: see ProcessRecord::identifier and RestrictedCommands.
class LinuxWorkspace final : public Workspace {
  Q_OBJECT

public:
  // requests serves the quit request; events, a second connection, the announcements. Either
  // may be null: without X, quitting is SIGTERM and nothing is announced, so new applications
  // are found by listing. own: Tessary's processes, never listed.
  LinuxWorkspace(std::shared_ptr<X11Connection> requests, std::unique_ptr<X11Connection> events, OwnProcesses own,
                 QObject* parent = nullptr);
  ~LinuxWorkspace() override;

  QList<RunningApplication> runningApplications() override;
  bool isTerminated(const RunningApplication& application) override;
  // Sends _NET_CLOSE_WINDOW to each window of the application's processes that takes a close
  // request; with no such window, SIGTERM to its process.
  void requestQuit(const RunningApplication& application) override;
  // Asks each such window that was not asked once it was ready: a window the window manager had
  // listed for less than a moment when it was asked may belong to a client that could not act
  // on the request yet.
  bool requestQuitAgain(const RunningApplication& application) override;
  QCoro::Task<> setRestrictedEntries(QList<ApplicationEntry> entries) override;

private:
  using ProcessKey = std::pair<pid_t, std::uint64_t>;
  // The windows one quit request asked, each with whether it was ready then.
  struct QuitRequest {
    std::map<xcb_window_t, bool> asked;
  };

  // The process table as of now; built again only when the listing changed.
  const ProcessTable& readProcesses();
  void announce(pid_t process, bool launched);
  bool closeWindows(const RunningApplication& application, QuitRequest& request);
  bool isReady(xcb_window_t window) const;

  ProcessReader processes_;
  std::optional<ProcessTable> table_;
  std::shared_ptr<X11Connection> requests_;
  std::unique_ptr<X11ClientWindows> windows_;
  X11WindowWatcher* watcher_ = nullptr;  // a child, when there are announcements
  std::map<ProcessKey, QuitRequest> quitRequests_;
  std::uint64_t entriesGeneration_ = 0;
};

}  // namespace corvina

#pragma once

#include "platform/linux/X11ClientWindows.h"
#include "platform/linux/X11Connection.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace corvina {

// Watches the root window for the window manager's changes to _NET_CLIENT_LIST and
// _NET_ACTIVE_WINDOW, and tells which local processes opened or activated a window. Needs a
// connection of its own: it reads every event that arrives on it.
class X11WindowWatcher : public QObject {
  Q_OBJECT

public:
  using Clock = std::chrono::steady_clock;

  explicit X11WindowWatcher(std::unique_ptr<X11Connection> connection, QObject* parent = nullptr);
  ~X11WindowWatcher() override;

  // When the window manager first listed the window: Clock's earliest time for the windows
  // listed before the watch began, none for a window this watch has not seen listed (yet).
  std::optional<Clock::time_point> listedSince(xcb_window_t window) const;

signals:
  // The processes that own windows which just appeared in the client list.
  void windowsOpened(const QList<pid_t>& processes);
  // The process owning the window that just became active.
  void windowActivated(pid_t process);

private:
  void readEvents();
  void clientListChanged();
  void activeWindowChanged();

  std::unique_ptr<X11Connection> connection_;
  X11ClientWindows windows_;
  std::map<xcb_window_t, Clock::time_point> known_;
  xcb_window_t active_ = XCB_WINDOW_NONE;
  QSocketNotifier* notifier_;
};

}  // namespace corvina

#pragma once

#include "platform/linux/X11Connection.h"

#include <sys/types.h>

#include <span>
#include <string>
#include <vector>

namespace corvina {

// A top-level client window and the local process that owns it.
struct WindowOwner {
  xcb_window_t window = XCB_WINDOW_NONE;
  pid_t pid = 0;
};

// The client windows the window manager lists on the root window (EWMH), what they say about
// their processes, and the window manager's polite close request.
class X11ClientWindows {
public:
  explicit X11ClientWindows(X11Connection& connection);

  // _NET_CLIENT_LIST, in mapping order.
  std::vector<xcb_window_t> list() const;

  // _NET_ACTIVE_WINDOW; XCB_WINDOW_NONE when no window has the focus.
  xcb_window_t active() const;

  // The process of each window that names one with _NET_WM_PID and runs on this machine
  // (WM_CLIENT_MACHINE): a pid from another machine would name an unrelated local process.
  std::vector<WindowOwner> owners(std::span<const xcb_window_t> windows) const;

  // Whether the window takes WM_DELETE_WINDOW. For a window that does not, window managers
  // answer a close request by disconnecting its client from the server, which is a kill.
  bool acceptsClose(xcb_window_t window) const;

  // Asks the window manager to close the window (_NET_CLOSE_WINDOW), as its close button does.
  void requestClose(xcb_window_t window) const;

private:
  X11Connection& connection_;
  std::string hostName_;
};

}  // namespace corvina

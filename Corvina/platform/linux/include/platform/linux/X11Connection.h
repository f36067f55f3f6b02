#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <memory>

namespace corvina {

// A connection of our own to the X server named by DISPLAY, with the EWMH atoms. Independent of
// Qt's, so the workspace works whether or not the application shows a window.
class X11Connection {
public:
  // None when there is no X display or it cannot be reached (a Wayland-only session).
  static std::unique_ptr<X11Connection> open();

  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  xcb_connection_t* get() const noexcept { return connection_; }
  xcb_ewmh_connection_t* ewmh() noexcept { return &ewmh_; }
  int screen() const noexcept { return screen_; }
  xcb_window_t root() const noexcept { return root_; }
  xcb_atom_t deleteWindowAtom() const noexcept { return deleteWindow_; }

  // The server went away or broke the connection; every request fails from then on.
  bool broken() const noexcept { return xcb_connection_has_error(connection_) != 0; }

  // Drops the events and errors this connection received but nobody reads.
  void discardEvents() const;

private:
  X11Connection(xcb_connection_t* connection, int screen);
  bool initialise();

  xcb_connection_t* connection_;
  int screen_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_ewmh_connection_t ewmh_{};
  bool ewmhReady_ = false;
  xcb_atom_t deleteWindow_ = XCB_ATOM_NONE;
};

}  // namespace corvina

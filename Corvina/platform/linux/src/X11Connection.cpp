/*
 * Opens the X display named in DISPLAY, interns the EWMH atoms and WM_DELETE_WINDOW, and finds the
 * chosen screen's root window. open returns nothing if any of this fails. The destructor wipes the
 * EWMH state only if it was set up, then disconnects.
 */
#include "platform/linux/X11Connection.h"

#include <cstdlib>
#include <cstring>

namespace corvina {

namespace {

struct FreeReply {
  void operator()(void* reply) const noexcept { std::free(reply); }
};

}  // namespace

std::unique_ptr<X11Connection> X11Connection::open() {
  const char* display = std::getenv("DISPLAY");
  // An unset or empty DISPLAY yields nullptr without trying to connect.
  if (display == nullptr || *display == '\0') return nullptr;
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(display, &screen);
  // Wrapped before checking, so a connection that failed is still disconnected by the destructor.
  std::unique_ptr<X11Connection> x11(new X11Connection(connection, screen));
  if (x11->broken() || !x11->initialise()) return nullptr;
  return x11;
}

X11Connection::X11Connection(xcb_connection_t* connection, int screen) : connection_(connection), screen_(screen) {}

X11Connection::~X11Connection() {
  if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
  xcb_disconnect(connection_);
}

bool X11Connection::initialise() {
  constexpr const char* kDeleteWindow = "WM_DELETE_WINDOW";
  const auto deleteCookie =
      xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(kDeleteWindow)), kDeleteWindow);
  // The WM_DELETE_WINDOW request is already out, so its reply arrives alongside the EWMH replies
  // without a separate round trip.
  xcb_intern_atom_cookie_t* ewmhCookies = xcb_ewmh_init_atoms(connection_, &ewmh_);
  ewmhReady_ = xcb_ewmh_init_atoms_replies(&ewmh_, ewmhCookies, nullptr) != 0;
  const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> deleteReply(
      xcb_intern_atom_reply(connection_, deleteCookie, nullptr));
  // screen_ must index one of the screens EWMH found, or root_ cannot be read.
  if (!ewmhReady_ || !deleteReply || screen_ < 0 || screen_ >= ewmh_.nb_screens) return false;
  deleteWindow_ = deleteReply->atom;
  root_ = ewmh_.screens[screen_]->root;
  return true;
}

void X11Connection::discardEvents() const {
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
}

}  // namespace corvina

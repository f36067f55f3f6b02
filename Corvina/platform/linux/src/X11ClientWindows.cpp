/*
 * Queries the X server through xcb and its EWMH helpers for four things: the window manager's
 * client list, the active window, each window's owning process, and whether a window accepts a
 * polite close. All reads go through the get-property helpers here, whose replies are freed with
 * free and read as 32-bit items or as text. A property that is absent or of the wrong format reads
 * as empty. owners keeps only windows with a positive PID from this machine, judged by
 * WM_CLIENT_MACHINE against the host name taken at construction.
 */
#include "platform/linux/X11ClientWindows.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace corvina {

namespace {

struct FreeReply {
  // xcb replies are malloc-allocated and are released with free.
  void operator()(void* reply) const noexcept { std::free(reply); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

// Lengths are counted in 32-bit units, so at most 4096 windows are read from the client list and
// any beyond that are cut off.
constexpr std::uint32_t kMaxWindows = 4096;

xcb_get_property_cookie_t requestProperty(const X11Connection& x11, xcb_window_t window, xcb_atom_t property,
                                          xcb_atom_t type, std::uint32_t length) {
  // delete is 0 so the property stays in place, and reading starts at offset 0.
  return xcb_get_property(x11.get(), 0, window, property, type, 0, length);
}

PropertyReply reply(const X11Connection& x11, xcb_get_property_cookie_t cookie) {
  // With no error pointer, a failed request yields a null reply and its error goes to the event
  // queue.
  return PropertyReply(xcb_get_property_reply(x11.get(), cookie, nullptr));
}

// The 32-bit items of a reply (windows, atoms, cardinals).
std::span<const std::uint32_t> items(const PropertyReply& property) {
  if (!property || property->format != 32) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
  // The value length is in bytes, so 8 bytes give two items.
  return {values, static_cast<std::size_t>(xcb_get_property_value_length(property.get())) / 4};
}

std::string_view text(const PropertyReply& property) {
  // The value is not null-terminated; the view spans exactly its bytes.
  if (!property || property->format != 8) return {};
  return {static_cast<const char*>(xcb_get_property_value(property.get())),
          static_cast<std::size_t>(xcb_get_property_value_length(property.get()))};
}

std::string hostName() {
  std::array<char, 256> buffer{};
  // One byte is held back and the buffer starts zeroed, so the name stays terminated even if
  // truncated.
  if (::gethostname(buffer.data(), buffer.size() - 1) != 0) return {};
  return buffer.data();
}

// Host names may come with or without their domain.
bool sameMachine(std::string_view name, std::string_view own) {
  const auto shortName = [](std::string_view host) { return host.substr(0, host.find('.')); };
  // Compares the parts before the first dot, so "box.lan" and "box" match; when the own name is
  // unknown, only an equal name matches.
  return name == own || (!own.empty() && shortName(name) == shortName(own));
}

}  // namespace

X11ClientWindows::X11ClientWindows(X11Connection& connection) : connection_(connection), hostName_(hostName()) {}

std::vector<xcb_window_t> X11ClientWindows::list() const {
  const auto property =
      reply(connection_, requestProperty(connection_, connection_.root(), connection_.ewmh()->_NET_CLIENT_LIST,
                                         XCB_ATOM_WINDOW, kMaxWindows));
  const auto windows = items(property);
  return {windows.begin(), windows.end()};
}

xcb_window_t X11ClientWindows::active() const {
  const auto property = reply(connection_, requestProperty(connection_, connection_.root(),
                                                           connection_.ewmh()->_NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 1));
  const auto windows = items(property);
  // XCB_WINDOW_NONE when no window is active or the property cannot be read.
  if (windows.empty()) return XCB_WINDOW_NONE;
  return windows.front();
}

std::vector<WindowOwner> X11ClientWindows::owners(std::span<const xcb_window_t> windows) const {
  // All requests first, then the replies: one round trip for the lot.
  std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
  cookies.reserve(windows.size());
  for (const xcb_window_t window : windows) {
    cookies.emplace_back(
        requestProperty(connection_, window, connection_.ewmh()->_NET_WM_PID, XCB_ATOM_CARDINAL, 1),
        requestProperty(connection_, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_GET_PROPERTY_TYPE_ANY, 256));
  }
  std::vector<WindowOwner> owners;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    // Replies are taken in request order, pairing each window with its own two cookies.
    const auto pid = reply(connection_, cookies[i].first);
    const auto machine = reply(connection_, cookies[i].second);
    const auto pids = items(pid);
    const auto machineName = text(machine);
    // A window without WM_CLIENT_MACHINE is taken as local.
    const bool local = machineName.empty() || sameMachine(machineName, hostName_);
    // A PID of 0 is rejected along with a missing one.
    if (!pids.empty() && pids.front() > 0 && local) {
      owners.push_back(WindowOwner{windows[i], static_cast<pid_t>(pids.front())});
    }
  }
  return owners;
}

bool X11ClientWindows::acceptsClose(xcb_window_t window) const {
  const auto property =
      reply(connection_, requestProperty(connection_, window, connection_.ewmh()->WM_PROTOCOLS, XCB_ATOM_ATOM, 64));
  const auto protocols = items(property);
  // True only when WM_PROTOCOLS lists WM_DELETE_WINDOW; at most 64 atoms are checked.
  return std::find(protocols.begin(), protocols.end(), connection_.deleteWindowAtom()) != protocols.end();
}

void X11ClientWindows::requestClose(xcb_window_t window) const {
  // Sends a _NET_CLOSE_WINDOW request to the window manager; the flush pushes it out at once,
  // since no reply follows to force it.
  xcb_ewmh_request_close_window(connection_.ewmh(), connection_.screen(), window, XCB_CURRENT_TIME,
                                XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
  xcb_flush(connection_.get());
}

}  // namespace corvina

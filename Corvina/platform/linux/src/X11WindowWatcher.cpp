/*
 * Watches property changes on the root window and reports, as Qt signals carrying process IDs,
 * newly listed client windows and changes of the active window. known_ maps each listed window to
 * when it was first seen; windows present at startup get the earliest time point. Each change to
 * the client list rebuilds the map and emits the distinct PIDs of windows not seen before. A
 * socket notifier drives readEvents, which stops listening once the connection breaks.
 */
#include "platform/linux/X11WindowWatcher.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <span>

namespace corvina {

X11WindowWatcher::X11WindowWatcher(std::unique_ptr<X11Connection> connection, QObject* parent)
    : QObject(parent),
      connection_(std::move(connection)),
      windows_(*connection_),
      notifier_(new QSocketNotifier(xcb_get_file_descriptor(connection_->get()), QSocketNotifier::Read, this)) {
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  // Only property changes on the root are asked for, since the client list and the active window
  // are root properties.
  xcb_change_window_attributes(connection_->get(), connection_->root(), XCB_CW_EVENT_MASK, &mask);
  // The minimum time point tells windows present at start apart from those opened while watching.
  for (const xcb_window_t window : windows_.list()) known_.emplace(window, Clock::time_point::min());
  active_ = windows_.active();
  connect(notifier_, &QSocketNotifier::activated, this, &X11WindowWatcher::readEvents);
  // Replies above may have pulled events into the connection's queue, where the socket no
  // longer signals them.
  readEvents();
}

X11WindowWatcher::~X11WindowWatcher() = default;

// nullopt for a window not in the current client list.
std::optional<X11WindowWatcher::Clock::time_point> X11WindowWatcher::listedSince(xcb_window_t window) const {
  const auto found = known_.find(window);
  if (found == known_.end()) return std::nullopt;
  return found->second;
}

void X11WindowWatcher::readEvents() {
  // Replies read while handling one event can queue the next ones, so drain until empty.
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_->get())) {
    const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
    // The top bit marks events sent by another client, so it is masked off before the type is
    // compared.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
    const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (property->window != connection_->root()) continue;
    if (property->atom == connection_->ewmh()->_NET_CLIENT_LIST) clientListChanged();
    if (property->atom == connection_->ewmh()->_NET_ACTIVE_WINDOW) activeWindowChanged();
  }
  if (connection_->broken()) notifier_->setEnabled(false);
}

void X11WindowWatcher::clientListChanged() {
  const auto now = Clock::now();
  std::map<xcb_window_t, Clock::time_point> listed;
  std::vector<xcb_window_t> opened;
  for (const xcb_window_t window : windows_.list()) {
    const auto known = known_.find(window);
    if (known == known_.end()) opened.push_back(window);
    // A known window keeps its first-seen time; windows no longer listed drop out with the
    // rebuild.
    listed.emplace(window, known == known_.end() ? now : known->second);
  }
  known_ = std::move(listed);
  if (opened.empty()) return;

  QList<pid_t> processes;
  for (const WindowOwner& owner : windows_.owners(opened)) {
    // Several windows of one process yield its PID once.
    if (!processes.contains(owner.pid)) processes.append(owner.pid);
  }
  if (!processes.isEmpty()) emit windowsOpened(processes);
}

void X11WindowWatcher::activeWindowChanged() {
  const xcb_window_t active = windows_.active();
  // Nothing is emitted for an unchanged window, nor when focus moves to no window; active_ still
  // records NONE then, so the next window counts as a change.
  if (active == active_) return;
  active_ = active;
  if (active == XCB_WINDOW_NONE) return;
  // A window without a local PID emits nothing.
  const auto owners = windows_.owners(std::span(&active, 1));
  if (!owners.empty()) emit windowActivated(owners.front().pid);
}

}  // namespace corvina

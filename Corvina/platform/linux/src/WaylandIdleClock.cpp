/*
 * Measures user idle time on Wayland by subscribing to the compositor's idle notifications. It
 * uses ext-idle-notify-v1 where offered and KDE's org_kde_kwin_idle otherwise. connect binds the
 * seat and notifier globals, subscribes with a one-second timeout, and returns nothing if either
 * step fails. A QSocketNotifier then dispatches incoming events, whose idle and resume callbacks
 * set or clear idleSince in the Connection. idleSeconds reads that time: 0 while the user is
 * active, nullopt once the connection is lost.
 */
#include "platform/linux/WaylandIdleClock.h"

#include "logging/Logging.h"

#include <ext-idle-notify-v1-client-protocol.h>
#include <idle-client-protocol.h>
#include <wayland-client.h>

#include <QSocketNotifier>

#include <cstring>

namespace corvina {

namespace {

using Clock = std::chrono::steady_clock;

// The compositor reports a seat idle once it has been for this long.
constexpr std::chrono::milliseconds kNotificationTimeout{1000};

}  // namespace

// Owns every Wayland object of the clock; each pointer starts null and is destroyed only if it was
// bound.
struct WaylandIdleClock::Connection {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_seat* seat = nullptr;
  ext_idle_notifier_v1* notifier = nullptr;
  ext_idle_notification_v1* notification = nullptr;
  org_kde_kwin_idle* kdeIdle = nullptr;
  org_kde_kwin_idle_timeout* kdeTimeout = nullptr;
  std::optional<Clock::time_point> idleSince;
  // Set when a dispatch fails; after that the display is no longer read or flushed.
  bool lost = false;

  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Protocol objects go before the seat, registry and display they were created from, and the
  // display is disconnected last.
  ~Connection() {
    if (notification != nullptr) ext_idle_notification_v1_destroy(notification);
    if (notifier != nullptr) ext_idle_notifier_v1_destroy(notifier);
    if (kdeTimeout != nullptr) org_kde_kwin_idle_timeout_release(kdeTimeout);
    if (kdeIdle != nullptr) org_kde_kwin_idle_destroy(kdeIdle);
    if (seat != nullptr) wl_seat_destroy(seat);
    if (registry != nullptr) wl_registry_destroy(registry);
    if (display != nullptr) wl_display_disconnect(display);
  }

  // The compositor reports idle only after kNotificationTimeout without input, so idleSince is
  // pushed back by that much: idle reported at time T means idle since T minus one second.
  void idled() { idleSince = Clock::now() - kNotificationTimeout; }
  void resumed() { idleSince.reset(); }
};

namespace {

using Connection = WaylandIdleClock::Connection;

void announceGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                    std::uint32_t /*version*/) {
  auto* connection = static_cast<Connection*>(data);
  // Version 1 of each is all that is used.
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && connection->seat == nullptr) {
    connection->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
    connection->notifier =
        static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
  } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
    connection->kdeIdle =
        static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
  }
}

void removeGlobal(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

constexpr wl_registry_listener kRegistryListener{.global = announceGlobal, .global_remove = removeGlobal};

// Both protocols' listeners receive the Connection as data and route idle and resume to the same
// two methods.
constexpr ext_idle_notification_v1_listener kNotificationListener{
    .idled = [](void* data, ext_idle_notification_v1*) { static_cast<Connection*>(data)->idled(); },
    .resumed = [](void* data, ext_idle_notification_v1*) { static_cast<Connection*>(data)->resumed(); },
};

constexpr org_kde_kwin_idle_timeout_listener kKdeTimeoutListener{
    .idle = [](void* data, org_kde_kwin_idle_timeout*) { static_cast<Connection*>(data)->idled(); },
    .resumed = [](void* data, org_kde_kwin_idle_timeout*) { static_cast<Connection*>(data)->resumed(); },
};

// Asks for notifications through the standard protocol where offered, else KWin's own.
bool subscribe(Connection& connection) {
  // 1000 ms, the same amount idled subtracts.
  const auto timeout = static_cast<std::uint32_t>(kNotificationTimeout.count());
  // Both protocols need a seat to watch.
  if (connection.seat == nullptr) return false;
  if (connection.notifier != nullptr) {
    connection.notification = ext_idle_notifier_v1_get_idle_notification(connection.notifier, timeout, connection.seat);
    ext_idle_notification_v1_add_listener(connection.notification, &kNotificationListener, &connection);
    return true;
  }
  // KWin's protocol is used only when the standard notifier was not announced.
  if (connection.kdeIdle != nullptr) {
    connection.kdeTimeout = org_kde_kwin_idle_get_idle_timeout(connection.kdeIdle, connection.seat, timeout);
    org_kde_kwin_idle_timeout_add_listener(connection.kdeTimeout, &kKdeTimeoutListener, &connection);
    return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<WaylandIdleClock> WaylandIdleClock::connect(const char* displayName) {
  auto connection = std::make_unique<Connection>();
  connection->display = wl_display_connect(displayName);
  if (connection->display == nullptr) return nullptr;
  connection->registry = wl_display_get_registry(connection->display);
  // The listener holds a raw pointer to the Connection, which keeps its address when the
  // unique_ptr is later moved into the clock.
  wl_registry_add_listener(connection->registry, &kRegistryListener, connection.get());
  // Once for the globals, once more for the subscription to reach the compositor.
  if (wl_display_roundtrip(connection->display) < 0 || !subscribe(*connection) ||
      wl_display_roundtrip(connection->display) < 0) {
    qCDebug(tessaryPlatform) << "the Wayland compositor offers no idle notifications";
    // Returning here destroys the Connection and everything bound so far.
    return nullptr;
  }
  return std::unique_ptr<WaylandIdleClock>(new WaylandIdleClock(std::move(connection)));
}

WaylandIdleClock::WaylandIdleClock(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)),
      reader_(std::make_unique<QSocketNotifier>(wl_display_get_fd(connection_->display), QSocketNotifier::Read)) {
  // The lambda captures this, so the notifier must not outlive the clock; reader_ is a member and
  // goes with it.
  QObject::connect(reader_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

WaylandIdleClock::~WaylandIdleClock() = default;

void WaylandIdleClock::readEvents() {
  // Only this thread reads the connection, so a plain dispatch reads what has arrived.
  if (wl_display_dispatch(connection_->display) < 0) {
    qCWarning(tessaryPlatform) << "the Wayland connection for idle time was lost; idle time is unknown from now on";
    connection_->lost = true;
    // Disabling the notifier stops a dead socket from firing again and again.
    reader_->setEnabled(false);
  }
}

// Completes without waiting on the compositor; it only reads state that earlier events left.
QCoro::Task<std::optional<double>> WaylandIdleClock::idleSeconds() {
  if (!connection_->lost) {
    // Runs callbacks for events already read from the socket, without blocking, then sends any
    // queued requests.
    wl_display_dispatch_pending(connection_->display);
    wl_display_flush(connection_->display);
  }
  std::optional<double> seconds;
  if (connection_->lost) {
    seconds = std::nullopt;
  } else if (connection_->idleSince) {
    // If the compositor reported idle 3 s ago, idleSince lies 4 s back and this gives about 4.0.
    seconds = std::chrono::duration<double>(Clock::now() - *connection_->idleSince).count();
  } else {
    seconds = 0.0;
  }
  co_return seconds;
}

}  // namespace corvina

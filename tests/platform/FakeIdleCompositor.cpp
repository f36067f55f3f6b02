// A Wayland compositor with nothing but a seat and idle notifications, for the idle clock's tests.
//   tessary-fake-idle-compositor SOCKET ext|kde|none
// Listens on SOCKET in XDG_RUNTIME_DIR and prints "ready". Each line on standard input is a
// command: "idle" reports every subscription idle, "resume" reports input, "quit" ends it.
#include <ext-idle-notify-v1-server-protocol.h>
#include <idle-server-protocol.h>
#include <wayland-server.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Every subscription of either protocol, with the events that report idle and input.
struct Subscription {
  wl_resource* resource;
  bool kde;
};
std::vector<Subscription> subscriptions;

void forget(wl_resource* resource) {
  std::erase_if(subscriptions, [resource](const Subscription& each) { return each.resource == resource; });
}

void destroyResource(wl_client* /*client*/, wl_resource* resource) { wl_resource_destroy(resource); }

void noDevice(wl_client* /*client*/, wl_resource* /*seat*/, std::uint32_t /*id*/) {}

const struct wl_seat_interface kSeat = {
    .get_pointer = noDevice, .get_keyboard = noDevice, .get_touch = noDevice, .release = destroyResource};

const struct ext_idle_notification_v1_interface kNotification = {.destroy = destroyResource};

void getNotification(wl_client* client, wl_resource* notifier, std::uint32_t id, std::uint32_t /*timeout*/,
                     wl_resource* /*seat*/) {
  wl_resource* resource =
      wl_resource_create(client, &ext_idle_notification_v1_interface, wl_resource_get_version(notifier), id);
  wl_resource_set_implementation(resource, &kNotification, nullptr, forget);
  subscriptions.push_back({resource, false});
}

const struct ext_idle_notifier_v1_interface kNotifier = {.destroy = destroyResource,
                                                         .get_idle_notification = getNotification};

void simulateActivity(wl_client* /*client*/, wl_resource* /*timeout*/) {}

const struct org_kde_kwin_idle_timeout_interface kKdeTimeout = {.release = destroyResource,
                                                                .simulate_user_activity = simulateActivity};

void getKdeTimeout(wl_client* client, wl_resource* idle, std::uint32_t id, wl_resource* /*seat*/,
                   std::uint32_t /*timeout*/) {
  wl_resource* resource =
      wl_resource_create(client, &org_kde_kwin_idle_timeout_interface, wl_resource_get_version(idle), id);
  wl_resource_set_implementation(resource, &kKdeTimeout, nullptr, forget);
  subscriptions.push_back({resource, true});
}

const struct org_kde_kwin_idle_interface kKdeIdle = {.get_idle_timeout = getKdeTimeout};

// A global's interface and the handlers of its requests.
struct Global {
  const wl_interface* interface;
  const void* implementation;
};

void bind(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
  const auto* global = static_cast<const Global*>(data);
  wl_resource* resource = wl_resource_create(client, global->interface, static_cast<int>(version), id);
  wl_resource_set_implementation(resource, global->implementation, nullptr, nullptr);
}

void addGlobal(wl_display* display, const Global& global) {
  wl_global_create(display, global.interface, 1, const_cast<Global*>(&global), bind);
}

void report(bool idle) {
  for (const Subscription& each : subscriptions) {
    if (each.kde) {
      idle ? org_kde_kwin_idle_timeout_send_idle(each.resource) : org_kde_kwin_idle_timeout_send_resumed(each.resource);
    } else {
      idle ? ext_idle_notification_v1_send_idled(each.resource) : ext_idle_notification_v1_send_resumed(each.resource);
    }
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) return 2;
  const std::string protocol = argv[2];
  wl_display* display = wl_display_create();
  if (wl_display_add_socket(display, argv[1]) != 0) return 1;
  static const Global seat{&wl_seat_interface, &kSeat};
  static const Global notifier{&ext_idle_notifier_v1_interface, &kNotifier};
  static const Global kdeIdle{&org_kde_kwin_idle_interface, &kKdeIdle};
  addGlobal(display, seat);
  if (protocol == "ext") addGlobal(display, notifier);
  if (protocol == "kde") addGlobal(display, kdeIdle);
  std::puts("ready");
  std::fflush(stdout);

  wl_event_loop* loop = wl_display_get_event_loop(display);
  std::string line;
  bool running = true;
  while (running) {
    wl_display_flush_clients(display);
    pollfd watched[] = {{wl_event_loop_get_fd(loop), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) break;
    wl_event_loop_dispatch(loop, 0);
    if ((watched[1].revents & (POLLIN | POLLHUP)) == 0) continue;
    // Every whole line read so far: the stream may have buffered more than one.
    do {
      if (!std::getline(std::cin, line) || line == "quit") {
        running = false;
      } else if (line == "idle" || line == "resume") {
        report(line == "idle");
      }
    } while (running && std::cin.rdbuf()->in_avail() > 0);
  }
  wl_display_destroy(display);
  return 0;
}

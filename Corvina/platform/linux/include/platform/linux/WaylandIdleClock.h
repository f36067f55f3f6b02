#pragma once

#include "platform/IdleClock.h"

#include <chrono>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace corvina {

// Idle time from the Wayland compositor's idle notifications: ext-idle-notify-v1 (KDE Plasma,
// wlroots compositors), else KWin's org_kde_kwin_idle. The compositor says when the seat has been
// idle for a second and when input resumes; the idle time counts from the first. Plasma answers
// no idle-time call on Wayland, so this is how Tessary learns it there. The events are read on
// the main thread as they arrive, on a connection of its own.
class WaylandIdleClock final : public IdleClock {
public:
  // The compositor's connection; none without a Wayland display or when it offers neither
  // protocol. displayName: as WAYLAND_DISPLAY, which is used when it is none.
  static std::unique_ptr<WaylandIdleClock> connect(const char* displayName = nullptr);
  ~WaylandIdleClock() override;

  QCoro::Task<std::optional<double>> idleSeconds() override;

  struct Connection;  // the compositor's objects, released in order

private:
  explicit WaylandIdleClock(std::unique_ptr<Connection> connection);
  void readEvents();

  std::unique_ptr<Connection> connection_;
  std::unique_ptr<QSocketNotifier> reader_;
};

}  // namespace corvina

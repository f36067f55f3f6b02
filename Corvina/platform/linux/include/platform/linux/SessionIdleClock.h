#pragma once

#include "platform/IdleClock.h"

#include <QDBusConnection>

#include <memory>

namespace corvina {

// The idle time Wayland compositors publish on the session bus: GNOME's
// org.gnome.Mutter.IdleMonitor, else the org.freedesktop.ScreenSaver of KDE on X11 (Plasma on
// Wayland refuses that call; WaylandIdleClock serves it). None when neither answers. Never
// blocks: the calls are awaited.
class SessionIdleClock final : public IdleClock {
public:
  explicit SessionIdleClock(QDBusConnection bus);

  QCoro::Task<std::optional<double>> idleSeconds() override;

private:
  QDBusConnection bus_;
  // The source that answered last, asked first next time; shared with calls still in flight.
  std::shared_ptr<std::size_t> preferred_;
};

}  // namespace corvina

/*
 * Asks the session over D-Bus how long the user has been idle, trying Mutter's idle monitor and
 * the freedesktop ScreenSaver interface. askInTurn starts from the source that last answered, kept
 * in a shared index, and falls back to the other. Each answer arrives in milliseconds and is
 * converted to seconds; nullopt means neither source gave one.
 */
#include "platform/linux/SessionIdleClock.h"

#include <qcoro/qcorodbuspendingcall.h>
#include <QDBusMessage>
#include <QDBusPendingCall>

#include <array>

namespace corvina {

namespace {

// One D-Bus method answering the milliseconds since the last input.
struct Source {
  const char* service;
  const char* path;
  const char* interface;
  const char* method;
};

constexpr std::array kSources{
    Source{"org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core", "org.gnome.Mutter.IdleMonitor",
           "GetIdletime"},
    Source{"org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver", "GetSessionIdleTime"},
};

QCoro::Task<std::optional<double>> ask(QDBusConnection bus, Source source) {
  const QDBusMessage call =
      QDBusMessage::createMethodCall(QLatin1String(source.service), QLatin1String(source.path),
                                     QLatin1String(source.interface), QLatin1String(source.method));
  const QDBusPendingCall pending = bus.asyncCall(call);
  const QDBusMessage reply = co_await pending;
  // An error reply, or a reply without exactly one argument, counts as no answer, so the next
  // source is tried.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) co_return std::nullopt;
  bool valid = false;
  const qulonglong milliseconds = reply.arguments().front().toULongLong(&valid);
  if (!valid) co_return std::nullopt;
  // For example, 1500 ms becomes 1.5 seconds.
  co_return static_cast<double>(milliseconds) / 1000.0;
}

QCoro::Task<std::optional<double>> askInTurn(QDBusConnection bus, std::shared_ptr<std::size_t> preferred) {
  for (std::size_t attempt = 0; attempt < kSources.size(); ++attempt) {
    // With two sources and preferred at 1, the order is 1 then 0.
    const std::size_t index = (*preferred + attempt) % kSources.size();
    const std::optional<double> seconds = co_await ask(bus, kSources[index]);
    if (seconds) {
      *preferred = index;
      co_return seconds;
    }
  }
  co_return std::nullopt;
}

}  // namespace

// The preferred index starts at 0, so Mutter is asked first.
SessionIdleClock::SessionIdleClock(QDBusConnection bus)
    : bus_(std::move(bus)), preferred_(std::make_shared<std::size_t>(0)) {}

QCoro::Task<std::optional<double>> SessionIdleClock::idleSeconds() {
  // Not a coroutine itself: the call in flight holds copies, so it outlives this clock safely.
  return askInTurn(bus_, preferred_);
}

}  // namespace corvina

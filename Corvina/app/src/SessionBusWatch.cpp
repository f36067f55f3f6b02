#include "app/SessionBusWatch.h"

#include "logging/Logging.h"

namespace corvina {

SessionBusWatch::SessionBusWatch(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
  if (!bus_.isConnected()) return;
  // The library itself sends this on the local path when the connection closes. D-Bus signals
  // connect by signature only.
  bus_.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
               QStringLiteral("Disconnected"), this, SLOT(disconnected()));
}

void SessionBusWatch::disconnected() {
  if (lost_) return;
  lost_ = true;
  qCWarning(tessaryLifecycle) << "the session bus is gone";
  emit lost();
}

}  // namespace corvina

#include "PrivateBus.h"

namespace tessary::test {

// daemon_ is declared before address_, so the daemon exists by the time waitForLine reads its
// printed address.
PrivateBus::PrivateBus()
    : daemon_(std::make_unique<ChildProcess>(
          QStringLiteral("dbus-daemon"),
          QStringList{QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                      QStringLiteral("--print-address")})),
      address_(daemon_->waitForLine(QStringLiteral("unix:"))) {}

PrivateBus::~PrivateBus() {
  for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
}

// Qt returns an existing connection when connectToBus gets a name already in use, so the name
// joins this bus's address to a running count: the third call on one bus gets suffix 2.
QDBusConnection PrivateBus::connect() {
  const QString name =
      QStringLiteral("tessary-test-%1-%2").arg(reinterpret_cast<quintptr>(this)).arg(connections_.size());
  connections_.append(name);
  return QDBusConnection::connectToBus(address_, name);
}

// ready_ is declared after process_ and is true only if the line read is exactly "ready".
FakeDesktopService::FakeDesktopService(const PrivateBus& bus, const QString& service, const QStringList& arguments)
    : process_(
          QStringLiteral("/usr/bin/python3"),
          QStringList{QStringLiteral(TESSARY_PLATFORM_TEST_DIR "/fake_desktop_services.py"), bus.address(), service} +
              arguments),
      ready_(process_.waitForLine(QStringLiteral("ready")) == QLatin1String("ready")) {}

}  // namespace tessary::test

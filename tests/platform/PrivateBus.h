#pragma once

#include "ChildProcess.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <memory>

namespace tessary::test {

// A D-Bus bus daemon of the test's own, standing in for the system or session bus.
class PrivateBus {
public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const QString& address() const { return address_; }

  // A new connection to the bus, closed with the bus.
  QDBusConnection connect();

private:
  std::unique_ptr<ChildProcess> daemon_;
  QString address_;
  QStringList connections_;
};

// One of the stand-in services of fake_desktop_services.py on a private bus: logind, mutter,
// screensaver, filemanager or notifications.
class FakeDesktopService {
public:
  FakeDesktopService(const PrivateBus& bus, const QString& service, const QStringList& arguments = {});
  bool ready() const { return ready_; }

private:
  ChildProcess process_;
  bool ready_;
};

}  // namespace tessary::test

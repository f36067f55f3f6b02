#include "app/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcessEnvironment>

namespace corvina {
namespace {

constexpr auto kInterface = "org.freedesktop.Application";

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
  if (!registered_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(kServiceName);
  bus.unregisterObject(kObjectPath);
}

SingleInstance::Role SingleInstance::claim() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return Role::primary;
  // The object first, so that whoever finds the name can call it.
  if (!bus.registerObject(kObjectPath, this, QDBusConnection::ExportScriptableSlots)) return Role::primary;
  if (!bus.registerService(kServiceName)) {
    bus.unregisterObject(kObjectPath);
    return Role::secondary;
  }
  registered_ = true;
  return Role::primary;
}

bool SingleInstance::activatePrimary() const {
  QVariantMap platformData;
  // Lets the running window take the focus this start was given by the desktop.
  const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (environment.contains(QStringLiteral("XDG_ACTIVATION_TOKEN"))) {
    platformData.insert(QStringLiteral("activation-token"), environment.value(QStringLiteral("XDG_ACTIVATION_TOKEN")));
  }
  if (environment.contains(QStringLiteral("DESKTOP_STARTUP_ID"))) {
    platformData.insert(QStringLiteral("desktop-startup-id"), environment.value(QStringLiteral("DESKTOP_STARTUP_ID")));
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kServiceName, kObjectPath, QString::fromLatin1(kInterface),
                                                     QStringLiteral("Activate"));
  call << platformData;
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
  return reply.type() == QDBusMessage::ReplyMessage;
}

void SingleInstance::Activate(const QVariantMap& platformData) {
  // Qt's Wayland plugin takes the activation token from the environment when the window asks
  // for the focus.
  const QString token = platformData.value(QStringLiteral("activation-token")).toString();
  if (!token.isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
  emit activationRequested();
}

}  // namespace corvina

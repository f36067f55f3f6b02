#include "platform/linux/LogindSleepWatcher.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>

namespace corvina {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

tessarybase::UniqueFd takeDescriptor(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return {};
  const auto descriptor = reply.arguments().front().value<QDBusUnixFileDescriptor>();
  if (!descriptor.isValid()) return {};
  // The message's own copy closes with it; ours stays open until released.
  return tessarybase::UniqueFd(::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0));
}

}  // namespace

LogindSleepWatcher::LogindSleepWatcher(QDBusConnection systemBus, QString reason, QObject* parent)
    : SleepWatcher(parent), bus_(std::move(systemBus)), reason_(std::move(reason)) {
  // D-Bus signals connect by signature only.
  bus_.connect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
  auto* owners = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(owners, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& newOwner) {
            if (!newOwner.isEmpty()) logindStarted();
          });
}

void LogindSleepWatcher::logindStarted() {
  // A logind that starts after Tessary, or starts again, knows of no hold: the descriptor of an
  // earlier one holds nothing, and a call to it gets no answer worth waiting for.
  inhibitor_.reset();
  requested_ = false;
  if (wanted_) holdSleep();
}

void LogindSleepWatcher::prepareForSleep(bool start) {
  if (start) {
    emit willSleep();
  } else {
    emit didWake();
  }
}

void LogindSleepWatcher::holdSleep() {
  wanted_ = true;
  if (inhibitor_ || requested_ || !bus_.isConnected()) return;
  requested_ = true;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Inhibit"));
  call << QStringLiteral("sleep") << QStringLiteral("Tessary") << reason_ << QStringLiteral("delay");
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
    finished->deleteLater();
    requested_ = false;
    inhibitorArrived(takeDescriptor(finished->reply()));
  });
}

void LogindSleepWatcher::releaseSleep() {
  wanted_ = false;
  inhibitor_.reset();
}

void LogindSleepWatcher::inhibitorArrived(tessarybase::UniqueFd fd) {
  // Released while the call was on its way: the new descriptor closes right here.
  if (wanted_ && !inhibitor_) inhibitor_ = std::move(fd);
}

}  // namespace corvina

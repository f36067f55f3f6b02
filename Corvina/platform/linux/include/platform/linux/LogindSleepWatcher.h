#pragma once

#include "platform/SleepWatcher.h"

#include "TessaryBase/UniqueFd.h"

#include <QDBusConnection>
#include <QString>

namespace corvina {

// Sleep and wake from systemd-logind's PrepareForSleep signal on the system bus. Holding takes a
// "delay" sleep inhibitor, whose file descriptor logind watches: closing it lets sleep go on.
// Without logind (no system bus, or no such service) nothing is announced and holding does
// nothing; no error is reported. A hold that is wanted is taken again whenever logind starts.
class LogindSleepWatcher final : public SleepWatcher {
  Q_OBJECT

public:
  // reason: why Tessary delays sleep, as `systemd-inhibit --list` shows it.
  LogindSleepWatcher(QDBusConnection systemBus, QString reason, QObject* parent = nullptr);

  void holdSleep() override;
  void releaseSleep() override;

  // Whether an inhibitor is held right now (an Inhibit call may still be on its way).
  bool holdsInhibitor() const noexcept { return static_cast<bool>(inhibitor_); }

private slots:
  void prepareForSleep(bool start);

private:
  void logindStarted();
  void inhibitorArrived(tessarybase::UniqueFd fd);

  QDBusConnection bus_;
  QString reason_;
  tessarybase::UniqueFd inhibitor_;
  bool wanted_ = false;     // between holdSleep() and releaseSleep()
  bool requested_ = false;  // an Inhibit call is on its way
};

}  // namespace corvina

#include "app/CorvinaApp.h"
#include "app/FinalLock.h"
#include "app/ProcessEndHooks.h"
#include "app/QuitSignals.h"
#include "app/SessionBusWatch.h"
#include "app/SingleInstance.h"

#include "model/LoggingCommandRunner.h"
#include "platform/linux/LinuxPlatform.h"

#include <QApplication>
#include <QDBusConnection>
#include <QIcon>

#include <chrono>
#include <memory>

namespace {

// How long the last lock may take when the process ends without a quit: the session is going
// away, and a tool that hangs must not keep a process without a window alive for good.
constexpr std::chrono::seconds kLastLockBound{60};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessary"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.tessary.Tessary"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.tessary.Tessary"),
                                               QIcon(QStringLiteral(":/icons/org.tessary.Tessary.svg"))));

  // From the start, so that a signal never ends the process without locking.
  corvina::QuitSignals quitSignals;

  corvina::SingleInstance instance;
  if (instance.claim() == corvina::SingleInstance::Role::secondary) return instance.activatePrimary() ? 0 : 1;

  corvina::PlatformServices platform = corvina::makeLinuxPlatformServices();
  // Only the instance that runs locks at its end: a second start leaves the first one's vaults alone.
  corvina::FinalLock finalLock(lockcore::VaultService(std::make_shared<corvina::LoggingCommandRunner>(platform.runner),
                                                      platform.diskImageToolPath),
                               kLastLockBound);
  const corvina::ProcessEndHooks processEnd(finalLock);

  corvina::CorvinaApp app(std::move(platform));
  QObject::connect(&app, &corvina::CorvinaApp::quitApproved, [&finalLock] { finalLock.disarm(); });
  QObject::connect(&quitSignals, &corvina::QuitSignals::quitRequested, &app, &corvina::CorvinaApp::terminate);
  QObject::connect(&instance, &corvina::SingleInstance::activationRequested, &app, &corvina::CorvinaApp::showWindow);
  // The session bus goes when the session ends, or with a crashed bus daemon: either way a quit,
  // which locks everything first. Should a vault refuse, Tessary stays with its window to say so.
  const corvina::SessionBusWatch sessionBus(QDBusConnection::sessionBus());
  QObject::connect(&sessionBus, &corvina::SessionBusWatch::lost, &app, &corvina::CorvinaApp::terminate);
  app.start();
  const int status = QApplication::exec();
  // The loop ends on its own only after an approved quit; whatever else ended it, lock now.
  finalLock.run();
  return status;
}

/*
 * Starts the application: it sets the name, the desktop file and the window icon, then claims the
 * single instance. It then either hands the start to a running instance or runs the event loop,
 * with quit signals and activation requests wired to the app.
 */
#include "CorvinaApp.h"
#include "QuitSignals.h"
#include "SingleInstance.h"

#include "platform/linux/LinuxPlatform.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessary"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.tessary.Tessary"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.tessary.Tessary"),
                                               QIcon(QStringLiteral(":/icons/org.tessary.Tessary.svg"))));

  // From the start, so that a signal never ends the process without locking.
  corvina::QuitSignals quitSignals;

  corvina::SingleInstance instance;
  // A second start asks the first to show itself and exits 0 when that worked, else 1.
  if (instance.claim() == corvina::SingleInstance::Role::secondary) return instance.activatePrimary() ? 0 : 1;

  corvina::CorvinaApp app(corvina::makeLinuxPlatformServices());
  QObject::connect(&quitSignals, &corvina::QuitSignals::quitRequested, &app, &corvina::CorvinaApp::terminate);
  QObject::connect(&instance, &corvina::SingleInstance::activationRequested, &app, &corvina::CorvinaApp::showWindow);
  app.start();
  return QApplication::exec();
}

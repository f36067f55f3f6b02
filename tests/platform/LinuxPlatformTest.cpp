// The services the application runs with, put together on a real desktop.
#include "platform/linux/DiskImageToolPath.h"
#include "platform/linux/LinuxPlatform.h"
#include "QtPrinters.h"
#include "TestApplication.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvina {
namespace {

TEST(LinuxPlatformTest, ProvidesEveryService) {
  tessary::test::testApplication();
  PlatformServices services = makeLinuxPlatformServices();
  EXPECT_TRUE(services.runner && services.workspace && services.catalog && services.idleClock &&
              services.sleepWatcher && services.fileViewer && services.timers && services.securityProbe &&
              services.screenLockWatcher && services.loginStart);
  EXPECT_EQ(services.diskImageToolPath, diskImageToolPath(QCoreApplication::applicationDirPath().toStdString()));

  // On X11 the idle time comes from the server; this desktop has had no input yet.
  EXPECT_GE(QCoro::waitFor(services.idleClock->idleSeconds()).value_or(-1.0), 0.0);
  // Tessary is never a restricted application, not even when an entry runs its program.
  const QTemporaryDir entries;
  const QString entry = entries.filePath(QStringLiteral("own.desktop"));
  QFile file(entry);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Desktop Entry]\nType=Application\nName=Own\nExec=" +
             QFile::encodeName(QCoreApplication::applicationFilePath()) + "\n");
  file.close();
  QCoro::waitFor(services.workspace->setRestrictedEntries({{entry, QStringLiteral("own.desktop"), {}, {}, {}}}));
  for (const RunningApplication& application : services.workspace->runningApplications()) {
    EXPECT_NE(application.pid, QCoreApplication::applicationPid());
  }
  // Whatever this machine is, each row comes back as a verdict, through the real tools.
  for (const auto item : {lockcore::TextKey::fileVault, lockcore::TextKey::gatekeeper, lockcore::TextKey::sip}) {
    const auto verdict = services.securityProbe->inspect(item);
    EXPECT_TRUE(verdict == lockcore::TextKey::enabled || verdict == lockcore::TextKey::disabled ||
                verdict == lockcore::TextKey::unavailable);
  }
  // No system bus here: holding sleep does nothing and reports nothing.
  services.sleepWatcher->holdSleep();
  services.sleepWatcher->releaseSleep();
}

}  // namespace
}  // namespace corvina

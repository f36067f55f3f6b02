/*
 * Assembles the Linux PlatformServices. One command runner is shared by services.runner and the
 * security probe, and one X11 connection is shared by the workspace and the X11 idle clock. The
 * idle clock is chosen by session type: X11 idle time, a Wayland idle protocol, or a session-bus
 * clock. The other services are built over the session or system D-Bus.
 */
#include "platform/linux/LinuxPlatform.h"

#include "platform/linux/DesktopApplicationCatalog.h"
#include "platform/linux/DesktopNotifier.h"
#include "platform/linux/DesktopScreenLockWatcher.h"
#include "platform/linux/DesktopSecuritySettings.h"
#include "platform/linux/DiskImageToolPath.h"
#include "platform/linux/FileManagerViewer.h"
#include "platform/linux/LinuxSecurityProbe.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/LogindSleepWatcher.h"
#include "platform/linux/MountInfoWatcher.h"
#include "platform/linux/ProcessVaultHolders.h"
#include "platform/linux/QtTimerSource.h"
#include "platform/linux/SessionIdleClock.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/WaylandIdleClock.h"
#include "platform/linux/X11IdleClock.h"
#include "platform/linux/XdgAutostart.h"

#include "LockCore/Language.h"
#include "LockCore/SystemCommandRunner.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QLocale>

#include <string>
#include <vector>

namespace corvina {

namespace {

// Under Wayland the X server is XWayland, which sees only the input its own windows get.
bool isWaylandSession() {
  // Either a non-empty WAYLAND_DISPLAY or XDG_SESSION_TYPE=wayland counts as a Wayland session.
  return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

// Picks the sleep-lock text for the preferred language among the system's UI languages; it is
// passed on as the reason given for the sleep hold.
QString sleepInhibitReason() {
  std::vector<std::string> languages;
  for (const QString& language : QLocale::system().uiLanguages()) languages.push_back(language.toStdString());
  const auto text = lockcore::text(lockcore::preferredLanguage(languages), lockcore::TextKey::sleepLock);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

PlatformServices makeLinuxPlatformServices() {
  auto runner = std::make_shared<lockcore::SystemCommandRunner>();
  // May be null when no X server can be reached; the workspace then gets no connections and the
  // idle clock falls back to the other kinds.
  std::shared_ptr<X11Connection> x11 = X11Connection::open();

  PlatformServices services;
  services.runner = runner;
  // The tool's path is derived from the folder of the running application.
  services.diskImageToolPath = diskImageToolPath(QCoreApplication::applicationDirPath().toStdString()).string();
  // The tool runs gocryptfs, which unmounts with fusermount3; all of them are Tessary's own.
  const std::vector<std::string> helpers{services.diskImageToolPath, "gocryptfs", "fusermount3"};
  // The workspace gets the shared connection for requests and a second, separately opened
  // connection for events, which is opened only when the first one succeeded.
  services.workspace = std::make_unique<LinuxWorkspace>(x11, x11 ? X11Connection::open() : nullptr,
                                                        OwnProcesses::ofThisProcess(helpers));
  services.catalog = std::make_unique<DesktopApplicationCatalog>();
  // The X11 clock is used only on a true X11 session, because under XWayland it would miss input
  // that goes to Wayland windows.
  if (x11 && !isWaylandSession()) {
    services.idleClock = std::make_unique<X11IdleClock>(x11);
  } else if (std::unique_ptr<WaylandIdleClock> wayland = WaylandIdleClock::connect()) {
    services.idleClock = std::move(wayland);  // Plasma, wlroots compositors
  } else {
    services.idleClock = std::make_unique<SessionIdleClock>(QDBusConnection::sessionBus());  // GNOME
  }
  services.sleepWatcher = std::make_unique<LogindSleepWatcher>(QDBusConnection::systemBus(), sleepInhibitReason());
  services.fileViewer = std::make_unique<FileManagerViewer>(QDBusConnection::sessionBus());
  services.timers = std::make_unique<QtTimerSource>();
  // The mount watcher is stored only when watching() reports that it works; otherwise the field
  // keeps its default.
  if (auto mountWatcher = std::make_unique<MountInfoWatcher>(); mountWatcher->watching()) {
    services.mountWatcher = std::move(mountWatcher);
  }
  // runner has already been copied into services.runner, so moving it here leaves both holders
  // sharing one runner.
  services.securityProbe = std::make_unique<LinuxSecurityProbe>(std::move(runner));
  services.securitySettings = std::make_unique<DesktopSecuritySettings>();
  services.screenLockWatcher =
      std::make_unique<DesktopScreenLockWatcher>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
  services.loginStart = std::make_unique<XdgAutostart>(XdgAutostart::forThisProgram());
  services.vaultHolders = std::make_shared<ProcessVaultHolders>();
  services.notifier = std::make_unique<DesktopNotifier>(QDBusConnection::sessionBus());
  return services;
}

}  // namespace corvina

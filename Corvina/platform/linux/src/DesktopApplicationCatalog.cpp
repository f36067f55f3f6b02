#include "platform/linux/DesktopApplicationCatalog.h"

#include "platform/linux/DesktopApplicationEntry.h"
#include "platform/linux/DesktopEntryFile.h"
#include "platform/linux/DesktopFileId.h"
#include "platform/linux/InstalledApplications.h"
#include "platform/linux/SessionComponents.h"

#include "logging/Logging.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace corvina {

namespace {

QCoro::Task<bool> ready(bool value) { co_return value; }

}  // namespace

std::optional<ApplicationEntry> DesktopApplicationCatalog::read(const QString& desktopFilePath) const {
  // GIO refuses entries whose Type is not Application or whose TryExec is missing.
  const GObjectPtr<GDesktopAppInfo> info = loadDesktopAppInfo(desktopFilePath);
  if (!info) return std::nullopt;
  return applicationEntry(info.get(), desktopFilePath, desktopFileId(desktopFilePath, xdgApplicationFolders()));
}

QCoro::Task<QList<ApplicationEntry>> DesktopApplicationCatalog::installed() const {
  // Hundreds of files: never on the main thread. Nothing of this object is used meanwhile.
  const auto list = [folders = xdgApplicationFolders()] { return installedApplications(folders); };
  co_return co_await QtConcurrent::run(list);
}

QString DesktopApplicationCatalog::ownIdentifier() const { return QStringLiteral("org.tessary.Tessary.desktop"); }

bool DesktopApplicationCatalog::isSessionComponent(const QString& identifier) const {
  return corvina::isSessionComponent(identifier);
}

QCoro::Task<bool> DesktopApplicationCatalog::launch(const QString& desktopFilePath) {
  const GObjectPtr<GDesktopAppInfo> info = loadDesktopAppInfo(desktopFilePath);
  if (!info) {
    qCWarning(tessaryPlatform) << "cannot read the desktop entry to launch" << desktopFilePath;
    return ready(false);
  }
  // GIO names the entry in the new process only when it read the file itself; the workspace
  // knows a launch by that name.
  const GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
  g_app_launch_context_setenv(context.get(), "GIO_LAUNCHED_DESKTOP_FILE", desktopFilePath.toUtf8().constData());
  GError* error = nullptr;
  // Spawning returns at once; the program runs on its own.
  const bool launched = g_app_info_launch(G_APP_INFO(info.get()), nullptr, context.get(), &error) != FALSE;
  const GErrorPtr failure(error);
  if (!launched) qCWarning(tessaryPlatform) << "cannot launch" << desktopFilePath << (failure ? failure->message : "");
  return ready(launched);
}

}  // namespace corvina

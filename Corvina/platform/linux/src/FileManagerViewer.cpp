#include "platform/linux/FileManagerViewer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace corvina {

namespace {

void openWithDefaultHandler(const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }

}  // namespace

FileManagerViewer::FileManagerViewer(QDBusConnection sessionBus, QObject* parent)
    : QObject(parent), bus_(std::move(sessionBus)) {}

void FileManagerViewer::openFolder(const QString& folder) { show(QStringLiteral("ShowFolders"), folder, folder); }

void FileManagerViewer::revealFile(const QString& file) {
  show(QStringLiteral("ShowItems"), file, QFileInfo(file).absolutePath());
}

void FileManagerViewer::show(const QString& method, const QString& path, const QString& fallbackFolder) {
  if (!bus_.isConnected()) {
    openWithDefaultHandler(fallbackFolder);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                     QStringLiteral("/org/freedesktop/FileManager1"),
                                                     QStringLiteral("org.freedesktop.FileManager1"), method);
  call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [fallbackFolder](QDBusPendingCallWatcher* finished) {
    finished->deleteLater();
    if (finished->isError()) openWithDefaultHandler(fallbackFolder);
  });
}

}  // namespace corvina

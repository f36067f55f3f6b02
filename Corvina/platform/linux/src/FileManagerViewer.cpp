/*
 * Opens folders and reveals files through the FileManager1 D-Bus interface. It falls back to the
 * desktop's default handler for a folder when the session bus is down or the call returns an
 * error. openFolder shows the folder itself; revealFile asks for the file to be selected and falls
 * back to its containing folder.
 */
#include "platform/linux/FileManagerViewer.h"

#include "logging/Logging.h"

#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <qcoro/qcorodbuspendingcall.h>

namespace corvina {

namespace {

bool openWithDefaultHandler(const QString& folder) {
  const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
  if (!opened) qCWarning(tessaryPlatform) << "no file manager opened" << folder;
  return opened;
}

}  // namespace

FileManagerViewer::FileManagerViewer(QDBusConnection sessionBus, QObject* parent)
    : QObject(parent), bus_(std::move(sessionBus)) {}

QCoro::Task<bool> FileManagerViewer::openFolder(QString folder) {
  const QString method = QStringLiteral("ShowFolders");
  const bool opened = co_await show(method, folder, folder);
  co_return opened;
}

void FileManagerViewer::revealFile(const QString& file) {
  // The returned task is not kept, so revealFile gives its caller no result.
  show(QStringLiteral("ShowItems"), file, QFileInfo(file).absolutePath());
}

QCoro::Task<bool> FileManagerViewer::show(QString method, QString path, QString fallbackFolder) {
  if (!bus_.isConnected()) co_return openWithDefaultHandler(fallbackFolder);
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                     QStringLiteral("/org/freedesktop/FileManager1"),
                                                     QStringLiteral("org.freedesktop.FileManager1"), method);
  // The arguments are a list holding one fully encoded file URL, followed by an empty startup ID.
  call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
  // Nothing of this object is used after the reply: it may be gone by then.
  const QDBusMessage reply = co_await bus_.asyncCall(call);
  // Any reply that is not an error counts as success.
  if (reply.type() != QDBusMessage::ErrorMessage) co_return true;
  co_return openWithDefaultHandler(fallbackFolder);
}

}  // namespace corvina

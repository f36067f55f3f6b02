/*
 * Derives desktop file IDs and lists the XDG application folders they are relative to.
 */
#include "platform/linux/DesktopFileId.h"

#include "platform/linux/GLibPointers.h"

#include <QDir>
#include <QFileInfo>

namespace corvina {

QString desktopFileId(const QString& path, const QStringList& applicationFolders) {
  const QString file = QDir::cleanPath(path);
  for (const QString& folder : applicationFolders) {
    const QString prefix = QDir::cleanPath(folder) + QLatin1Char('/');
    // The first folder holding the file decides: /usr/share/applications/kde/foo.desktop becomes
    // kde-foo.desktop. A file outside every folder keeps only its file name.
    if (file.startsWith(prefix)) return file.mid(prefix.size()).replace(QLatin1Char('/'), QLatin1Char('-'));
  }
  return QFileInfo(file).fileName();
}

QStringList xdgApplicationFolders() {
  const auto applications = [](const char* dataFolder) {
    return QDir(QString::fromUtf8(dataFolder)).filePath(QStringLiteral("applications"));
  };
  // The user's folder comes first, then the system ones in order; desktopFileId takes the first
  // folder that matches.
  QStringList folders{applications(g_get_user_data_dir())};
  for (const gchar* const* folder = g_get_system_data_dirs(); *folder != nullptr; ++folder) {
    folders.append(applications(*folder));
  }
  return folders;
}

}  // namespace corvina
